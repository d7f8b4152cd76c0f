// The option rows of the exam window and the option cells of the review table: a long option
// is shown whole over several lines and is chosen by a click on its text; a short option looks
// as an ordinary radio button does. CTest runs this on several screens (QT_QPA_PLATFORM with
// an offscreen screen file, QT_SCALE_FACTOR), the smallest 1024 x 576.
#include "exam_helpers.h"
#include "tests/support/window_input.h"
#include "widgets/cell_table.h"
#include "widgets/option_row.h"

#include <QAccessible>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTest>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

// About 330 characters, as a real bank's longest options run.
const QString LONG_OPTION = QStringLiteral(
    "Open competitive bidding, in which the procuring entity advertises the contract in at "
    "least two national newspapers and its own notice board, gives every interested and "
    "eligible bidder the bidding documents on the same terms, opens all bids in public at "
    "the stated time, and awards the contract to the lowest evaluated responsive bidder.");

// A point on the text of `row`: on its last line, a few characters in from the left.
QPoint point_on_last_line(OptionRow* row) {
    QStyleOptionButton option;
    option.initFrom(row);
    const QRect contents =
        row->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, row);
    const int line = row->fontMetrics().height();
    const int block = row->line_count() * line;
    const int top = contents.top() + (contents.height() - block) / 2;
    return QPoint(contents.left() + 3 * row->fontMetrics().averageCharWidth(),
                  top + block - line / 2);
}

// The screen's widget-level rectangle of `widget`, in its window's coordinates.
QRect in_window(QWidget* widget) {
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

void show_long_option_exam(QUELVO_PRO* p, const QString& key, const QString& mode) {
    if (key == QLatin1String("REAL EXAM"))
        set_real_exam(
            p, 5, {"Code of Conduct", "Computer Knowledge", "Leadership", "Public Service Rules"},
            QStringLiteral("Nursing Profession"));
    else
        set_exam(p, key, 5, mode);
    auto& first = p->sitting().questions[key][0];
    first.question = QStringLiteral("Which method of procurement does the law prefer?");
    first.options[2] = LONG_OPTION;
    first.options[1] = QStringLiteral("&");
    p->show_exam_window();
    settle();
}

OptionRow* row(QUELVO_PRO* p, int letter) {
    auto* r = qobject_cast<OptionRow*>(
        p->_exam_screen->option_rbs.at(static_cast<std::size_t>(letter)).data());
    return r;
}

QString accessible_name(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

}  // namespace

class TestOptionRows : public QObject {
    Q_OBJECT
  private slots:
    void long_option_is_shown_whole_and_chosen_by_its_text_data();
    void long_option_is_shown_whole_and_chosen_by_its_text();
    void short_option_looks_as_a_plain_radio_button_data();
    void short_option_looks_as_a_plain_radio_button();
    void keyboard_and_assistive_tools_still_choose();
    void review_table_shows_long_options_whole();
};

void TestOptionRows::long_option_is_shown_whole_and_chosen_by_its_text_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("mode");
    QTest::newRow("practice") << "Public Procurement"
                              << "practice";
    QTest::newRow("REAL EXAM") << "REAL EXAM"
                               << "real";
}

