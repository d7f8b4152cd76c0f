// The exam window: layout of the numbered buttons, answer capture and colours, arrow keys,
// the REAL EXAM line and the backdrop.
#include "exam_helpers.h"
#include "tests/support/window_input.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

QLabel* label(QUELVO_PRO* p, const char* name) {
    return find<QLabel>(p, QString::fromLatin1(name));
}

QString nav_colours(QUELVO_PRO* p, int first, int count) {
    QStringList list;
    for (int i = first; i < first + count; ++i)
        list << fill_of(p->_exam_screen->nav_buttons[static_cast<std::size_t>(i)]);
    return list.join(QLatin1Char(' '));
}

void save_image(const QString& path, QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path));
}

}  // namespace

class TestExamWindow : public QObject {
    Q_OBJECT
  private slots:
    void header_counter_and_rows_data();
    void header_counter_and_rows();
    void scripted_exam_colours_and_counter();
    void question_and_option_texts();
    void arrow_keys_move_and_stop_at_the_ends();
    void real_exam_marquee_rotates_and_ends_with_its_label();
    void backdrop_choice_and_rescaling();
    void backdrop_made_ahead_for_full_screen();
    void empty_exam();
    void closing_during_a_sitting_asks_first();
    void the_focus_ring_marks_the_choice();
    void page_buttons_are_greyed_at_the_ends();
};

void TestExamWindow::header_counter_and_rows_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("clock");
    QTest::newRow("practice 100") << "Leadership"
                                  << "practice" << 100 << QList<int>{25, 25, 25, 25} << "01:00:00";
    QTest::newRow("simulation") << "Simulation Exam"
                                << "simulation" << 100 << QList<int>{25, 25, 25, 25} << "01:00:00";
    QTest::newRow("real 70") << "REAL EXAM"
                             << "real" << 70 << QList<int>{25, 25, 20} << "00:45:00";
}

void TestExamWindow::header_counter_and_rows() {
    QFETCH(QString, key);
    QFETCH(QString, mode);
    QFETCH(int, count);
    QFETCH(QList<int>, rows);
    QFETCH(QString, clock);
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, key, count, mode);
    p->show_exam_window();

    QCOMPARE(label(p, "student_label")->text(), QStringLiteral("Student: Ada"));
    QCOMPARE(label(p, "subject_label")->text(), QStringLiteral("Subject: ") + key);
    QCOMPARE(label(p, "attempt_label")->text(), QStringLiteral("Attempt: 2"));
    QCOMPARE(p->_exam_screen->timer_label->text(), clock);
    QCOMPARE(colour_of(p->_exam_screen->timer_label, QPalette::WindowText),
             QColor("yellow").name());
    QVERIFY(find_button(p, QStringLiteral("Submit")));
    QCOMPARE(p->_exam_screen->attempted_label->text(),
             QStringLiteral("Attempted: 0 / %1").arg(count));
    QVERIFY(f.window()->isFullScreen());

    // Rows of 25: grid position (i div 25, i mod 25), numbered 1..N.
    auto* grid = qobject_cast<QGridLayout*>(p->_exam_screen->nav_buttons_frame->layout());
    QVERIFY(grid);
    QCOMPARE(static_cast<int>(p->_exam_screen->nav_buttons.size()), count);
    QList<int> per_row(grid->rowCount(), 0);
    for (int i = 0; i < count; ++i) {
        int row, column, rs, cs;
        grid->getItemPosition(grid->indexOf(p->_exam_screen->nav_buttons[i]), &row, &column, &rs,
                              &cs);
        QCOMPARE(row, i / 25);
        QCOMPARE(column, i % 25);
        QCOMPARE(p->_exam_screen->nav_buttons[i]->text(), QString::number(i + 1));
        ++per_row[row];
    }
    QCOMPARE(per_row, rows);
    QCOMPARE(label(p, "real_exam_marquee") != nullptr, key == QLatin1String("REAL EXAM"));
}

