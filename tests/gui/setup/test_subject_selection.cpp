// The subject selection screen: refusals, the two filters, help, close and the live wrap.

#include "portal/subject_selection_screen.h"
#include "setup_bank.h"
#include "tests/support/portal_fixture.h"

#include <QApplication>
#include <QTest>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

// Both drop-downs must show exactly this text first, and the portal's two subject variables hold
// it until something is chosen, so a changed wording on the screen has to be changed here too.
const QString PLACEHOLDER = QStringLiteral("Click to select subject");

// Deliberately out of order, so the sorted lists cannot pass by accident. Names ending in
// "Profession" land in the professional list (three) and the others in the general one (four).
// "public" occurs in both kinds and in two spellings, which the sorting and filter tests rely on.
// The 5 is the number of questions a started subject must have. Adding or renaming a subject
// changes the expected lists and counts below.
const std::vector<std::pair<QString, int>> BANK = {
    {QStringLiteral("Public Service Rules"), 5},
    {QStringLiteral("Code of Conduct"), 5},
    {QStringLiteral("Leadership"), 5},
    {QStringLiteral("PUBLIC Finance"), 5},
    {QStringLiteral("Public Procurement Profession"), 5},
    {QStringLiteral("Nursing Profession"), 5},
    {QStringLiteral("ICT Profession"), 5},
};

// Includes whatever stands first, so callers must expect the placeholder before a filter and an
// empty entry after one.
QStringList entries(QComboBox* combo) {
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
        list << combo->itemText(i);
    return list;
}

// Borrowed pointers to the widgets of one row, owned by the screen. Call row() again after the
// screen has been shown anew instead of keeping an old Row.
struct Row {
    QComboBox* combo;
    QLineEdit* search;
    QPushButton* filter;
    QPushButton* start;
};

// Needs a logged-in portal, because the screen pointer is used unchecked. The buttons are looked
// up inside the row's own frame, since both rows have one labelled "Filter" and a search of the
// whole portal could return the wrong one.
Row row(QUELVO_PRO* portal, bool general) {
    auto* frame = find<QFrame>(
        portal, general ? QStringLiteral("general_row") : QStringLiteral("profession_row"));
    const SubjectSelectionScreen* screen = portal->subject_selection_screen();
    return {general ? screen->general_combobox.data() : screen->prof_combobox.data(),
            general ? screen->general_search_var.data() : screen->prof_search_var.data(),
            find_button(frame, QStringLiteral("Filter")),
            find_button(frame, general ? QStringLiteral("Start General Subject")
                                       : QStringLiteral("Start My Profession"))};
}

void filter_with(const Row& r, const QString& text) {
    // Key clicks add to what the field holds: without this, filtering by "service" and then by
    // "lead" would search for "servicelead". With an empty text nothing is typed and the filter
    // runs on an empty field.
    r.search->clear();
    QTest::keyClicks(r.search, text);
    // The click is what applies the search; typing alone leaves the list as it was, as
    // typing_alone_does_not_filter checks.
    QTest::mouseClick(r.filter, Qt::LeftButton);
    settle();
}

}  // namespace

// Each test makes its own fixture, installs BANK and only then logs in, so message box counts and
// selections start afresh, for each data row as well. A slot ending in _data supplies the rows for
// the test of the same name, which Qt Test runs once per row.
class TestSubjectSelection : public QObject {
    Q_OBJECT
  private slots:
    void screen_lists_sorted_subjects_behind_placeholders();
    void refusals_data();
    void refusals();
    void filter_rules_data();
    void filter_rules();
    void typing_alone_does_not_filter();
    void chosen_subject_kept_or_cleared_by_filter();
    void good_choice_starts_practice();
    void help_box();
    void close_asks_first();
    void instructions_wrap_follows_width();
    void after_an_exam_the_window_has_its_title_bar_and_rows_line_up();
};

