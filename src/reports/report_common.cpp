/*
 * Bridges QString text and logo files to the document class, which works on WinAnsi bytes and raw
 * samples. Text is converted before it is measured or drawn, so widths match what lands on the
 * page. The image from load_logo can be passed to draw_logo repeatedly.
 */
#include "reports/report_common.h"

#include "reports/report_logo.h"
#include "reports/winansi.h"

namespace quelvo::reports {

std::optional<PdfImage> load_logo(PdfDocument& doc, const QString& path, float draw_width) {
    // Four samples per point of drawn width: a 70-point logo keeps at most 280 pixels across.
    const auto pixels = logo_pixels(path, static_cast<int>(draw_width * 4));
    if (!pixels)
        return std::nullopt;
    auto image = doc.load_rgb_image(pixels->width, pixels->height, pixels->rgb, pixels->alpha);
    if (image) {
        // Scaling rounds the sample size, so the drawn shape comes from the file's own dimensions.
        image->width = pixels->source_width;
        image->height = pixels->source_height;
    }
    return image;
}

void draw_logo(PdfDocument& doc, const PdfImage& logo, float x, float top, float width) {
    // Cut down to whole points: a 300 by 100 logo at width 70 is 23 points high.
    const int height = logo.width > 0
                           ? static_cast<int>(static_cast<double>(logo.height) * width / logo.width)
                           : 0;
    if (height <= 0)
        return;
    doc.draw_image(logo, x, top - static_cast<float>(height), width, static_cast<float>(height));
}

double text_width(PdfDocument& doc, const QString& text, PdfFont font, float size) {
    return doc.text_width(to_winansi(text), font, size);
}

void draw_text(PdfDocument& doc, float x, float baseline, const QString& text, PdfFont font,
               float size, PdfColor color) {
    doc.draw_text(x, baseline, to_winansi(text), font, size, color);
}

void draw_centred(PdfDocument& doc, float page_width, float baseline, const QString& text,
                  PdfFont font, float size, PdfColor color) {
    const std::string bytes = to_winansi(text);
    const double width = doc.text_width(bytes, font, size);
    doc.draw_text(static_cast<float>((page_width - width) / 2.0), baseline, bytes, font, size,
                  color);
}

}  // namespace quelvo::reports