void TestExamWindow::scripted_exam_colours_and_counter() {
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 100);
    p->sitting().current_question_index = 2;
    p->show_exam_window();
    const QString blue = "#0000ff", green = "#008000", red = "#ff0000";
    QCOMPARE(nav_colours(p, 0, 4), QStringList({red, red, blue, red}).join(' '));

    // Option B on question 3: stored at once, button 3 stays blue, the counter counts it.
    QTest::mouseClick(p->_exam_screen->option_rbs[1], Qt::LeftButton);
    QCOMPARE(p->sitting().answers["Leadership"][2], QStringLiteral("B"));
    QCOMPARE(fill_of(p->_exam_screen->nav_buttons[2]), blue);
    QCOMPARE(p->_exam_screen->attempted_label->text(), QStringLiteral("Attempted: 1 / 100"));

    QTest::mouseClick(find_button(p, QStringLiteral("Next Page")), Qt::LeftButton);
    QCOMPARE(nav_colours(p, 2, 2), QStringList({green, blue}).join(' '));
    QCOMPARE(p->_exam_screen->question_number_label->text(), QStringLiteral("Question 4 of 100"));
    QVERIFY(!p->_exam_screen->option_rbs[0]->isChecked() &&
            !p->_exam_screen->option_rbs[1]->isChecked() &&
            !p->_exam_screen->option_rbs[2]->isChecked() &&
            !p->_exam_screen->option_rbs[3]->isChecked());

    // Leaving question 4 unanswered turns it red.
    QTest::mouseClick(find_button(p, QStringLiteral("Next Page")), Qt::LeftButton);
    QCOMPARE(nav_colours(p, 2, 3), QStringList({green, red, blue}).join(' '));

    // Back to question 3: its answer is selected again; changing B to C keeps the count.
    QTest::mouseClick(p->_exam_screen->nav_buttons[2], Qt::LeftButton);
    QVERIFY(p->_exam_screen->option_rbs[1]->isChecked());
    QCOMPARE(p->selected_option, QStringLiteral("B"));
    QTest::mouseClick(p->_exam_screen->option_rbs[2], Qt::LeftButton);
    QCOMPARE(p->sitting().answers["Leadership"][2], QStringLiteral("C"));
    QCOMPARE(p->_exam_screen->attempted_label->text(), QStringLiteral("Attempted: 1 / 100"));
    QCOMPARE(nav_colours(p, 2, 3), QStringList({blue, red, red}).join(' '));

    // Previous Page from here stores C again and moves.
    QTest::mouseClick(find_button(p, QStringLiteral("Previous Page")), Qt::LeftButton);
    QCOMPARE(p->sitting().current_question_index, 1);
    QCOMPARE(p->sitting().answers["Leadership"][2], QStringLiteral("C"));
    QCOMPARE(nav_colours(p, 1, 2), QStringList({blue, green}).join(' '));
}

void TestExamWindow::question_and_option_texts() {
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 70);
    p->sitting().questions["Leadership"][69].options[3].clear();
    p->show_exam_window();
    QCOMPARE(p->_exam_screen->question_text_label->text(), QStringLiteral("Question text 1?"));
    QCOMPARE(p->_exam_screen->option_rbs[0]->text(), QStringLiteral("A. 1 a"));
    QTest::mouseClick(p->_exam_screen->nav_buttons[69], Qt::LeftButton);
    QCOMPARE(p->_exam_screen->question_number_label->text(), QStringLiteral("Question 70 of 70"));
    QCOMPARE(p->_exam_screen->option_rbs[3]->text(), QStringLiteral("D. "));
    QCOMPARE(p->_exam_screen->option_rbs[2]->text(), QStringLiteral("C. 70 c"));
}

