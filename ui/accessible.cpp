#include "ui/accessible.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QVariant>
#include <QWidget>

#include <optional>

namespace ui {

namespace {

constexpr const char* roleProperty = "uiAccessibleRole";

std::optional<QAccessible::Role> accessibleRole(const QWidget& widget) {
    const QVariant role = widget.property(roleProperty);
    if (!role.isValid()) {
        return std::nullopt;
    }
    return static_cast<QAccessible::Role>(role.toInt());
}

// A widget in the role it was given. A QLabel's name stays its text, since a status bar or a
// notification is read out by its name.
class RoleAccessible final : public QAccessibleWidget {
public:
    RoleAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            if (const auto* label = qobject_cast<const QLabel*>(widget())) {
                return label->text();
            }
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* roleFactory(const QString& /*className*/, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) {
        return nullptr;
    }
    const std::optional<QAccessible::Role> role = accessibleRole(*widget);
    return role ? new RoleAccessible(widget, *role) : nullptr;
}

} // namespace

void setAccessibleRole(QWidget& widget, QAccessible::Role role) {
    // Qt asks the factories installed last first, so ours comes before Qt's own.
    static const bool installed = (QAccessible::installFactory(roleFactory), true);
    Q_UNUSED(installed);
    widget.setProperty(roleProperty, QVariant::fromValue(static_cast<int>(role)));
    // Qt may have made the widget's QAccessibleInterface already (a QLabel does at its first
    // text); one in another role is deleted so that the next query makes it in this one.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&widget);
    if (made != nullptr && made->role() != role) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

void announce(QWidget& widget) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    const QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&widget);
    QAccessibleAnnouncementEvent news(&widget, iface ? iface->text(QAccessible::Name) : QString());
    QAccessible::updateAccessibility(&news);
#else
    QAccessibleEvent shown(&widget, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
#endif
}

} // namespace ui
