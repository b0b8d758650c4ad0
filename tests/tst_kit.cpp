// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// The kit's layout helpers on small windows of their own, used as a form uses them: which widgets
// are the components a layout file declares, and in what order.

#include "lunartest.h"

#include "kit/components.h"

#include <QDialog>
#include <QFrame>
#include <QListWidget>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace {

template <class T>
T *named(const QString &name, QWidget *parent)
{
    auto *widget = new T(parent);
    widget->setObjectName(name);
    return widget;
}

// The widgets' names, in their order.
QString names(const QList<QWidget *> &widgets)
{
    QStringList list;
    for (const QWidget *widget : widgets)
        list << widget->objectName();
    return list.join(u", ");
}

} // namespace

class TestKit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void declaredComponentsAreTheLayoutFilesOwn()
    {
        QWidget window;
        window.setObjectName(u"Window"_s);
        auto *outer = named<QFrame>(u"Outer"_s, &window);
        named<QPushButton>(u"Inner"_s, outer);
        auto *nameless = new QWidget(outer);
        named<QLabel>(u"Deep"_s, nameless);
        // A scroll area's contents lie inside Qt's own viewport.
        auto *area = named<QScrollArea>(u"Area"_s, &window);
        auto *contents = named<QWidget>(u"AreaContents"_s, nullptr);
        area->setWidget(contents);
        named<QLabel>(u"InArea"_s, contents);
        // Qt's own parts: a viewport and scroll bars.
        named<QListWidget>(u"List"_s, &window);
        named<QWidget>(u"qt_own_part"_s, &window);
        // A window that belongs to this one, with components of its own.
        auto *dialog = named<QDialog>(u"Dialog"_s, &window);
        named<QLabel>(u"InDialog"_s, dialog);
        named<QLabel>(u"Last"_s, &window);

        QCOMPARE(names(kit::declaredComponents(&window)),
                 u"Outer, Inner, Deep, Area, AreaContents, InArea, List, Last"_s);
        QCOMPARE(names(kit::declaredComponents(dialog)), u"InDialog"_s);
    }
};

LUNAR_TEST_MAIN(TestKit)
#include "tst_kit.moc"