void TestExamWindow::arrow_keys_move_and_stop_at_the_ends() {
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 3);
    p->show_exam_window();
    QWidget* w = f.window();
    w->show();  // keys come to a shown window that is the active one
    QVERIFY(QTest::qWaitForWindowActive(w));

    QTest::keyClick(w, Qt::Key_Left);
    QTest::keyClick(w, Qt::Key_Up);
    QCOMPARE(p->sitting().current_question_index, 0);
    QVERIFY(f.boxes().shown.empty());
    QTest::keyClick(w, Qt::Key_Right);
    QCOMPARE(p->sitting().current_question_index, 1);
    // Keys reach the window's handling from whichever widget has the focus.
    QTest::keyClick(p->_exam_screen->option_rbs[0], Qt::Key_Down);
    QCOMPARE(p->sitting().current_question_index, 2);
    QTest::keyClick(w, Qt::Key_Down);
    QTest::keyClick(w, Qt::Key_Right);
    QCOMPARE(p->sitting().current_question_index, 2);
    QCOMPARE(p->_exam_screen->question_number_label->text(), QStringLiteral("Question 3 of 3"));
    QTest::keyClick(w, Qt::Key_Up);
    QCOMPARE(p->sitting().current_question_index, 1);
    QTest::keyClick(w, Qt::Key_Left);
    QCOMPARE(p->sitting().current_question_index, 0);
    QVERIFY(f.boxes().shown.empty());

    // Once another screen replaces the exam window, its arrow keys do nothing.
    p->show_review_answers();
    p->sitting().current_question_index = 1;
    QTest::keyClick(w, Qt::Key_Left);
    settle();
    QTest::keyClick(w, Qt::Key_Left);
    QCOMPARE(p->sitting().current_question_index, 1);
}

void TestExamWindow::real_exam_marquee_rotates_and_ends_with_its_label() {
    PortalFixture f;
    auto* p = f.portal();
    set_real_exam(
        p, 70, {"Code of Conduct", "Computer Knowledge", "Psychometrics", "Public Service Rules"},
        QStringLiteral("Nursing Profession"));
    p->show_exam_window();
    const QString line = QStringLiteral(
        "*General Subjects Selected: 1. Code of Conduct, 2. Computer Knowledge, 3. "
        "Psychometrics, 4. Public Service Rules || My Professional Subject: Nursing "
        "Profession.**");
    QLabel* marquee = label(p, "real_exam_marquee");
    QCOMPARE(marquee->text(), line + "   ");
    QPointer<QTimer> steps = marquee->findChild<QTimer*>();
    QVERIFY(steps && steps->isActive());
    QCOMPARE(steps->interval(), 150);
    const QString cycle = line + "   ";
    // The line follows the steady clock, one character per 150 ms, whatever ticks arrive:
    // a tick before the step is due leaves it, a late one catches up, and it comes round.
    const qint64 started = f.steady_ms;
    for (const qint64 after : {149, 150, 3 * 150 + 20}) {
        f.steady_ms = started + after;
        QMetaObject::invokeMethod(steps, "timeout");
        const int shift = static_cast<int>(after / 150);
        QCOMPARE(marquee->text(), cycle.mid(shift) + cycle.left(shift));
    }
    f.steady_ms = started + 150 * cycle.size();
    QMetaObject::invokeMethod(steps, "timeout");
    QCOMPARE(marquee->text(), cycle);

    // Leaving the window stops the steps at once, and they die with the label.
    p->show_review_answers();
    QMetaObject::invokeMethod(steps, "timeout");
    QVERIFY(!steps || !steps->isActive());
    settle();
    QVERIFY(steps.isNull());
}

