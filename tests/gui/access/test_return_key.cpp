// Return works as a student expects: it submits the name, presses the focused button and
// filters from a search field; after the empty-name warning the name field has the focus again.
#include "portal/login_screen.h"
#include "portal/subject_selection_screen.h"
#include "setup_bank.h"
#include "tests/support/portal_fixture.h"
#include "tests/support/window_input.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace quelvo;
using namespace quelvo::testing;

class TestReturnKey : public QObject {
    Q_OBJECT
  private slots:
    void return_submits_the_name();
    void return_presses_the_focused_button_and_filters();
};

namespace {

void show_active(PortalFixture& f) {
    f.window()->show();
    QApplication::setActiveWindow(f.window());
    QVERIFY(QTest::qWaitForWindowActive(f.window()));
}

}  // namespace

void TestReturnKey::return_submits_the_name() {
    PortalFixture f({{QStringLiteral("Leadership.json"), 10}});
    show_active(f);
    QUELVO_PRO* p = f.portal();
    p->show_login_page();
    settle();
    QVERIFY(p->login_screen() && p->login_screen()->name_entry->hasFocus());

    // Empty: the warning, and the focus back in the field, where typing goes on.
    key_through_window(p->login_screen()->name_entry, Qt::Key_Return);
    QCOMPARE(f.boxes().shown.size(), std::size_t(1));
    QCOMPARE(f.boxes().last().title, QStringLiteral("Input Required"));
    QVERIFY(p->login_screen()->name_entry->hasFocus());

    // Again from the button: the warning takes the focus back to the field too.
    auto* start = find_button(p, QStringLiteral("Start Exam"));
    QVERIFY(start);
    start->setFocus(Qt::TabFocusReason);
    key_through_window(start, Qt::Key_Return);
    QCOMPARE(f.boxes().shown.size(), std::size_t(2));
    QVERIFY(p->login_screen()->name_entry->hasFocus());

    type_through_window(p->login_screen()->name_entry, QStringLiteral("Ada"));
    key_through_window(p->login_screen()->name_entry, Qt::Key_Enter, Qt::KeypadModifier);
    settle();
    QCOMPARE(p->student_name, QStringLiteral("Ada"));
    QVERIFY(p->subject_selection_screen());
}

void TestReturnKey::return_presses_the_focused_button_and_filters() {
    PortalFixture f({{QStringLiteral("Leadership.json"), 10},
                     {QStringLiteral("Public Service Rules.json"), 10},
                     {QStringLiteral("Nursing Profession.json"), 10}});
    show_active(f);
    QUELVO_PRO* p = f.portal();
    p->student_name = QStringLiteral("Ada");
    p->show_subject_selection();
    settle();

    auto* start = find<QPushButton>(p, QStringLiteral("start_general_button"));
    QVERIFY(start);
    start->setFocus(Qt::TabFocusReason);
    key_through_window(start, Qt::Key_Return);
    QCOMPARE(f.boxes().shown.size(), std::size_t(1));
    QCOMPARE(f.boxes().last().title, QStringLiteral("Invalid Selection"));

    // Return in a search field filters.
    auto* search = find<QLineEdit>(p, QStringLiteral("general_search_var"));
    QVERIFY(search);
    search->setFocus(Qt::TabFocusReason);
    QComboBox* subjects = p->subject_selection_screen()->general_combobox;
    const int all = subjects->count();
    type_through_window(search, QStringLiteral("public"));
    QCOMPARE(subjects->count(), all);  // nothing filtered while typing
    key_through_window(search, Qt::Key_Return);
    QVERIFY(subjects->count() < all);
    QCOMPARE(subjects->itemText(0), QString());
    QVERIFY(subjects->findText(QStringLiteral("Public Service Rules")) > 0);
    for (int i = 1; i < subjects->count(); ++i)
        QVERIFY(subjects->itemText(i).contains(QStringLiteral("public"), Qt::CaseInsensitive));
    QCOMPARE(f.boxes().shown.size(), std::size_t(1));
}

QTEST_MAIN(TestReturnKey)
#include "test_return_key.moc"
