/*
 * Supplies the fonts, the table and the action button that the portal's screens have in common.
 * The fonts are functions and not constants, so no QFont is built during static initialisation,
 * before the application object exists. The two widget builders return a styled widget that
 * belongs to the parent passed in, as usual in Qt.
 */
#include "portal/theme.h"
#include "widgets/cell_table.h"
#include "widgets/flat_button.h"
#include "widgets/flat_scroll_bars.h"
#include "widgets/widget_colours.h"

namespace quelvo {

QFont BASE_FONT() {
    return QFont(QStringLiteral("Segoe UI"), 12);
}
QFont BASE_FONT_BOLD() {
    return QFont(QStringLiteral("Segoe UI"), 13, QFont::Bold);
}
QFont BASE_FONT_LARGE() {
    return QFont(QStringLiteral("Montserrat"), 16, QFont::Bold);
}

CellTable* new_screen_table(QWidget* parent, const QString& object_name,
                            const QString& accessible_name) {
    auto* table = new CellTable(parent);
    table->setObjectName(object_name);
    table->setAccessibleName(accessible_name);
    table->setFont(BASE_FONT());
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setFocusPolicy(Qt::StrongFocus);
    use_flat_scroll_bars(table);
    fill_background(table, TABLE_SCREEN_BG);
    fill_background(table->viewport(), TABLE_SCREEN_BG);
    // palette() gives a const reference, so a copy is changed and set again. It is taken after the
    // two fills above, to start from whatever they left there.
    QPalette ground = table->palette();  // the view fills its viewport with Base
    ground.setColor(QPalette::Base, TABLE_SCREEN_BG);
    table->setPalette(ground);
    return table;
}

FlatButton* action_button(const QString& text, const QColor& background, const QFont& font,
                          int padding_x, int padding_y, QWidget* parent) {
    auto* button = new FlatButton(text, parent);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    button->set_colours(background, Qt::white);
    button->set_flat_look(padding_x, padding_y);
    return button;
}

}  // namespace quelvo
