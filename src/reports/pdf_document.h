#pragma once

// A small owner of one libharu document: pages, the base-14 fonts, text measured with the
// fonts' own metrics, rectangles, PNG images and the document properties. Every failure of the
// library is recorded; a document that failed produces no bytes.

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <string>
#include <string_view>

struct _HPDF_Doc_Rec;
struct _HPDF_Dict_Rec;

namespace quelvo::reports {

enum class PdfFont { Helvetica, HelveticaBold, HelveticaOblique, ZapfDingbats };

struct PdfColor {
    float r = 0, g = 0, b = 0;
    // "#rrggbb"
    static PdfColor hex(std::string_view text);
};

inline constexpr PdfColor BLACK{0, 0, 0};
inline constexpr PdfColor WHITE{1, 1, 1};

struct PdfImage {
    _HPDF_Dict_Rec* handle = nullptr;
    int width = 0;  // the shape it is drawn in
    int height = 0;
};

class PdfDocument {
  public:
    PdfDocument();
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // False once the library reported an error other than a rejected image.
    bool ok() const { return !failed_; }

    // Author, title, subject and creator, in full Unicode.
    void set_properties(const QString& author, const QString& title, const QString& subject,
                        const QString& creator);

    // Starts a new page of the given size (points); later drawing goes to it.
    void add_page(float width, float height);

    // Width in points of WinAnsi bytes (see to_winansi) or of a ZapfDingbats code string.
    double text_width(std::string_view bytes, PdfFont font, float size);

    void draw_text(float x, float baseline, std::string_view bytes, PdfFont font, float size,
                   PdfColor color);
    void draw_rect(float x, float y, float width, float height, PdfColor fill, PdfColor stroke,
                   float line_width);

    // An image from 8-bit RGB samples, with an optional 8-bit alpha plane drawn as its soft
    // mask. A rejected image gives nothing and leaves the document usable.
    std::optional<PdfImage> load_rgb_image(int width, int height, const QByteArray& rgb,
                                           const QByteArray& alpha);
    void draw_image(const PdfImage& image, float x, float y, float width, float height);

    // The finished file's bytes, or nothing when anything failed.
    std::optional<QByteArray> bytes();

  private:
    static void on_error(unsigned long error, unsigned long detail, void* self);
    _HPDF_Dict_Rec* font(PdfFont font);
    const std::array<unsigned short, 256>& widths(PdfFont font);

    _HPDF_Doc_Rec* doc_ = nullptr;
    _HPDF_Dict_Rec* page_ = nullptr;
    std::array<_HPDF_Dict_Rec*, 4> fonts_{};
    std::array<std::optional<std::array<unsigned short, 256>>, 4> widths_{};
    bool failed_ = false;
    bool tolerate_errors_ = false;
};

}  // namespace quelvo::reports
