// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

#include "kit/accessibility.h"

#include "kit/linklabel.h"
#include "kit/splitter.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QPointer>
#include <QTextDocumentFragment>

namespace kit {

namespace {

// A label holding a link reads as a link, named by its visible text unless given a name, and can
// be pressed, as switch access and voice control press a control: Qt offers only to focus it.
class LinkAccessible : public QAccessibleWidget
{
public:
    explicit LinkAccessible(LinkLabel *label)
        : QAccessibleWidget(label, QAccessible::Link)
    {
    }

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction())
            static_cast<LinkLabel *>(widget())->activateLink();
        else
            QAccessibleWidget::doAction(actionName);
    }

    QString text(QAccessible::Text t) const override
    {
        const auto *label = static_cast<const LinkLabel *>(widget());
        if (t == QAccessible::Name && label->accessibleName().isEmpty())
            return QTextDocumentFragment::fromHtml(label->text()).toPlainText();
        return QAccessibleWidget::text(t);
    }
};

// The bar between two columns reads as a split pane whose value is the width of the column it
// resizes, and which assistive technology can set: what GTK's panes give a screen reader when F8
// focuses them. (As a separator, WAI-ARIA's window splitter, Orca 43 says only "separator" at each
// move, never the new width.) It takes the focus only through F8, so Qt alone would not call it
// focusable.
class SplitterAccessible
    : public QAccessibleWidget
    , public QAccessibleValueInterface
{
public:
    explicit SplitterAccessible(Splitter *bar)
        : QAccessibleWidget(bar, QAccessible::Splitter)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focusable = true;
        return state;
    }

    QVariant currentValue() const override { return bar()->columnWidth(); }
    void setCurrentValue(const QVariant &value) override { bar()->setColumnWidth(value.toInt()); }
    QVariant maximumValue() const override { return bar()->widestColumn(); }
    QVariant minimumValue() const override { return Splitter::narrowestColumn(); }
    QVariant minimumStepSize() const override { return Splitter::FineStep; }

private:
    Splitter *bar() const { return static_cast<Splitter *>(widget()); }
};

QAccessibleInterface *accessibleFor(const QString &key, QObject *object)
{
    if (key == QLatin1String("kit::LinkLabel"))
        return new LinkAccessible(static_cast<LinkLabel *>(object));
    if (key == QLatin1String("kit::Splitter"))
        return new SplitterAccessible(static_cast<Splitter *>(object));
    // Qt reads a plain frame as a frame, which screen readers take for a window of its own.
    if (key == QLatin1String("QFrame"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Grouping);
    if (key == QLatin1String("QWidget")) {
        auto *widget = static_cast<QWidget *>(object);
        if (widget->isWindow())
            return new QAccessibleWidget(widget, QAccessible::Window);
    }
    return nullptr;
}

#ifndef Q_OS_WIN
// Qt's bridge to the accessibility bus tells its observers it is on before it makes what sends
// the events, so the window is announced on the next turn of the event loop; and only the window
// that was active before, whose activation went to nobody: one that becomes active from then on
// is announced by Qt itself.
class ActiveWindowAnnouncer
    : public QObject
    , public QAccessible::ActivationObserver
{
public:
    explicit ActiveWindowAnnouncer(QObject *parent)
        : QObject(parent)
    {
        QAccessible::installActivationObserver(this);
    }
    ~ActiveWindowAnnouncer() override { QAccessible::removeActivationObserver(this); }

    void accessibilityActiveChanged(bool active) override
    {
        QPointer<QWidget> window = QApplication::activeWindow();
        if (!active || !window)
            return;
        QMetaObject::invokeMethod(
            this,
            [window] {
                if (!window || window != QApplication::activeWindow())
                    return;
                QAccessible::State activated;
                activated.active = true;
                QAccessibleStateChangeEvent event(window, activated);
                QAccessible::updateAccessibility(&event);
            },
            Qt::QueuedConnection);
    }
};
#endif

} // namespace

void installAccessibleRoles()
{
    QAccessible::installFactory(accessibleFor);
}

void announceActiveWindowOnConnection(QObject *parent)
{
#ifdef Q_OS_WIN
    // A UI Automation client asks for the focus when it connects, and Qt would raise the window's
    // opening and its focus anew for the announcement: a screen reader would hear them twice.
    Q_UNUSED(parent);
#else
    new ActiveWindowAnnouncer(parent);
#endif
}

} // namespace kit
