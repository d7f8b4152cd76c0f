/*
 * Groove and handle are painted here as plain rectangles, then the rest of the request goes to the
 * platform style with those parts masked out. Other controls, and options that are not slider
 * options, pass through unchanged. One shared style object is set on both bars of an area and
 * lives as long as the application object.
 */
#include "widgets/flat_scroll_bars.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleOptionSlider>

namespace quelvo {

FlatScrollBarStyle::FlatScrollBarStyle() : QProxyStyle() {}

void FlatScrollBarStyle::drawComplexControl(ComplexControl control,
                                            const QStyleOptionComplex* option, QPainter* painter,
                                            const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QColor button = bar->palette.color(QPalette::Button);
    const QColor outline = bar->palette.color(QPalette::Window).darker(140);
    if (bar->subControls & SC_ScrollBarGroove) {
        const QRect groove = subControlRect(control, bar, SC_ScrollBarGroove, widget);
        painter->fillRect(groove, button.darker(105));
    }
    // With an empty range there is nothing to scroll, so only the groove shows.
    if ((bar->subControls & SC_ScrollBarSlider) && bar->maximum > bar->minimum) {
        const QRect handle = subControlRect(control, bar, SC_ScrollBarSlider, widget);
        if (handle.isValid()) {
            const bool active = bar->state & State_Sunken;
            painter->fillRect(handle, outline);
            painter->fillRect(handle.adjusted(1, 1, -1, -1),
                              active ? button.darker(110) : button.lighter(104));
        }
    }
    // The arrow buttons (small areas) as the platform style draws them.
    QStyleOptionSlider rest = *bar;
    // The page areas are the groove on either side of the handle. Left in the mask, they would let
    // the platform style paint over the fills above.
    rest.subControls &=
        ~(SC_ScrollBarGroove | SC_ScrollBarSlider | SC_ScrollBarAddPage | SC_ScrollBarSubPage);
    if (rest.subControls)
        QProxyStyle::drawComplexControl(control, &rest, painter, widget);
}

void use_flat_scroll_bars(QAbstractScrollArea* area) {
    // One style for all the bars, owned by the application object (made again for a new one).
    static QPointer<FlatScrollBarStyle> style;
    if (!style) {
        style = new FlatScrollBarStyle;
        style->setParent(qApp);
    }
    // QWidget::setStyle does not take ownership, which is why one object can serve many bars and
    // needs the parent set above.
    area->verticalScrollBar()->setStyle(style);
    area->horizontalScrollBar()->setStyle(style);
}

}  // namespace quelvo