void TestSubjectSelection::screen_lists_sorted_subjects_behind_placeholders() {
    PortalFixture fx;
    install_bank(fx.portal(), BANK);
    log_in(fx.portal(), QStringLiteral("Ada"));
    QUELVO_PRO* p = fx.portal();
    // Character-code order: upper-case letters before lower-case ones.
    QCOMPARE(p->all_general_subjects, QStringList({"Code of Conduct", "Leadership",
                                                   "PUBLIC Finance", "Public Service Rules"}));
    // The professional names are sorted on their own, and "Public Procurement Profession" must not
    // turn up among the general subjects although it shares their first word.
    QCOMPARE(p->all_professional_subjects, QStringList({"ICT Profession", "Nursing Profession",
                                                        "Public Procurement Profession"}));
    SubjectSelectionScreen* screen = p->subject_selection_screen();
    QCOMPARE(entries(screen->general_combobox), QStringList{PLACEHOLDER} + p->all_general_subjects);
    QCOMPARE(entries(screen->prof_combobox),
             QStringList{PLACEHOLDER} + p->all_professional_subjects);
    QCOMPARE(p->general_subject_var(), PLACEHOLDER);
    QCOMPARE(p->prof_subject_var(), PLACEHOLDER);
    QVERIFY(screen->general_search_var->text().isEmpty());
    // The drop-down lists keep the toolkit's font; only the labels and buttons carry the
    // portal's fonts.
    for (QComboBox* combo : {screen->general_combobox.data(), screen->prof_combobox.data()})
        QCOMPARE(combo->font(), QApplication::font(combo));
    for (const char* text : {"Start General Subject", "Start My Profession",
                             "Start Simulation Exam", "Open REAL EXAM Selection", "?", "\u2715"})
        QVERIFY2(find_button(p, QString::fromUtf8(text)), text);

    // Shown again (as after a finished exam): both placeholders and empty search fields.
    QTest::keyClicks(screen->general_search_var, QStringLiteral("lead"));
    // Filtering by "lead" leaves an empty entry and "Leadership" in the list, so the checks below
    // prove that showing the screen again undoes a real change and not just the initial state.
    QTest::mouseClick(row(p, true).filter, Qt::LeftButton);
    p->show_subject_selection();
    settle();
    // Fetched again so that the checks look at the screen the portal shows now, not at the one
    // held from before the call.
    screen = p->subject_selection_screen();
    QCOMPARE(p->general_subject_var(), PLACEHOLDER);
    QVERIFY(screen->general_search_var->text().isEmpty());
    // Four general subjects and the placeholder make 5; a filter left in force would give 2.
    QCOMPARE(entries(screen->general_combobox).size(), p->all_general_subjects.size() + 1);
}

void TestSubjectSelection::refusals_data() {
    QTest::addColumn<bool>("general");
    QTest::addColumn<QString>("search");  // null: no Filter pressed
    QTest::addColumn<QString>("text");
    // Without a filter the current text is still the placeholder, which is handled like a subject
    // name that the bank lacks; hence "does not exist" and not "please select".
    QTest::newRow("general placeholder") << true << QString()
                                         << "Selected General Subject does not exist in the "
                                            "question bank.";
    // "zzz" matches nothing, so the current text becomes empty, and an empty choice gets the other
    // message. The two profession rows repeat this pair with their own wording.
    QTest::newRow("general no match") << true << "zzz"
                                      << "Please select a General Subject.";
    QTest::newRow("profession placeholder")
        << false << QString() << "Selected Profession does not exist in the question bank.";
    QTest::newRow("profession no match") << false << "zzz"
                                         << "Please select your Profession.";
}

void TestSubjectSelection::refusals() {
    QFETCH(bool, general);
    QFETCH(QString, search);
    QFETCH(QString, text);
    PortalFixture fx;
    install_bank(fx.portal(), BANK);
    log_in(fx.portal(), QStringLiteral("Ada"));
    const Row r = row(fx.portal(), general);
    // Tests for null and not for empty: a row with "" as its search would still press Filter,
    // while QString() leaves the placeholder in place.
    if (!search.isNull()) {
        filter_with(r, search);
        // Even with no match the list keeps its empty entry, so index 0 stays valid and the
        // current text is empty.
        QCOMPARE(entries(r.combo), QStringList{QString()});
        QCOMPARE(r.combo->currentIndex(), 0);
    }
    QTest::mouseClick(r.start, Qt::LeftButton);
    settle();
    // Exactly one box: a refusal must not be followed by a second message.
    QCOMPARE(fx.boxes().shown.size(), std::size_t(1));
    QCOMPARE(fx.boxes().last().kind, QStringLiteral("warning"));
    QCOMPARE(fx.boxes().last().title, QStringLiteral("Invalid Selection"));
    QCOMPARE(fx.boxes().last().text, text);
    // A refused start must leave the sitting alone, with no questions loaded and no subject set;
    // otherwise the portal would hold a half-begun exam.
    QVERIFY(fx.portal()->sitting().questions.empty());
    QVERIFY(!fx.portal()->sitting().current_subject);
    // The screen is unchanged, filter and search text included.
    QCOMPARE(r.combo, general ? fx.portal()->subject_selection_screen()->general_combobox.data()
                              : fx.portal()->subject_selection_screen()->prof_combobox.data());
    if (!search.isNull())
        QCOMPARE(r.search->text(), search);
}

