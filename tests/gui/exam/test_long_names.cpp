// Names of any length: kept as typed, wrapped in full where the screen wraps text, cut with
// "…" (whole in the tooltip and the accessible name) where one line has a fixed place, and
// never pushing a control off the screen.
#include "exam/bank_text.h"
#include "exam_helpers.h"
#include "portal/login_screen.h"
#include "tests/support/offscreen_screen.h"
#include "widgets/elided_label.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTextBoundaryFinder>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

// Whether the widget lies wholly inside its window, and the window inside the screen.
bool on_screen(QWidget* widget) {
    QWidget* window = widget->window();
    const QRect in_window(widget->mapTo(window, QPoint(0, 0)), widget->size());
    const QRect screen = window->screen()->geometry();
    const bool inside = window->rect().contains(in_window) && window->width() <= screen.width() &&
                        widget->isVisible();
    if (!inside)
        qWarning() << widget->objectName() << in_window << "in" << window->rect() << "screen"
                   << screen;
    return inside;
}

void click(QWidget* widget) {
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {},
                      widget->mapTo(widget->window(), widget->rect().center()));
    settle();
}

// Types the name at the login page and presses "Start Exam".
void log_in_as(PortalFixture& f, const QString& name) {
    f.portal()->show_login_page();
    settle();
    QLineEdit* entry = f.portal()->login_screen()->name_entry;
    entry->setFocus();
    if (name.toLatin1() == name.toUtf8()) {
        QTest::keyClicks(entry, name);
    } else {
        // Letters beyond Latin-1 arrive as an input method's commit, as from a CJK keyboard.
        QInputMethodEvent commit;
        commit.setCommitString(name);
        QCoreApplication::sendEvent(entry, &commit);
    }
    click(find_button(f.portal(), QStringLiteral("Start Exam")));
}

void check_cut_title(QUELVO_PRO* p, const char* name, const QString& whole) {
    auto* label = find<ElidedLabel>(p, QString::fromLatin1(name));
    QVERIFY2(label, name);
    QVERIFY2(on_screen(label), name);
    QCOMPARE(label->text(), whole);
    QVERIFY(label->elided());
    QVERIFY(label->shown_text().endsWith(QStringLiteral("…")));
    QCOMPARE(label->toolTip(), whole);
    // The whole text, and on the results' title the figures after it.
    const QString said = label->accessibleName();
    QCOMPARE(said.left(whole.size()), whole);
    if (said.size() > whole.size())
        QVERIFY2(QString::fromLatin1(name) == QLatin1String("results_title") &&
                     said.mid(whole.size()).startsWith(QStringLiteral(". Total Questions: ")),
                 qPrintable(said.mid(whole.size())));
}

}  // namespace

class TestLongNames : public QObject {
    Q_OBJECT
  private slots:
    void every_screen_keeps_its_controls_on_screen_data();
    void every_screen_keeps_its_controls_on_screen();
    void a_short_name_is_shown_whole();
    void a_huge_question_is_shown_cut_at_a_character();
    void a_huge_name_is_cut_in_the_welcome_text();
};

void TestLongNames::every_screen_keeps_its_controls_on_screen_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("274 characters with spaces")
        << QStringLiteral("Oluwaseun Adebayo Chukwuemeka ").repeated(9).left(274).trimmed();
    QTest::newRow("310 characters without a space") << QStringLiteral("Z").repeated(310);
    QTest::newRow("120 CJK characters") << QStringLiteral("李").repeated(120);
}

void TestLongNames::every_screen_keeps_its_controls_on_screen() {
    QFETCH(QString, name);
    PortalFixture f({{QStringLiteral("Leadership.json"), 30}});
    auto* p = f.portal();

    // Login and subject selection: the name is kept as typed and shown whole in the wrapped
    // welcome text; every start button stays on the screen.
    log_in_as(f, name);
    QCOMPARE(p->student_name, name);
    auto* instructions = find<QLabel>(p, QStringLiteral("instructions_label"));
    QVERIFY(instructions);
    QVERIFY(instructions->text().remove(QChar(0x200B)).startsWith("Welcome " + name + "\n\n"));
    QVERIFY(on_screen(instructions));
    for (const char* button : {"start_general_button", "start_profession_button",
                               "start_simulation_button", "open_real_exam_button"}) {
        auto* start = find<QPushButton>(p, QString::fromLatin1(button));
        QVERIFY2(start, button);
        QVERIFY2(on_screen(start), button);
    }

    // The exam window: the header line is cut, the timer and Submit stay on the screen.
    set_exam(p, QStringLiteral("Leadership"), 70);
    p->student_name = name;
    p->show_exam_window();
    settle();
    check_cut_title(p, "student_label", "Student: " + name);
    // The name gives way, not the subject or the attempt number.
    QVERIFY(!find<ElidedLabel>(p, QStringLiteral("subject_label"))->elided());
    QVERIFY(!find<ElidedLabel>(p, QStringLiteral("attempt_label"))->elided());
    QVERIFY(on_screen(p->_exam_screen->timer_label));
    QVERIFY(on_screen(find_button(p, QStringLiteral("Submit"))));
    for (QPushButton* number : p->_exam_screen->nav_buttons)
        QVERIFY(on_screen(number));

    // The question boxes of the submission road wrap the name within the screen.
    f.boxes().answers = {true};
    click(find_button(p, QStringLiteral("Submit")));
    QVERIFY(!f.boxes().shown.empty());
    QVERIFY(f.boxes().shown[0].text.remove(QChar(0x200B)).startsWith(name + ", do you want"));

    // Review, results and score details: their one-line titles are cut.
    QVERIFY(find<QWidget>(p, QStringLiteral("review_frame")));
    check_cut_title(p, "review_title", "Review Answers – " + name + " (Leadership)");
    p->show_results({70, 0, 0, 0, 0.0});
    settle();
    check_cut_title(p, "results_title", "Exam Results for " + name);
    for (const char* button : {"Save Summary as PDF"})
        QVERIFY(on_screen(find_button(p, QString::fromLatin1(button))));
    p->show_score_details();
    settle();
    check_cut_title(p, "score_details_title", "Detailed Results for " + name);
}

