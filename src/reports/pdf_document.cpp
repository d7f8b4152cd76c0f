/*
 * Wraps a libharu document: pages are added, text, boxes and images are drawn on the newest page,
 * and the finished file is taken out as bytes. Library errors arrive through a callback that sets
 * a lasting failed_ flag, so drawing calls return nothing and bytes() reports the failure at the
 * end. The tolerate_errors_ flag suspends this around steps that may fail without spoiling the
 * document. Fonts and their width tables are fetched on first use and kept, and drawing before the
 * first page does nothing.
 */
#include "reports/pdf_document.h"

#include <hpdf.h>

namespace quelvo::reports {

namespace {

const char* font_name(PdfFont font) {
    switch (font) {
        case PdfFont::Helvetica:
            return "Helvetica";
        case PdfFont::HelveticaBold:
            return "Helvetica-Bold";
        case PdfFont::HelveticaOblique:
            return "Helvetica-Oblique";
        case PdfFont::ZapfDingbats:
            return "ZapfDingbats";
    }
    return "Helvetica";
}

// A character that is not a hex digit counts as 0.
int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

}  // namespace

// The leading # is optional, and a text without exactly six digits after it gives black. "#b71c1c"
// has b7 = 11 * 16 + 7 = 183 for red, which becomes 183 / 255, about 0.72.
PdfColor PdfColor::hex(std::string_view text) {
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    if (text.size() != 6)
        return BLACK;
    auto channel = [&](std::size_t at) {
        return static_cast<float>(hex_digit(text[at]) * 16 + hex_digit(text[at + 1])) / 255.0f;
    };
    return {channel(0), channel(2), channel(4)};
}

// Called by the library from inside its own functions, with the pointer that was given to
// HPDF_New. Once set, failed_ stays set, so one error is enough to make bytes() give nothing.
void PdfDocument::on_error(unsigned long, unsigned long, void* self) {
    auto* doc = static_cast<PdfDocument*>(self);
    if (!doc->tolerate_errors_)
        doc->failed_ = true;
}

PdfDocument::PdfDocument() {
    // The library keeps this object's address for the callback, so the object must not move while
    // doc_ exists.
    doc_ = HPDF_New(&PdfDocument::on_error, this);
    if (!doc_) {
        failed_ = true;
        return;
    }
    HPDF_SetCompressionMode(doc_, HPDF_COMP_ALL);
}

PdfDocument::~PdfDocument() {
    if (doc_)
        HPDF_Free(doc_);
}

void PdfDocument::set_properties(const QString& author, const QString& title,
                                 const QString& subject, const QString& creator) {
    if (!doc_)
        return;
    // The info strings are written through the document's current encoder; with the UTF-8
    // one they are stored as UTF-16 and read back exactly.
    HPDF_UseUTFEncodings(doc_);
    // The encoder is known by this name only after HPDF_UseUTFEncodings has registered it, so the
    // two calls must keep this order.
    HPDF_SetCurrentEncoder(doc_, "UTF-8");
    const std::pair<HPDF_InfoType, const QString*> items[] = {{HPDF_INFO_AUTHOR, &author},
                                                              {HPDF_INFO_TITLE, &title},
                                                              {HPDF_INFO_SUBJECT, &subject},
                                                              {HPDF_INFO_CREATOR, &creator}};
    for (const auto& [type, value] : items)
        HPDF_SetInfoAttr(doc_, type, value->toUtf8().constData());
}

void PdfDocument::add_page(float width, float height) {
    if (!doc_)
        return;
    // Drawing goes to page_, so an earlier page can no longer be drawn on. If the page cannot be
    // made, page_ is null and the drawing methods return at once.
    page_ = HPDF_AddPage(doc_);
    if (!page_)
        return;
    HPDF_Page_SetWidth(page_, width);
    HPDF_Page_SetHeight(page_, height);
}

_HPDF_Dict_Rec* PdfDocument::font(PdfFont which) {
    auto& slot = fonts_[static_cast<std::size_t>(which)];
    if (!slot && doc_) {
        // ZapfDingbats is a symbol font with its own built-in encoding; the WinAnsi one would map
        // its codes to letters.
        const char* encoding = which == PdfFont::ZapfDingbats ? nullptr : "WinAnsiEncoding";
        slot = HPDF_GetFont(doc_, font_name(which), encoding);
    }
    return slot;
}

// Measures each byte value once per font, so that wrapping long texts costs table lookups and not
// library calls. Code 0 is not measured and keeps the width 0.
const std::array<unsigned short, 256>& PdfDocument::widths(PdfFont which) {
    auto& slot = widths_[static_cast<std::size_t>(which)];
    if (!slot) {
        slot.emplace();
        slot->fill(0);
        if (HPDF_Font f = font(which)) {
            for (int code = 1; code < 256; ++code) {
                const HPDF_BYTE byte = static_cast<HPDF_BYTE>(code);
                (*slot)[code] = static_cast<unsigned short>(HPDF_Font_TextWidth(f, &byte, 1).width);
            }
        }
    }
    return *slot;
}

double PdfDocument::text_width(std::string_view bytes, PdfFont which, float size) {
    // The base-14 fonts are drawn without kerning, so a text's width is the sum of its
    // characters' widths (thousandths of the font size).
    const auto& table = widths(which);
    unsigned long total = 0;
    // Plain char may be signed; without the cast, bytes above 127 would give an index outside the
    // table. In Helvetica "AB" is 667 + 667 = 1334, which at size 10 makes 13.34 points.
    for (const char c : bytes)
        total += table[static_cast<unsigned char>(c)];
    return static_cast<double>(total) * size / 1000.0;
}

void PdfDocument::draw_text(float x, float baseline, std::string_view bytes, PdfFont which,
                            float size, PdfColor color) {
    if (!page_ || bytes.empty())
        return;
    // The library wants a null-terminated string, which a string_view does not promise.
    const std::string text(bytes);
    // Text is painted in the fill colour, which draw_rect also changes, so it is set anew for each
    // text.
    HPDF_Page_SetRGBFill(page_, color.r, color.g, color.b);
    HPDF_Page_BeginText(page_);
    HPDF_Page_SetFontAndSize(page_, font(which), size);
    HPDF_Page_TextOut(page_, x, baseline, text.c_str());
    HPDF_Page_EndText(page_);
}

void PdfDocument::draw_rect(float x, float y, float width, float height, PdfColor fill,
                            PdfColor stroke, float line_width) {
    if (!page_)
        return;
    // Width and colours come before the rectangle because the library does not accept them once a
    // path has been started. The corner x, y is the lower left one.
    HPDF_Page_SetLineWidth(page_, line_width);
    HPDF_Page_SetRGBFill(page_, fill.r, fill.g, fill.b);
    HPDF_Page_SetRGBStroke(page_, stroke.r, stroke.g, stroke.b);
    HPDF_Page_Rectangle(page_, x, y, width, height);
    HPDF_Page_FillStroke(page_);
}

std::optional<PdfImage> PdfDocument::load_rgb_image(int width, int height, const QByteArray& rgb,
                                                    const QByteArray& alpha) {
    // Widened before multiplying, so large dimensions do not overflow int. A 2 by 2 image must
    // bring exactly 12 colour bytes and either 4 alpha bytes or none.
    const qsizetype pixels = qsizetype(width) * height;
    if (!doc_ || width <= 0 || height <= 0 || rgb.size() != pixels * 3 ||
        (!alpha.isEmpty() && alpha.size() != pixels))
        return std::nullopt;
    // A picture that cannot be loaded should cost only the picture, so errors up to the reset
    // below do not set failed_.
    tolerate_errors_ = true;
    HPDF_Image image = HPDF_LoadRawImageFromMem(
        doc_, reinterpret_cast<const HPDF_BYTE*>(rgb.constData()), static_cast<HPDF_UINT>(width),
        static_cast<HPDF_UINT>(height), HPDF_CS_DEVICE_RGB, 8);
    if (image && !alpha.isEmpty()) {
        HPDF_Image mask = HPDF_LoadRawImageFromMem(
            doc_, reinterpret_cast<const HPDF_BYTE*>(alpha.constData()),
            static_cast<HPDF_UINT>(width), static_cast<HPDF_UINT>(height), HPDF_CS_DEVICE_GRAY, 8);
        if (!mask || HPDF_Image_AddSMask(image, mask) != HPDF_OK)
            image = nullptr;  // drawn without its transparency it would hide the page: leave out
    }
    tolerate_errors_ = false;
    if (!image) {
        // The library keeps its last error until it is reset, and later calls could report it
        // again when errors count once more.
        HPDF_ResetError(doc_);
        return std::nullopt;
    }
    // The handle belongs to the document and is valid only as long as this object lives.
    return PdfImage{image, width, height};
}

void PdfDocument::draw_image(const PdfImage& image, float x, float y, float width, float height) {
    if (page_ && image.handle)
        HPDF_Page_DrawImage(page_, image.handle, x, y, width, height);
}

std::optional<QByteArray> PdfDocument::bytes() {
    if (!doc_ || failed_)
        return std::nullopt;
    // failed_ is looked at again because saving can itself raise an error through the callback.
    if (HPDF_SaveToStream(doc_) != HPDF_OK || failed_)
        return std::nullopt;
    HPDF_UINT32 size = HPDF_GetStreamSize(doc_);
    if (size == 0)
        return std::nullopt;
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    // Moves the reading position back to the start of the saved stream.
    HPDF_ResetStream(doc_);
    tolerate_errors_ = true;  // reading to the very end reports the end of the stream
    const HPDF_STATUS status =
        HPDF_ReadFromStream(doc_, reinterpret_cast<HPDF_BYTE*>(out.data()), &size);
    tolerate_errors_ = false;
    // `size` went in as the buffer's length and comes back as the number of bytes read; a shorter
    // read is treated as a failure, so a truncated file is not returned.
    if ((status != HPDF_OK && status != HPDF_STREAM_EOF) ||
        size != static_cast<HPDF_UINT32>(out.size()))
        return std::nullopt;
    return out;
}

}  // namespace quelvo::reports