// The "listed" column leaves out the empty first entry, which filter_rules puts in front of every
// expected list.
void TestSubjectSelection::filter_rules_data() {
    QTest::addColumn<bool>("general");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("listed");  // after the empty first entry
    // Both spellings match whatever the case of the search, and the result keeps the sorted order
    // of the full list.
    QTest::newRow("substring any case")
        << true << "pUbLiC" << QStringList{"PUBLIC Finance", "Public Service Rules"};
    // The search is trimmed at both ends before matching; with its spaces kept, "   public  "
    // would match neither name.
    QTest::newRow("surrounding spaces ignored")
        << true << "   public  " << QStringList{"PUBLIC Finance", "Public Service Rules"};
    // "duc" sits in the middle of "Conduct", so a match need not begin at the start of a word.
    QTest::newRow("inside a word") << true << "duc" << QStringList{"Code of Conduct"};
    // Four spaces trim to nothing, which brings back all four subjects. The placeholder does not
    // return with them: the first entry is still the empty one.
    QTest::newRow("blank restores")
        << true << "    "
        << QStringList{"Code of Conduct", "Leadership", "PUBLIC Finance", "Public Service Rules"};
    // "public" also fits two general subjects, yet the profession row may list only its own kind.
    QTest::newRow("profession row keeps its kind")
        << false << "public" << QStringList{"Public Procurement Profession"};
    QTest::newRow("profession blank restores")
        << false << ""
        << QStringList{"ICT Profession", "Nursing Profession", "Public Procurement Profession"};
}

void TestSubjectSelection::filter_rules() {
    QFETCH(bool, general);
    QFETCH(QString, search);
    QFETCH(QStringList, listed);
    PortalFixture fx;
    install_bank(fx.portal(), BANK);
    log_in(fx.portal(), QStringLiteral("Ada"));
    const Row r = row(fx.portal(), general);
    filter_with(r, search);
    // The placeholder is gone; the list still showing it switches to the empty entry.
    QCOMPARE(entries(r.combo), QStringList{QString()} + listed);
    QCOMPARE(r.combo->currentText(), QString());
    // The other row is untouched.
    const Row other = row(fx.portal(), !general);
    // The first entry is enough to tell: a filter that reached this row would have replaced its
    // placeholder with the empty entry.
    QCOMPARE(other.combo->itemText(0), PLACEHOLDER);
}

void TestSubjectSelection::typing_alone_does_not_filter() {
    PortalFixture fx;
    install_bank(fx.portal(), BANK);
    log_in(fx.portal(), QStringLiteral("Ada"));
    QTest::keyClicks(fx.portal()->subject_selection_screen()->general_search_var,
                     QStringLiteral("lead"));
    settle();
    // Four general subjects plus the placeholder; had the typing filtered the list, "lead" would
    // have left 2 entries.
    QCOMPARE(entries(fx.portal()->subject_selection_screen()->general_combobox).size(), 5);
    QCOMPARE(fx.portal()->general_subject_var(), PLACEHOLDER);
}

void TestSubjectSelection::chosen_subject_kept_or_cleared_by_filter() {
    PortalFixture fx;
    install_bank(fx.portal(), BANK);
    log_in(fx.portal(), QStringLiteral("Ada"));
    const Row r = row(fx.portal(), true);
    choose(r.combo, QStringLiteral("Public Service Rules"));
    // "service" matches the chosen "Public Service Rules", so the choice must survive the
    // rebuilding of the list.
    filter_with(r, QStringLiteral("service"));
    QCOMPARE(fx.portal()->general_subject_var(), QStringLiteral("Public Service Rules"));
    // "lead" no longer lists the chosen subject, so the choice falls back to the empty entry and
    // not to the one subject left, which the user never picked.
    filter_with(r, QStringLiteral("lead"));
    QCOMPARE(entries(r.combo), (QStringList{QString(), QStringLiteral("Leadership")}));
    QCOMPARE(fx.portal()->general_subject_var(), QString());
}

void TestSubjectSelection::good_choice_starts_practice() {
    PortalFixture fx;
    install_bank(fx.portal(), BANK);
    log_in(fx.portal(), QStringLiteral("Ada"));
    // Set to another mode beforehand, so that the "practice" found below must have been written by
    // the start button and cannot be a leftover default.
    fx.portal()->sitting().current_mode = QStringLiteral("real");
    choose(fx.portal()->subject_selection_screen()->prof_combobox,
           QStringLiteral("Nursing Profession"));
    QTest::mouseClick(row(fx.portal(), false).start, Qt::LeftButton);
    settle();
    QVERIFY(fx.boxes().shown.empty());
    QCOMPARE(fx.portal()->sitting().current_subject, std::optional<QString>("Nursing Profession"));
    QCOMPARE(fx.portal()->sitting().current_mode, QStringLiteral("practice"));
    QCOMPARE(fx.portal()->sitting().questions["Nursing Profession"].size(), std::size_t(5));
}

