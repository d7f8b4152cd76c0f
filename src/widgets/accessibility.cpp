#include "widgets/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFocusEvent>
#include <QLatin1StringView>
#include <QLineEdit>
#include <QWidget>

namespace quelvo {

namespace {

// Asked for every class of an object's hierarchy from the most derived one up, before Qt's own
// factory for the same class: a class name "QFrame" or "QWidget" arrives only when no subclass
// had an interface of its own.
QAccessibleInterface* window_or_grouping(const QString& class_name, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    const bool frame = class_name == QLatin1StringView("QFrame");
    if (!frame && class_name != QLatin1StringView("QWidget"))
        return nullptr;
    if (widget->isWindow())
        return new QAccessibleWidget(widget, QAccessible::Window);
    return frame ? new QAccessibleWidget(widget, QAccessible::Grouping) : nullptr;
}

// Hands a text field the focus that Tab brings it as a plain focus change.
class TabbedFieldFocus : public QObject {
  public:
    explicit TabbedFieldFocus(QObject* parent) : QObject(parent) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusIn || !qobject_cast<QLineEdit*>(watched))
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
            return false;
        QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(watched, &plain);
        return true;
    }
};

bool installed = false;

}  // namespace

void install_accessibility() {
    if (installed || !qApp)
        return;
    installed = true;
    QAccessible::installFactory(window_or_grouping);
    qApp->installEventFilter(new TabbedFieldFocus(qApp));
}

void announce_focus_again(QWidget* widget) {
    if (!widget || !QAccessible::isActive())
        return;
    if (QAccessibleInterface* old = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
    QAccessibleEvent focus(widget, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

}  // namespace quelvo
