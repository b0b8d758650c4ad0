#include "kit/accessibility.h"

#include "kit/panel.h"

#include <QAccessibleWidget>

namespace kit {

namespace {

class PanelAccessible : public QAccessibleWidget
{
public:
    explicit PanelAccessible(Panel *panel)
        : QAccessibleWidget(panel, QAccessible::Grouping)
    {
    }

    // The caption is the panel's name where it can be seen; children covering its centre hide it.
    QString text(QAccessible::Text t) const override
    {
        const auto *panel = static_cast<const Panel *>(widget());
        if (t == QAccessible::Name && panel->accessibleName().isEmpty())
            return panel->childAt(panel->contentsRect().center()) ? QString() : panel->caption();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *accessibleFor(const QString &key, QObject *object)
{
    if (key == QLatin1String("kit::Panel"))
        return new PanelAccessible(static_cast<Panel *>(object));
    if (key == QLatin1String("QWidget")) {
        auto *widget = static_cast<QWidget *>(object);
        if (widget->isWindow())
            return new QAccessibleWidget(widget, QAccessible::Window);
    }
    return nullptr;
}

} // namespace

void installAccessibleRoles()
{
    QAccessible::installFactory(accessibleFor);
}

} // namespace kit