void TestOptionRows::long_option_is_shown_whole_and_chosen_by_its_text() {
    QFETCH(QString, key);
    QFETCH(QString, mode);
    PortalFixture f;
    auto* p = f.portal();
    show_long_option_exam(p, key, mode);
    QWidget* window = f.window();
    const QScreen* screen = window->screen();
    QCOMPARE(window->size(), screen->geometry().size());
    qInfo("screen %dx%d (logical), scale %g", screen->geometry().width(),
          screen->geometry().height(), screen->devicePixelRatio());

    OptionRow* c = row(p, 2);
    QVERIFY(c);
    QCOMPARE(c->text(), QStringLiteral("C. ") + LONG_OPTION);
    QCOMPARE(accessible_name(c), QStringLiteral("C. ") + LONG_OPTION);

    // Several lines, none wider than the question text's width or the row's inner room.
    const int wrap = static_cast<int>(screen->geometry().width() * 0.65);
    QCOMPARE(c->wrap_width(), wrap);
    QVERIFY2(c->line_count() >= 3, qPrintable(QString::number(c->line_count())));
    QVERIFY(c->height() >= c->line_count() * c->fontMetrics().height());
    QCOMPARE(c->height(), c->heightForWidth(c->width()));
    QCOMPARE(c->width(), p->_exam_screen->question_area->width());

    // The layout gives the row all its lines: inside the question area, clear of its
    // neighbours.
    QVERIFY(in_window(p->_exam_screen->question_area).contains(in_window(c)));
    QVERIFY(in_window(row(p, 1)).bottom() < in_window(c).top());
    QVERIFY(in_window(c).bottom() < in_window(row(p, 3)).top());
    QVERIFY(in_window(row(p, 3)).bottom() <= in_window(p->_exam_screen->question_area).bottom());

    // The card stays above the navigation bar. When the question does not fit the window,
    // the card scrolls over exactly the missing height, and the row fits in its view.
    auto* scroll = find<QScrollArea>(p, QStringLiteral("question_scroll"));
    QVERIFY(scroll && scroll->widget() == p->_exam_screen->question_area);
    QWidget* bar = find<QWidget>(p, QStringLiteral("exam_nav_bar"));
    QVERIFY(in_window(scroll).bottom() < in_window(bar).top());
    QVERIFY(window->rect().contains(in_window(bar)));
    const int missing = p->_exam_screen->question_area->height() - scroll->viewport()->height();
    QCOMPARE(scroll->verticalScrollBar()->maximum(), std::max(0, missing));
    QCOMPARE(scroll->verticalScrollBar()->isVisible(), missing > 0);
    QVERIFY(c->height() <= scroll->viewport()->height());
    scroll->ensureWidgetVisible(c, 0, 0);
    QVERIFY(scroll->viewport()->rect().contains(
        QRect(c->mapTo(scroll->viewport(), QPoint(0, 0)), c->size())));

    // The painted row shows text on its last line, below where a single line would sit.
    const QImage image = c->grab().toImage();
    const QColor background("#FFF7ED");
    const QPoint on_text = point_on_last_line(c) * image.devicePixelRatio();
    bool inked = false;
    for (int y = on_text.y() - 4; y <= on_text.y() + 4 && !inked; ++y) {
        for (int x = on_text.x() - 20; x <= on_text.x() + 20 && !inked; ++x)
            inked = image.pixelColor(x, y) != background;
    }
    QVERIFY2(inked, "no text drawn on the option's last line");

    // "&" is an option like any other: shown and named as typed.
    QCOMPARE(accessible_name(row(p, 1)), QStringLiteral("B. &"));
    QCOMPARE(row(p, 1)->line_count(), 1);

    // A click on the last line of the text, through the window system, chooses C.
    QVERIFY(!c->isChecked());
    click_through_window(c, point_on_last_line(c));
    QVERIFY(c->isChecked());
    QCOMPARE(p->selected_option, QStringLiteral("C"));
    QCOMPARE(p->sitting().answers[key][0], QStringLiteral("C"));
    QCOMPARE(p->_exam_screen->attempted_label->text(), QStringLiteral("Attempted: 1 / 5"));

    // The far end of a short row is part of the row too: a click there chooses D.
    QRadioButton* d = p->_exam_screen->option_rbs[3];
    scroll->ensureWidgetVisible(d, 0, 0);
    click_through_window(d, QPoint(d->width() - 4, d->height() / 2));
    QVERIFY(d->isChecked() && !c->isChecked());
    QCOMPARE(p->sitting().answers[key][0], QStringLiteral("D"));

    // The next question has short options again: every row shrinks back to one line.
    const int one_line = p->_exam_screen->option_rbs[0]->height();
    click_through_window(p->_exam_screen->nav_buttons[1]);
    settle();
    QCOMPARE(p->_exam_screen->question_number_label->text(), QStringLiteral("Question 2 of 5"));
    QCOMPARE(c->line_count(), 1);
    QCOMPARE(c->height(), one_line);
}

void TestOptionRows::short_option_looks_as_a_plain_radio_button_data() {
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("focused");
    QTest::newRow("unchecked") << false << false;
    QTest::newRow("checked") << true << false;
    QTest::newRow("checked, focused") << true << true;
}