void TestSubjectSelection::help_box() {
    PortalFixture fx;
    install_bank(fx.portal(), BANK);
    log_in(fx.portal(), QStringLiteral("Ada"));
    QTest::mouseClick(find_button(fx.portal(), QStringLiteral("?")), Qt::LeftButton);
    QCOMPARE(fx.boxes().shown.size(), std::size_t(1));
    QCOMPARE(fx.boxes().last().kind, QStringLiteral("info"));
    QCOMPARE(fx.boxes().last().title, QStringLiteral("Exam Portal Help"));
    const QStringList lines = fx.boxes().last().text.split(QLatin1Char('\n'));
    // Checked before the lines are indexed: a failed QCOMPARE leaves the test, so lines[14], the
    // last of 15, is never read out of range.
    QCOMPARE(lines.size(), 15);
    QCOMPARE(lines[0], QStringLiteral("QUELVO PRO Exam Portal \u2013 Help"));
    QCOMPARE(lines[3], QStringLiteral("   Practice any ONE General Subject at a time (e.g. Current "
                                      "Affairs, PSR, FR, Procurement, ICT, etc.)."));
    QCOMPARE(lines[14], QStringLiteral("Use these options regularly to build speed, confidence "
                                       "and accuracy before your actual promotion exam."));
}

void TestSubjectSelection::close_asks_first() {
    PortalFixture fx;
    install_bank(fx.portal(), BANK);
    log_in(fx.portal(), QStringLiteral("Ada"));
    bool closed = false;
    QObject::connect(fx.window(), &MainWindow::closed, [&closed] { closed = true; });
    // Answers for the two questions in turn: the first click on close is declined, the second
    // accepted.
    fx.boxes().answers = {false, true};
    QPushButton* close = find_button(fx.portal(), QStringLiteral("\u2715"));
    QTest::mouseClick(close, Qt::LeftButton);
    QCOMPARE(fx.boxes().last().kind, QStringLiteral("question"));
    QCOMPARE(fx.boxes().last().title, QStringLiteral("Exit Subject Selection"));
    QCOMPARE(fx.boxes().last().text, QStringLiteral("Do you want to close QUELVO PRO now?\nYou "
                                                    "can return later to continue practice."));
    QVERIFY(!closed);
    // Declining keeps the screen, which is also why the same button pointer can be clicked a
    // second time.
    QVERIFY(fx.portal()->subject_selection_screen());
    QTest::mouseClick(close, Qt::LeftButton);
    // Looked at straight after the click without settling, so the window must report its closing
    // before the click returns.
    QVERIFY(closed);
}

void TestSubjectSelection::instructions_wrap_follows_width() {
    PortalFixture fx;
    install_bank(fx.portal(), BANK);
    log_in(fx.portal(), QStringLiteral("Ada"));
    auto* label = find<QLabel>(fx.portal(), QStringLiteral("instructions_label"));
    auto* content = find<QWidget>(fx.portal(), QStringLiteral("subject_selection_content"));
    QVERIFY(label && content);
    QVERIFY(label->text().contains(QStringLiteral("1. General Subject \u2013 Practice any")));
    // Wide, narrow, wide again: the wrap has to shrink and then grow back, which a width set only
    // once or only ever reduced would fail.
    for (const int width : {1400, 700, 1800}) {
        // Leaves any full-screen or maximised state first, so that the size asked for next is
        // applied to a normal window.
        fx.window()->showNormal();
        fx.window()->resize(width, 900);
        settle();
        // The content's width less 40, but at least 600: content 1000 wide gives 960, while 620
        // would give 580 and is raised to 600. It is computed from the content's actual width, not
        // from the window width requested.
        const int expected = std::max(600, content->width() - 40);
        QCOMPARE(label->property("wrap_width").toInt(), expected);
        QCOMPARE(label->maximumWidth(), expected);
    }
}

void TestSubjectSelection::after_an_exam_the_window_has_its_title_bar_and_rows_line_up() {
    PortalFixture fx;
    install_bank(fx.portal(), BANK);
    log_in(fx.portal(), QStringLiteral("Ada"));
    // Starting a subject is what makes the window full screen; checking that first shows that
    // restart_exam really had something to undo.
    fx.portal()->load_questions_for_subject(QStringLiteral("Leadership"));
    QVERIFY(fx.window()->isFullScreen());  // the exam window
    fx.portal()->restart_exam();
    settle();
    QVERIFY(!fx.window()->isFullScreen());
    // The two drop-downs start at one x, whatever the length of their rows' titles.
    QUELVO_PRO* p = fx.portal();
    // Both positions are mapped to the window, since x() alone is relative to each drop-down's own
    // parent and would not show whether the two line up.
    QCOMPARE(p->subject_selection_screen()->general_combobox->mapTo(fx.window(), QPoint()).x(),
             p->subject_selection_screen()->prof_combobox->mapTo(fx.window(), QPoint()).x());
}

// Supplies main() with a QApplication, which widgets need. The .moc file has to be included after
// it because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestSubjectSelection)
#include "test_subject_selection.moc"
