// OptionRow: a radio button whose long text wraps at a wrap width, the whole row its click area.

#include "tests/gui/widgets/widget_test_support.h"
#include "widgets/option_row.h"

#include <QAccessible>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <cmath>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

// Long enough to need several lines at the wrap widths used below, which the tests confirm with
// line_count() before they rely on it.
const QString LONG_TEXT = QStringLiteral(
    "The officer keeps the register of every file that leaves the section, notes who took it "
    "and when it came back, and reports a file missing for more than a week to the head.");

// The rectangle the row's own style leaves for the text beside the indicator, in row coordinates.
// initFrom() copies the row's size, state and font metrics into the option, so the result holds
// for the current size and must be asked for again after a resize.
QRect contents_of(OptionRow* row) {
    QStyleOptionButton option;
    option.initFrom(row);
    return row->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, row);
}

// The right-most column of `row` where anything but its background is painted, right of
// `from_x`; -1 when nothing is.
int rightmost_ink(OptionRow* row, int from_x) {
    // The scan counts image pixels, which match widget coordinates at a device pixel ratio of 1.
    const QImage image = row->grab().toImage();
    // The background is sampled at the right edge, half way down, so that spot must be free of
    // ink.
    const QColor background = image.pixelColor(image.width() - 1, image.height() / 2);
    // Going from right to left makes the first differing pixel the answer, and stopping at
    // `from_x` keeps the radio indicator out of it.
    for (int x = image.width() - 1; x >= from_x; --x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y) != background)
                return x;
    return -1;
}

// A window holding `rows` in a column `width` pixels wide, shown.
struct Column {
    // Declared before `layout`, whose initialiser takes its address: members are initialised in
    // the order of declaration. The window owns the layout and the rows, so they go when the
    // Column does.
    QWidget window;
    QVBoxLayout* layout = new QVBoxLayout(&window);
    explicit Column(int width) {
        window.resize(width, 400);
        // The stretch takes the spare height of the window, so a row gets the height it asks for
        // rather than a share of the 400 px.
        layout->addStretch();
    }
    // A `wrap` of 0 sets no wrap width, and the text then wraps at the row's own width.
    OptionRow* add(const QString& text, int wrap = 0) {
        auto* row = new OptionRow(&window);
        row->setText(text);
        row->set_wrap_width(wrap);
        // The last item is the stretch, so inserting at count() - 1 keeps it last and the rows in
        // call order: with one row present count() is 2 and the next row goes in at index 1.
        layout->insertWidget(layout->count() - 1, row);
        return row;
    }
};

}  // namespace

