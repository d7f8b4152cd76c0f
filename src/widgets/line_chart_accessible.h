#pragma once

#include <QAccessibleWidget>
#include <QString>

namespace quelvo {

class LineChart;

// What assistive technology sees of a LineChart: a chart with the widget's accessible name and,
// as its value, the readout of the current point ("Financial Regulations, 12 Dec 2026, 55 %"),
// announced whenever that point changes.
class LineChartAccessible : public QAccessibleWidget {
  public:
    explicit LineChartAccessible(LineChart* chart);
    QString text(QAccessible::Text t) const override;

    // Makes Qt hand out this interface for every LineChart (once per application).
    static void install_factory();
    // Tells assistive technology that the chart's value now reads `text`.
    static void notify_value(LineChart* chart, const QString& text);
};

}  // namespace quelvo
