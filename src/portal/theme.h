#pragma once

// The fonts and colours that the portal's screens share. A colour used by one screen only stays
// in that screen's file.

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

namespace quelvo {

class CellTable;
class FlatButton;

QFont BASE_FONT();        // Segoe UI 12
QFont BASE_FONT_BOLD();   // Segoe UI 13 bold
QFont BASE_FONT_LARGE();  // Montserrat 16 bold

// A table of the portal's screens on the table screens' green: both scroll bars flat, the
// vertical one always shown, the base font, taking the focus.
CellTable* new_screen_table(QWidget* parent, const QString& object_name,
                            const QString& accessible_name);

// An action button of the portal's screens: a flat block of `background` with white text in
// `font`, `padding_x` and `padding_y` pixels in from its edges, the pointing hand over it.
FlatButton* action_button(const QString& text, const QColor& background, const QFont& font,
                          int padding_x, int padding_y, QWidget* parent);

inline const QString EXAM_NAV_BG = QStringLiteral("#0b1020");
inline const QString SUCCESS = QStringLiteral("#2e7d32");
inline const QString WARNING = QStringLiteral("#f9a825");

// The table screens (review, results, score details): a pale green page, a light green header
// or ring, rows alternating white and mint, dark green text and a red for what went wrong.
inline const QColor TABLE_SCREEN_BG(0xf1, 0xf8, 0xe9);  // #f1f8e9
inline const QColor TABLE_HEADER_BG(0xc5, 0xe1, 0xa5);  // #c5e1a5
inline const QColor TABLE_ROW_ODD(0xff, 0xff, 0xff);    // #ffffff
inline const QColor TABLE_ROW_EVEN(0xe8, 0xf5, 0xe9);   // #e8f5e9
inline const QColor TABLE_TEXT(0x1b, 0x5e, 0x20);       // #1b5e20
inline const QColor ALERT_RED(0xc6, 0x28, 0x28);        // #c62828

// The line under a status that marks a question flagged for review (review, score details).

}  // namespace quelvo