class TestOptionRow : public QObject {
    Q_OBJECT
  private slots:
    void a_short_text_is_a_plain_radio_button_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("Kathmandu");
        // In button texts "&&" stands for one drawn ampersand and a single "&" marks a mnemonic,
        // so the raw string is longer than what is painted.
        QTest::newRow("ampersand") << QStringLiteral("Salt && pepper");
        QTest::newRow("mnemonic") << QStringLiteral("&Yes");
    }
    void a_short_text_is_a_plain_radio_button() {
        QFETCH(QString, text);
        Column column(500);
        OptionRow* row = column.add(text, 300);
        QVERIFY(show_and_expose(&column.window));
        // The yardstick is a real radio button with the same text and the default font; it is
        // never shown, as its size hint is all that is needed.
        QRadioButton plain(text);
        QCOMPARE(row->line_count(), 1);
        QCOMPARE(row->heightForWidth(row->width()), plain.sizeHint().height());
        QCOMPARE(row->height(), plain.sizeHint().height());
    }

    void a_long_text_wraps_within_the_wrap_width_data() {
        QTest::addColumn<int>("wrap");
        QTest::newRow("narrow wrap") << 180;
        QTest::newRow("wide wrap") << 360;
        QTest::newRow("row's own width") << 0;
    }
    void a_long_text_wraps_within_the_wrap_width() {
        QFETCH(int, wrap);
        Column column(520);
        OptionRow* row = column.add(LONG_TEXT, wrap);
        QVERIFY(show_and_expose(&column.window));
        // Lets pending layout requests run, so that the sizes read below are the settled ones.
        pump_events();
        const QRect contents = contents_of(row);
        // Without a wrap width the room runs from the text's left edge to the right edge of the
        // row.
        const int room = wrap > 0 ? wrap : row->width() - contents.left();
        const int line = row->fontMetrics().height();
        const int text_width = row->fontMetrics().horizontalAdvance(LONG_TEXT);
        // Division rounded up gives the fewest lines that could hold the text: 1000 px in a room
        // of 180 is (1000 + 179) / 180 = 6. Breaking between words wastes room, so the real count
        // may be higher but not lower.
        QVERIFY2(row->line_count() >= (text_width + room - 1) / room,
                 qPrintable(QString::number(row->line_count())));
        QVERIFY(row->line_count() > 1);
        // The row is as tall as its lines and the layout gave it that height.
        // Lines are laid out at the font's unrounded height (QFontMetrics rounds it up on some
        // font engines, Windows' among them).
        const qreal line_height = QFontMetricsF(row->font()).height();
        // Rounding down allows for a whole-pixel height: 3 lines of 15.5 px make 46.5, and 46 is
        // accepted.
        QVERIFY2(row->heightForWidth(row->width()) >= std::floor(row->line_count() * line_height),
                 qPrintable(QStringLiteral("%1 px for %2 lines of %3 px")
                                .arg(row->heightForWidth(row->width()))
                                .arg(row->line_count())
                                .arg(line_height)));
        QCOMPARE(row->height(), row->heightForWidth(row->width()));
        // No ink right of the wrap width (the focus frame may stand 3 px beyond the text).
        const int ink = rightmost_ink(row, contents.left());
        // Needed beside the upper bound below, which the -1 of a blank row would pass.
        QVERIFY(ink > contents.left());
        QVERIFY2(ink <= contents.left() + room + 3, qPrintable(QString::number(ink)));
        // Ink reaches down to the last line: the text is drawn whole, not cut after line one.
        const QImage image = row->grab().toImage();
        const QColor background = image.pixelColor(image.width() - 1, 0);
        bool low_ink = false;
        // Probes one pixel row about half a line above the bottom edge: at a height of 100 and a
        // line of 16 that is y = 90. The loop ends at the first ink found.
        for (int x = contents.left(); x < contents.left() + room && !low_ink; ++x)
            low_ink = image.pixelColor(x, row->height() - line / 2 - 2) != background;
        QVERIFY(low_ink);
    }

    void a_word_wider_than_the_line_breaks_inside() {
        Column column(400);
        // The text has no space to break at, so wrapping between words alone would leave it on one
        // line, far wider than 60 px.
        OptionRow* row = column.add(QStringLiteral("Counterrevolutionaries_internationally"), 60);
        QVERIFY(show_and_expose(&column.window));
        QVERIFY(row->line_count() > 1);
        QVERIFY(rightmost_ink(row, contents_of(row).left()) <= contents_of(row).left() + 60 + 3);
    }

    void new_text_font_and_width_lay_it_out_again() {
        Column column(500);
        OptionRow* row = column.add(LONG_TEXT, 300);
        QVERIFY(show_and_expose(&column.window));
        const int lines = row->line_count();
        QVERIFY(lines > 1);
        QFont big = row->font();
        // pointSizeF() is -1 for a font sized in pixels, so the doubling relies on a default font
        // sized in points.
        big.setPointSizeF(big.pointSizeF() * 2);
        row->setFont(big);
        pump_events();
        QVERIFY(row->line_count() > lines);
        QCOMPARE(row->height(), row->heightForWidth(row->width()));
        row->setText(QStringLiteral("Short"));
        pump_events();
        QCOMPARE(row->line_count(), 1);
        QRadioButton plain(QStringLiteral("Short"));
        plain.setFont(big);
        QCOMPARE(row->height(), plain.sizeHint().height());
        // A default-constructed QFont sets no attributes, which returns the row to its inherited
        // font.
        row->setFont(QFont());
        row->setText(LONG_TEXT);
        // The wrap width of 300 has to go first, or the line count would not follow the window as
        // it grows from 260 to 700 px.
        row->set_wrap_width(0);
        column.window.resize(260, 400);
        pump_events();
        const int narrow = row->line_count();
        column.window.resize(700, 400);
        pump_events();
        QVERIFY(row->line_count() < narrow);
        QCOMPARE(row->height(), row->heightForWidth(row->width()));
    }

    void a_click_anywhere_on_the_row_checks_it_once_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("last line of the text") << QStringLiteral("last line");
        QTest::newRow("inner space at the row's far corner") << QStringLiteral("corner");
    }
    void a_click_anywhere_on_the_row_checks_it_once() {
        QFETCH(QString, where);
        Column column(520);
        OptionRow* first = column.add(QStringLiteral("Kathmandu"), 260);
        OptionRow* row = column.add(LONG_TEXT, 260);
        QVERIFY(show_and_expose(&column.window));
        // Starting with the sibling chosen makes the exclusive switch visible when the other row
        // is clicked.
        first->setChecked(true);
        QVERIFY(row->line_count() > 2);
        QPoint at;
        if (where == QLatin1String("last line")) {
            const QRect contents = contents_of(row);
            const int line = row->fontMetrics().height();
            const int block = row->line_count() * line;
            // The text block is taken as centred in the contents: with a height of 70, a block of
            // 64 and a top of 0 it starts at 3, and the click lands at 3 + 64 - 8 = 59, the middle
            // of the last line.
            const int top = contents.top() + (contents.height() - block) / 2;
            // Two average characters in from the left, so the point meets the text even when the
            // last line is short.
            at = QPoint(contents.left() + 2 * row->fontMetrics().averageCharWidth(),
                        top + block - line / 2);
        } else {
            // The text wraps at 260 px in a 520 px window, so this corner lies well away from it.
            at = QPoint(row->width() - 2, row->height() - 2);
        }
        QSignalSpy clicked(row, &QAbstractButton::clicked);
        click_through_window(row, at);
        QCOMPARE(clicked.count(), 1);
        QVERIFY(row->isChecked());
        QVERIFY(!first->isChecked());  // still exclusive with its siblings
        // A second click leaves a chosen option chosen.
        click_through_window(row, at);
        // clicked() is emitted for each click, even one that leaves the state as it was, hence 2.
        QCOMPARE(clicked.count(), 2);
        QVERIFY(row->isChecked());
    }

    void keys_and_the_toggle_action_choose_it() {
        Column column(520);
        OptionRow* first = column.add(LONG_TEXT, 260);
        OptionRow* second = column.add(QStringLiteral("Pokhara &Valley"), 260);
        QVERIFY(show_and_expose(&column.window));
        column.window.activateWindow();
        // hasFocus() is true only in the active window, so the focus check below has to wait for
        // the activation.
        QVERIFY(QTest::qWaitForWindowActive(&column.window));
        first->setFocus();
        QTRY_VERIFY(first->hasFocus());
        QSignalSpy clicked(first, &QAbstractButton::clicked);
        key_through_window(first, Qt::Key_Space);
        QVERIFY(first->isChecked());
        QCOMPARE(clicked.count(), 1);
        // The arrow keys move the choice to the next row, as between plain radio buttons.
        key_through_window(first, Qt::Key_Down);
        QVERIFY(second->hasFocus());
        QVERIFY(second->isChecked());
        QVERIFY(!first->isChecked());

        // A screen reader sees a radio button named by its text and chooses it by "Toggle".
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(first);
        QVERIFY(access);
        QCOMPARE(access->role(), QAccessible::RadioButton);
        QCOMPARE(access->text(QAccessible::Name), LONG_TEXT);
        // The mnemonic's "&" is left out of the accessible name.
        QCOMPARE(QAccessible::queryAccessibleInterface(second)->text(QAccessible::Name),
                 QStringLiteral("Pokhara Valley"));
        QVERIFY(access->actionInterface());
        QVERIFY(access->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::toggleAction()));
        // Created after the arrow key has unchecked `first`, so the one signal counted is the
        // change back to checked.
        QSignalSpy toggled(first, &QAbstractButton::toggled);
        access->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        pump_events();
        QVERIFY(first->isChecked());
        QVERIFY(!second->isChecked());
        QCOMPARE(toggled.count(), 1);
        QVERIFY(access->state().checked);
    }
};

QTEST_MAIN(TestOptionRow)
#include "test_option_row.moc"