void TestExamWindow::backdrop_choice_and_rescaling() {
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 10);
    // The backdrop is looked up in BASE_DIR/assets only.
    const QString backdrops = f.root() + "/base/assets";
    QDir().mkpath(backdrops);

    // No backdrop file: the margins show #e9f3ff.
    p->show_exam_window();
    QVERIFY(!p->_bg_label && !p->_bg_scaled_cache && !p->_bg_tk);
    f.window()->resize(900, 700);
    settle();
    {
        // The fill follows the frame: both corners of the resized frame show it.
        const QImage margins = p->grab().toImage();
        QCOMPARE(margins.pixelColor(5, 5).name(), QStringLiteral("#e9f3ff"));
        QCOMPARE(margins.pixelColor(margins.width() - 5, margins.height() - 5).name(),
                 QStringLiteral("#e9f3ff"));
    }

    // bg.png alone is used; with exam_bg.png too, exam_bg.png wins.
    save_image(backdrops + "/bg.png", QSize(40, 30), Qt::darkGreen);
    p->show_exam_window();
    QCOMPARE(QFileInfo(p->_bg_src_path).fileName(), QStringLiteral("bg.png"));
    QCOMPARE(p->grab().toImage().pixelColor(5, 5).name(), QColor(Qt::darkGreen).name());
    save_image(backdrops + "/bg.jpg", QSize(50, 30), Qt::darkRed);
    save_image(backdrops + "/exam_bg.png", QSize(64, 48), Qt::darkBlue);
    p->show_exam_window();
    QCOMPARE(QFileInfo(p->_bg_src_path).fileName(), QStringLiteral("exam_bg.png"));
    QVERIFY(p->_bg_label && p->_bg_tk);
    QCOMPARE(p->_bg_tk->size(), p->size());
    QCOMPARE(p->_bg_label->geometry(), p->rect());
    QCOMPARE(p->grab().toImage().pixelColor(5, 5).name(), QColor(Qt::darkBlue).name());

    // The scaled picture is kept: a new showing at the same size neither decodes nor scales.
    const qint64 scaled_key = p->_bg_scaled_cache->cacheKey();
    p->show_exam_window();
    QCOMPARE(p->_bg_scaled_cache->cacheKey(), scaled_key);

    // A size change rescales to exactly the new size; 1 px is ignored.
    f.window()->showNormal();
    f.window()->resize(1000, 640);
    settle();
    QCOMPARE(p->_bg_tk->size(), p->size());
    QCOMPARE(p->grab().toImage().pixelColor(5, 5).name(), QColor(Qt::darkBlue).name());
    const QSize before = p->_bg_tk->size();
    p->resize(1, 300);
    QCOMPARE(p->_bg_tk->size(), before);

    // clear_widgets forgets the label and the shown image and keeps the scaled picture.
    p->clear_widgets();
    QVERIFY(!p->_bg_label && !p->_bg_tk && p->_bg_scaled_cache);
    p->resize(800, 600);  // the resize handling does nothing without a label
    QVERIFY(!p->_bg_label && !p->_bg_tk);
}

// The backdrop is made ahead, off the event thread, for the frame's full-screen size: the
// exam window shows that picture (the file changed since is not read again at the click) and
// scales nothing while it goes from maximized to full screen.
void TestExamWindow::backdrop_made_ahead_for_full_screen() {
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 10);
    const QString backdrops = f.root() + "/base/assets";
    QDir().mkpath(backdrops);
    save_image(backdrops + "/exam_bg.png", QSize(1920, 1080), Qt::darkBlue);
    f.window()->showMaximized();
    settle();

    p->_prepare_exam_backdrop();
    QTRY_VERIFY(p->_bg_ahead->ready());
    save_image(backdrops + "/exam_bg.png", QSize(1920, 1080), Qt::darkRed);
    const QSize full_screen = f.window()->screen()->geometry().size();
    p->show_exam_window();
    QVERIFY(p->_bg_scaled_cache);
    QCOMPARE(p->_bg_scaled_size, full_screen);
    const qint64 scaled_key = p->_bg_scaled_cache->cacheKey();
    settle();
    QVERIFY(f.window()->isFullScreen());
    QCOMPARE(p->size(), full_screen);
    QCOMPARE(p->_bg_scaled_cache->cacheKey(), scaled_key);  // scaled once
    QCOMPARE(p->grab().toImage().pixelColor(5, 5).name(), QColor(Qt::darkBlue).name());

    // Already made for this size: nothing is started again.
    p->_prepare_exam_backdrop();
    QVERIFY(!p->_bg_ahead->holds(p->_bg_src_path, full_screen));
}

void TestExamWindow::empty_exam() {
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 0);
    p->show_exam_window();
    QCOMPARE(p->_exam_screen->attempted_label->text(), QStringLiteral("Attempted: 0 / 0"));
    QVERIFY(p->_exam_screen->nav_buttons.empty());
    QCOMPARE(p->_exam_screen->question_number_label->text(), QString());
    QCOMPARE(p->_exam_screen->option_rbs[0]->text(), QString());
    QTest::keyClick(f.window(), Qt::Key_Right);
    QCOMPARE(p->sitting().current_question_index, 0);
}