void TestLongNames::a_short_name_is_shown_whole() {
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 10);
    p->show_exam_window();
    settle();
    auto* label = find<ElidedLabel>(p, QStringLiteral("student_label"));
    QVERIFY(label);
    QVERIFY(!label->elided());
    QCOMPARE(label->shown_text(), QStringLiteral("Student: Ada"));
    QCOMPARE(label->toolTip(), QString());
    QCOMPARE(label->accessibleName(), QStringLiteral("Student: Ada"));
}

void TestLongNames::a_huge_question_is_shown_cut_at_a_character() {
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 3);
    const QString huge = QStringLiteral("नि").repeated(50000);  // 100,000 characters
    p->sitting().questions[QStringLiteral("Leadership")][1].question = huge;
    p->sitting().questions[QStringLiteral("Leadership")][1].options[2] = huge;
    p->show_exam_window();
    settle();
    click(p->_exam_screen->nav_buttons[1]);
    const QString shown = p->_exam_screen->question_text_label->text();
    QVERIFY(shown.endsWith(QStringLiteral("…")));
    QCOMPARE(shown.size(), MAX_SHOWN_TEXT + 1);  // whole letters: a pair ends at 2000
    QVERIFY(huge.startsWith(shown.chopped(1)));
    QVERIFY(p->_exam_screen->option_rbs[2]->text().endsWith(QStringLiteral("…")));
    QVERIFY(on_screen(find_button(p, QStringLiteral("Submit"))));
    // The answer is still recorded against the whole question: a click on the first line of
    // the option (the row of a long option is taller than the card's view).
    QWidget* c = p->_exam_screen->option_rbs[2];
    QTest::mouseClick(c->window()->windowHandle(), Qt::LeftButton, {},
                      c->mapTo(c->window(), QPoint(30, c->fontMetrics().height() / 2 + 2)));
    settle();
    QCOMPARE(p->sitting().answers[QStringLiteral("Leadership")][1], QStringLiteral("C"));
}

// A name of 7,500 emoji is kept as typed, but the welcome text shows its start, cut at a whole
// character: laid out whole it held the login for seconds.
void TestLongNames::a_huge_name_is_cut_in_the_welcome_text() {
    PortalFixture f({{QStringLiteral("Leadership.json"), 30}});
    auto* p = f.portal();
    // 7,500 emoji: a grinning face, and a thumbs up with its skin tone, 2,500 times each.
    const QString name =
        QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD").repeated(2500);
    QElapsedTimer took;
    took.start();
    log_in_as(f, name);
    qInfo() << "login with a 7,500-emoji name took" << took.elapsed() << "ms";
    QCOMPARE(p->student_name, name);
    auto* instructions = find<QLabel>(p, QStringLiteral("instructions_label"));
    QVERIFY(instructions);
    const QString welcome = instructions->text().remove(QChar(0x200B));
    const QString shown = welcome.section(QStringLiteral("\n\n"), 0, 0);
    QVERIFY(shown.startsWith(QStringLiteral("Welcome ")));
    QVERIFY(shown.endsWith(QStringLiteral("…")));
    const QString kept = shown.mid(8).chopped(1);
    QVERIFY(kept.size() <= MAX_SHOWN_NAME && kept.size() > MAX_SHOWN_NAME - 6);
    QVERIFY(name.startsWith(kept));
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    graphemes.setPosition(kept.size());
    QVERIFY(graphemes.isAtBoundary());  // a thumb is never parted from its skin tone
    QVERIFY(on_screen(instructions));
}

// A laptop's screen, 1366 × 768, so that "on the screen" means what a student sees.
int main(int argc, char** argv) {
    use_offscreen_screen(1366, 768);
    QApplication app(argc, argv);
    TestLongNames test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_long_names.moc"