void TestOptionRows::short_option_looks_as_a_plain_radio_button() {
    QFETCH(bool, checked);
    QFETCH(bool, focused);
    PortalFixture f;
    auto* p = f.portal();
    show_long_option_exam(p, QStringLiteral("Public Procurement"), QStringLiteral("practice"));
    OptionRow* a = row(p, 0);
    QCOMPARE(a->line_count(), 1);

    // A plain radio button with the same text, font and style, in the same place.
    auto* plain = new QRadioButton(a->text(), a->parentWidget());
    plain->setFont(a->font());
    plain->setStyleSheet(a->styleSheet());
    plain->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    plain->ensurePolished();
    QCOMPARE(a->height(), plain->sizeHint().height());
    QCOMPARE(a->sizeHint().height(), plain->sizeHint().height());
    plain->setGeometry(a->geometry());
    plain->show();
    a->setChecked(checked);
    plain->setChecked(checked);
    if (focused) {
        key_through_window(a, Qt::Key_Tab);
        a->setFocus(Qt::TabFocusReason);
        QVERIFY(a->hasFocus());
    }
    const QImage mine = a->grab().toImage();
    if (focused) {
        plain->setFocus(Qt::TabFocusReason);
        QVERIFY(plain->hasFocus());
    }
    const QImage theirs = plain->grab().toImage();
    QCOMPARE(mine.size(), theirs.size());
    QVERIFY(mine == theirs);
}

void TestOptionRows::keyboard_and_assistive_tools_still_choose() {
    PortalFixture f;
    auto* p = f.portal();
    show_long_option_exam(p, QStringLiteral("Public Procurement"), QStringLiteral("practice"));
    OptionRow* c = row(p, 2);
    QVERIFY(c->line_count() >= 3);
    const QImage unfocused = c->grab().toImage();
    // Focus moved by the keyboard (Tab through the window), as a keyboard user does.
    key_through_window(c, Qt::Key_Tab);
    c->setFocus(Qt::TabFocusReason);
    QVERIFY(c->hasFocus());
    // A focused long row shows its focus frame.
    QVERIFY(c->grab().toImage() != unfocused);
    key_through_window(c, Qt::Key_Space);
    QVERIFY(c->isChecked());
    QCOMPARE(p->sitting().answers[QStringLiteral("Public Procurement")][0], QStringLiteral("C"));

    // To an assistive tool a row is the radio button it always was, with its "Toggle" action.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(row(p, 0));
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::RadioButton);
    QVERIFY(face->actionInterface());
    QVERIFY(face->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::toggleAction()));
    face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(row(p, 0)->isChecked() && !c->isChecked());
}

void TestOptionRows::review_table_shows_long_options_whole() {
    PortalFixture f;
    auto* p = f.portal();
    show_long_option_exam(p, QStringLiteral("Public Procurement"), QStringLiteral("practice"));
    p->sitting().answers[QStringLiteral("Public Procurement")][0] = QStringLiteral("C");
    p->load_question(0);
    p->show_review_answers();
    settle();
    auto* table = find<CellTable>(p, QStringLiteral("review_table"));
    const QModelIndex selected = table->model()->index(0, 1);
    const QModelIndex other = table->model()->index(0, 3);
    QCOMPARE(selected.data().toString(), QStringLiteral("C. ") + LONG_OPTION);
    QCOMPARE(other.data().toString(), QStringLiteral("B. &"));
    // The cell wraps at 260 px and is as tall as its lines: nothing of the text is cut.
    QStyleOptionViewItem option;
    option.font = table->font();
    const QSize hint = table->itemDelegate()->sizeHint(option, selected);
    QVERIFY(hint.height() >= 5 * QFontMetrics(table->font()).height());
    QVERIFY(table->rowHeight(0) >= hint.height());
    QVERIFY(table->columnWidth(1) >= hint.width());
    QVERIFY(hint.width() <= 260 + 2 * (1 + 4));
    QVERIFY(table->columnWidth(3) >= table->itemDelegate()->sizeHint(option, other).width());
}

int main(int argc, char** argv) {
    // The screen CTest names, else the smallest one the exam window is made for.
    QByteArray screen = qgetenv("QUELVO_OPTION_SCREEN");
    if (screen.isEmpty())
        screen = "1024x576";
    qputenv("QT_QPA_PLATFORM",
            "offscreen:configfile=" + qgetenv("QUELVO_TEST_DATA") + "/screen_" + screen + ".json");
    QApplication app(argc, argv);
    TestOptionRows test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_option_rows.moc"
