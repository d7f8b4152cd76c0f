#include "reports/report_common.h"

#include "reports/report_logo.h"
#include "reports/winansi.h"

namespace quelvo::reports {

std::optional<PdfImage> load_logo(PdfDocument& doc, const QString& path) {
    const QByteArray png = logo_png_bytes(path);
    if (png.isEmpty())
        return std::nullopt;
    return doc.load_png(png);
}

void draw_logo(PdfDocument& doc, const PdfImage& logo, float x, float top, float width) {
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