void TestExamWindow::closing_during_a_sitting_asks_first() {
    // The window manager's close (the title bar's button, Alt+F4) on the exam window and on the
    // review: No keeps the sitting on the screen, Yes ends the application.
    for (const bool review : {false, true}) {
        PortalFixture f;
        set_exam(f.portal(), QStringLiteral("Leadership"), 5);
        f.portal()->show_exam_window();
        if (review)
            f.portal()->show_review_answers();
        QVERIFY(QTest::qWaitForWindowExposed(f.window()));
        bool closed = false;
        connect(f.window(), &MainWindow::closed, this, [&closed] { closed = true; });
        f.boxes().answers = {false};
        f.window()->windowHandle()->close();
        settle();
        QCOMPARE(f.boxes().shown.size(), std::size_t(1));
        QCOMPARE(f.boxes().last().title, QStringLiteral("Leave Exam"));
        QCOMPARE(f.boxes().last().text,
                 QStringLiteral(
                     "Leave the exam? Your answers are kept and you can resume it next time."));
        QVERIFY(!closed);
        QVERIFY(f.window()->isVisible());
        f.boxes().answers = {true};
        f.window()->windowHandle()->close();
        settle();
        QVERIFY(closed);
    }
}

void TestExamWindow::the_focus_ring_marks_the_choice() {
    // Option D clicked on question 1; on question 2 no option has the focus (its ring would
    // look like a choice): the question's text has it; the letter key B moves the focus to B
    // with the choice.
    PortalFixture f;
    set_exam(f.portal(), QStringLiteral("Leadership"), 3);
    f.window()->show();
    QApplication::setActiveWindow(f.window());
    QVERIFY(QTest::qWaitForWindowActive(f.window()));
    QUELVO_PRO* p = f.portal();
    p->show_exam_window();
    settle();
    click_through_window(p->_exam_screen->option_rbs[3]);
    QVERIFY(p->_exam_screen->option_rbs[3]->hasFocus());
    key_through_window(f.window(), Qt::Key_N);
    QCOMPARE(p->sitting().current_question_index, 1);
    for (QRadioButton* option : p->_exam_screen->option_rbs)
        QVERIFY2(!option->hasFocus(), qPrintable(option->objectName()));
    QCOMPARE(QApplication::focusWidget(), p->_exam_screen->question_text_label.data());

    click_through_window(p->_exam_screen->option_rbs[0]);
    key_through_window(f.window(), Qt::Key_B);
    QCOMPARE(p->sitting().answers[QStringLiteral("Leadership")][1], QStringLiteral("B"));
    QVERIFY(p->_exam_screen->option_rbs[1]->hasFocus());
    // Back on question 1 its choice D is shown, and the focus is on its text again.
    key_through_window(f.window(), Qt::Key_P);
    QCOMPARE(p->sitting().current_question_index, 0);
    QVERIFY(p->_exam_screen->option_rbs[3]->isChecked());
    QCOMPARE(QApplication::focusWidget(), p->_exam_screen->question_text_label.data());
}

void TestExamWindow::page_buttons_are_greyed_at_the_ends() {
    PortalFixture f;
    set_exam(f.portal(), QStringLiteral("Leadership"), 3);
    QUELVO_PRO* p = f.portal();
    p->show_exam_window();
    settle();
    auto* previous = find<QPushButton>(p, QStringLiteral("previous_button"));
    auto* next = find<QPushButton>(p, QStringLiteral("next_button"));
    QVERIFY(previous && next);
    const struct {
        int question;
        bool previous_enabled;
        bool next_enabled;
    } cases[] = {{0, false, true}, {1, true, true}, {2, true, false}, {0, false, true}};
    for (const auto& c : cases) {
        p->go_to_question(c.question);
        QCOMPARE(previous->isEnabled(), c.previous_enabled);
        QCOMPARE(next->isEnabled(), c.next_enabled);
    }
}

QTEST_MAIN(TestExamWindow)
#include "test_exam_window.moc"
