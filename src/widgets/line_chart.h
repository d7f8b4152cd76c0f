#pragma once

#include "widgets/line_chart_scale.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace quelvo {

// A line chart of values from 0 to 100 over dates, painted by hand: one line per named series
// with a dot per point, a star on each series' best point, a dashed reference line, a y axis
// ticked every 20 and a date axis with at most six labels. Points of one day are spread so that
// none hides another. One point at a time is "current": the one under the mouse (within
// POINT_RADIUS px) or the one reached by keys (Left/Right along the series, Up/Down to the
// next series, Home/End to its first and last point); a readout next to it names its series,
// date and value, which is also the chart's accessible value.
class LineChart : public QWidget {
    Q_OBJECT
  public:
    struct Point {
        QDateTime when;
        double value = 0;
    };
    struct Series {
        QString name;
        QColor colour;  // invalid: the chart's next colour of its own
        std::vector<Point> points;
    };
    // Which point is current: indexes into the series and their points as given.
    struct Current {
        std::size_t series = 0;
        std::size_t point = 0;
        bool operator==(const Current&) const = default;
    };

    static constexpr double POINT_RADIUS = 8;  // px around a point that the mouse finds it in

    explicit LineChart(QWidget* parent = nullptr);

    void set_series(std::vector<Series> series);
    const std::vector<Series>& series() const { return series_; }
    // The colour of the series named `name` as drawn, or an invalid colour for none such: the
    // key that a table beside the chart shows.
    QColor colour_of(const QString& name) const;

    // Shows only the series named `name` (all of them for an empty name) and fits the date
    // axis to what is shown.
    void show_only(const QString& name);
    bool is_shown(std::size_t series) const;
    std::optional<chart::TimeSpan> time_span() const { return span_; }

    void set_titles(const QString& title, const QString& x_title, const QString& y_title);
    // The value across the plot drawn as a dashed line; nullopt for none.
    void set_reference_value(std::optional<double> value);
    // How a value reads in the readout: "55 %" by default.
    void set_value_format(std::function<QString(double)> format);

    std::optional<Current> current() const { return current_; }
    void set_current(std::optional<Current> current);
    // "Financial Regulations, 12 Dec 2026, 55 %" for the current point, or an empty text.
    QString current_text() const;
    // Where a point is drawn, in the widget's coordinates (after same-day spreading).
    std::optional<QPointF> position_of(Current point) const;
    // The rectangle inside the axes, in the widget's coordinates.
    QRectF plot_area() const;
    // Where the reference line is drawn (its y), when there is one.
    std::optional<double> reference_y() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    void current_changed();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    // A point's time and local calendar day (its Julian day number).
    struct Instant {
        qint64 ms;
        qint64 day;
    };
    void _sort_points();
    void _invalidate();
    void _lay_out() const;
    void _fit_span();
    QRectF _plot_rect() const;
    double _x_of(qint64 ms) const;
    double _y_of(double value) const;
    std::vector<std::size_t> _shown_series() const;
    std::optional<std::size_t> _best_point(std::size_t series) const;
    void _move(int key);
    void _paint_axes(QPainter& painter) const;
    void _paint_series(QPainter& painter) const;
    void _paint_readout(QPainter& painter) const;
    // The pixmap of a point's dot (or of the best mark) in `colour` at a scaling.
    const QPixmap& _sprite(const QColor& colour, double ratio, bool star_shape) const;

    std::vector<Series> series_;
    std::vector<bool> shown_;
    std::vector<std::vector<Instant>> instants_;  // per series, per point
    std::optional<chart::TimeSpan> span_;
    QString title_;
    QString x_title_;
    QString y_title_;
    std::optional<double> reference_;
    std::function<QString(double)> format_;
    std::optional<Current> current_;
    bool hovering_ = false;

    // Worked out from the size and the data when first needed after a change.
    mutable bool laid_out_ = false;
    mutable QRectF plot_;
    mutable std::vector<chart::DateTick> ticks_;
    mutable std::vector<std::vector<QPointF>> positions_;  // per series, per point
    mutable QHash<QString, QPixmap> sprites_;              // by colour and shape
    mutable double sprite_ratio_ = 0;
};

}  // namespace quelvo
