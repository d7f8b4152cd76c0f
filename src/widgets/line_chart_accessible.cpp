/*
 * Bridges the chart to Qt's accessibility layer: once the factory is installed, Qt gets an
 * interface that reads the current point's text from the widget at each query.
 */
#include "widgets/line_chart_accessible.h"

#include "widgets/line_chart.h"

namespace quelvo {

namespace {

QAccessibleInterface* line_chart_factory(const QString& class_name, QObject* object) {
    // The cast below relies on this class name check; null for other objects lets Qt go on to its
    // other factories.
    if (class_name == QLatin1String("quelvo::LineChart") && object && object->isWidgetType())
        return new LineChartAccessible(static_cast<LineChart*>(object));
    return nullptr;
}

}  // namespace

LineChartAccessible::LineChartAccessible(LineChart* chart)
    : QAccessibleWidget(chart, QAccessible::Chart) {}

QString LineChartAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value)
        return static_cast<const LineChart*>(widget())->current_text();
    return QAccessibleWidget::text(t);
}

void LineChartAccessible::install_factory() {
    // Later calls return early, so the factory is registered just once.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(line_chart_factory);
}

void LineChartAccessible::notify_value(LineChart* chart, const QString& text) {
    QAccessibleValueChangeEvent event(chart, text);
    QAccessible::updateAccessibility(&event);
}

}  // namespace quelvo
