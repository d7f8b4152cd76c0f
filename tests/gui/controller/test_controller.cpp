// The controller frame itself: logo, screen clearing, bulk button states, the close button,
// the shuffled pools, and the loading intro of the start-up.

#include "app/startup.h"
#include "paths/path_utils.h"
#include "tests/support/portal_fixture.h"
#include "widgets/qt_message_boxes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace quelvo;
using namespace quelvo::testing;

// Checks a portal and its window from the outside: each test builds its own fixture or window,
// acts on it and reads back public state, so no test relies on another having run. Tests about
// files write them first and then either construct a second portal, which takes up its logo while
// being constructed, or call the path lookup directly. Slots ending in _data feed rows to the slot
// they are named after. Widgets expected to disappear are held in QPointer and checked after
// settle(), which gives their deletion time to happen.
class ControllerTest : public QObject {
    Q_OBJECT
  private slots:
    void logo_is_reduced_to_fit_and_never_enlarged_data();
    void logo_is_reduced_to_fit_and_never_enlarged();
    void only_the_first_existing_logo_name_is_decoded();
    void portal_asset_path_looks_only_under_the_base_folder();
    void console_lines_go_to_the_environment_sink();
    void clear_widgets_forgets_the_backdrop_but_keeps_its_scaled_picture();
    void bulk_button_states_touch_direct_children_only();
    void close_button_runs_the_bound_handler();
    void pools_are_permutations_of_the_bank();
    void loading_intro_lasts_at_least_500_ms_data();
    void loading_intro_lasts_at_least_500_ms();
    void loading_intro_sits_a_third_down_the_screen();
    void real_boxes_closed_for_an_automatic_submission_answer_no();
    void a_name_with_markup_is_shown_as_typed();
};

namespace {

// QVERIFY returns from this helper only: a failed save marks the running test as failed, but its
// caller carries on.
void write_logo(const QString& path, QSize size) {
    QImage image(size, QImage::Format_RGBA8888);
    image.fill(QColor(20, 120, 60, 255));
    QVERIFY(image.save(path));
}

}  // namespace

void ControllerTest::logo_is_reduced_to_fit_and_never_enlarged_data() {
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("stored");
    // The stored size is the source fitted into 260 x 260 with its proportions kept: 520 x 260 is
    // halved to 260 x 130, 300 x 600 shrinks by 260/600 to 130 x 260, and 200 x 100 already fits,
    // so it stays.
    QTest::newRow("wide") << QSize(520, 260) << QSize(260, 130);
    QTest::newRow("small") << QSize(200, 100) << QSize(200, 100);
    QTest::newRow("tall") << QSize(300, 600) << QSize(130, 260);
}

void ControllerTest::logo_is_reduced_to_fit_and_never_enlarged() {
    QFETCH(QSize, source);
    QFETCH(QSize, stored);
    PortalFixture bare;  // builds its folders; the logo goes in before a second portal
    write_logo(bare.assets() + "/logo.png", source);
    QUELVO_PRO portal(bare.window());
    QVERIFY(portal.pro_logo_base.has_value());
    QCOMPARE(portal.pro_logo_base->size(), stored);
    QCOMPARE(portal.pro_logo_base->format(), QImage::Format_RGBA8888);
    QVERIFY(portal.pro_logo_img.has_value());
    // The fixture's own portal was constructed before the file existed and must not pick it up
    // later, even though both portals share a window.
    QVERIFY(!bare.portal()->pro_logo_base.has_value());
    QVERIFY(!bare.portal()->pro_logo_img.has_value());
}

void ControllerTest::only_the_first_existing_logo_name_is_decoded() {
    PortalFixture fixture;
    QFile broken(fixture.assets() + "/quelvo_logo.png");
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not an image");
    // Closing flushes the bytes, so the portal meets a file that exists but cannot be decoded.
    broken.close();
    write_logo(fixture.assets() + "/logo.png", QSize(100, 100));
    QUELVO_PRO portal(fixture.window());
    // The search ends at the first name that exists: the valid logo.png is not used as a fallback
    // when quelvo_logo.png fails to decode.
    QVERIFY(!portal.pro_logo_base.has_value());
    QVERIFY(!portal.pro_logo_img.has_value());
}

void ControllerTest::console_lines_go_to_the_environment_sink() {
    // One subject of the catalogue is there; every other one is reported missing, through the
    // sink the environment carries.
    PortalFixture fixture({{QStringLiteral("Leadership.json"), 3}});
    const QStringList& lines = fixture.console_lines;
    QVERIFY(lines.contains(QStringLiteral("[WARN] Asset not found for: Nigerian Tax.json")));
    QVERIFY(!lines.contains(QStringLiteral("[WARN] Asset not found for: Leadership.json")));
    for (const QString& line : lines)
        QVERIFY2(line.startsWith(QLatin1String("[INFO]")) ||
                     line.startsWith(QLatin1String("[WARN]")) ||
                     line.startsWith(QLatin1String("[ERROR]")),
                 qPrintable(line));
}

void ControllerTest::portal_asset_path_looks_only_under_the_base_folder() {
    PortalFixture fixture;
    const QString base = fixture.root() + "/base";
    // Creates the parent folders first, because opening a QFile does not. An empty file is enough,
    // as only paths are compared here.
    const auto touch = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    };
    const auto native = [](const QString& path) { return QDir::toNativeSeparators(path); };
    // A file in another candidate folder (the parent's assets) is not found by this lookup.
    touch(fixture.assets() + "/exam_bg.jpg");
    QCOMPARE(paths::asset_path("exam_bg.jpg"), native(fixture.assets() + "/exam_bg.jpg"));
    // Neither folder under base has been given the file yet, and the lookup still answers with the
    // path in base/assets rather than an empty one.
    QCOMPARE(quelvo::portal_asset_path("exam_bg.jpg"), native(base + "/assets/exam_bg.jpg"));
    // The misspelt folder serves only while the file is not in BASE_DIR/assets.
    touch(base + "/assests/exam_bg.jpg");
    QCOMPARE(quelvo::portal_asset_path("exam_bg.jpg"), native(base + "/assests/exam_bg.jpg"));
    touch(base + "/assets/exam_bg.jpg");
    // Both copies exist now, so the correctly spelt folder has to win over the misspelt one.
    QCOMPARE(quelvo::portal_asset_path("exam_bg.jpg"), native(base + "/assets/exam_bg.jpg"));
}

void ControllerTest::clear_widgets_forgets_the_backdrop_but_keeps_its_scaled_picture() {
    PortalFixture fixture;
    QUELVO_PRO* portal = fixture.portal();
    QPointer<QLabel> label = new QLabel(portal);
    portal->_bg_label = label;
    portal->_bg_tk = QPixmap(10, 10);
    portal->_bg_scaled_cache = QPixmap(10, 10);
    new QPushButton(QStringLiteral("x"), portal);
    portal->clear_widgets();
    QVERIFY(portal->_bg_label.isNull());
    QVERIFY(!portal->_bg_tk.has_value());
    QVERIFY(portal->_bg_scaled_cache.has_value());  // for the next exam of that size
    // The portal must have no direct child widgets as soon as the call returns, whereas the label
    // object itself may live on until settle(), which leaves room for deferred deletion.
    QVERIFY(portal->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
    settle();
    QVERIFY(label.isNull());
}

void ControllerTest::bulk_button_states_touch_direct_children_only() {
    PortalFixture fixture;
    QUELVO_PRO* portal = fixture.portal();
    auto* direct = new QPushButton(QStringLiteral("direct"), portal);
    auto* nested_frame = new QFrame(portal);
    auto* nested = new QPushButton(QStringLiteral("nested"), nested_frame);
    portal->disable_all_buttons();
    QVERIFY(!direct->isEnabled());
    // isEnabled() reports the effective state, so this would also fail if the frame around the
    // button had been disabled.
    QVERIFY(nested->isEnabled());
    portal->enable_all_buttons();
    QVERIFY(direct->isEnabled());
}

void ControllerTest::close_button_runs_the_bound_handler() {
    PortalFixture fixture;
    MainWindow* window = fixture.window();
    window->show();
    int runs = 0;
    // While a handler is bound, a close request runs it instead of closing: runs becomes 1, the
    // window stays visible and closed is not emitted.
    fixture.portal()->_bind_close_x_to([&] { ++runs; });
    QSignalSpy closed(window, &MainWindow::closed);
    window->close();
    QCOMPARE(runs, 1);
    QVERIFY(window->isVisible());
    QCOMPARE(closed.count(), 0);
    // With the default restored, the same request closes the window and emits closed once; runs
    // stays at 1 because the handler is no longer called.
    fixture.portal()->_bind_close_to_default();
    window->close();
    QCOMPARE(runs, 1);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!window->isVisible());
}

void ControllerTest::pools_are_permutations_of_the_bank() {
    PortalFixture fixture({{"Leadership.json", 40}, {"Legal Profession.json", 35}});
    QUELVO_PRO* portal = fixture.portal();
    // The size counts subjects, not questions (40 + 35 would give 75), so subjects without a file
    // given here have an entry too.
    QCOMPARE(portal->full_question_bank.size(), std::size_t(96));
    for (const auto& [subject, list] : portal->full_question_bank) {
        const QuestionList& pool = portal->shuffled_question_bank.at(subject);
        QCOMPARE(pool.size(), list.size());
        QVERIFY(std::is_permutation(pool.begin(), pool.end(), list.begin(), list.end()));
    }
    const QuestionList& bank = *find_subject(portal->full_question_bank, "Leadership");
    // An empty or one-question list equals its pool even after a shuffle, so a changed order is
    // asked of the subject with 40 questions.
    QVERIFY(bank != portal->shuffled_question_bank.at("Leadership"));
}

void ControllerTest::loading_intro_lasts_at_least_500_ms_data() {
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("expected");
    // The duration is the larger of the request and 500 ms: 200 is raised to 500, while 1500 is
    // kept.
    QTest::newRow("short") << 200 << 500;
    QTest::newRow("normal") << 1500 << 1500;
}

void ControllerTest::loading_intro_lasts_at_least_500_ms() {
    QFETCH(int, requested);
    QFETCH(int, expected);
    PortalFixture fixture;
    QElapsedTimer clock;
    bool done = false;
    qint64 elapsed = 0;
    clock.start();
    QPointer<QWidget> intro = show_loading_intro(
        fixture.window(),
        [&] {
            done = true;
            // Taken inside the callback, since the waiting macro below polls and would add its own
            // delay to the reading.
            elapsed = clock.elapsed();
        },
        requested);
    QVERIFY(intro);
    QVERIFY(intro->findChild<QProgressBar*>("intro_progress"));
    QTRY_VERIFY_WITH_TIMEOUT(done, expected + 2000);
    // The 20 ms of slack allows for a timer that fires slightly early.
    QVERIFY2(elapsed >= expected - 20, qPrintable(QString::number(elapsed)));
    settle();
    QVERIFY(intro.isNull());
}

void ControllerTest::loading_intro_sits_a_third_down_the_screen() {
    PortalFixture fixture;
    QPointer<QWidget> intro = show_loading_intro(fixture.window(), nullptr, 500);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QCOMPARE(intro->size(), QSize(420, 420));
    // On an 800 x 800 screen this gives x = 380 / 2 = 190 and y = 380 / 3 rounded down, 126.
    QCOMPARE(intro->pos(),
             QPoint(floor_div(screen.width() - 420, 2), floor_div(screen.height() - 420, 3)));
    // No logo in the fixture: the text title stands in.
    bool text_title = false;
    for (QLabel* l : intro->findChildren<QLabel*>())
        text_title |= l->text() == "QUELVO PRO";
    QVERIFY(text_title);
    // Every line fits the 388 px inside the frame, whatever family stands in for Segoe UI.
    for (QLabel* l : intro->findChildren<QLabel*>()) {
        if (!l->text().isEmpty())
            QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= 388, qPrintable(l->text()));
    }
    QCOMPARE(floor_div(300 - 420, 3), -40);
    // On a screen smaller than the intro the offset is negative and must still round down: -119 /
    // 2 gives -60, where plain C++ division would give -59.
    QCOMPARE(floor_div(301 - 420, 2), -60);
    intro->close();
}

void ControllerTest::real_boxes_closed_for_an_automatic_submission_answer_no() {
    MainWindow window;
    QtMessageBoxes boxes(&window);
    bool seen_open = false;
    // Queued before the question is asked, because ask_yes_no blocks until its box closes; the
    // timer fires while it waits, and closing the box from there counts as No.
    QTimer::singleShot(50, &window, [&] {
        seen_open = boxes.any_open();
        // The box belongs to the main window, not to any screen widget.
        const auto open = window.findChildren<QMessageBox*>();
        QCOMPARE(open.size(), 1);
        boxes.close_open_boxes();
    });
    QVERIFY(!boxes.ask_yes_no(QStringLiteral("Submit Exam"), QStringLiteral("Sure?")));
    QVERIFY(seen_open);
    QVERIFY(!boxes.any_open());
    // The first timer has already fired, so the second blocking box needs one of its own.
    QTimer::singleShot(50, &window, [&] { boxes.close_open_boxes(); });
    boxes.info(QStringLiteral("Time's up"), QStringLiteral("Submitting."));  // returns at all
}

void ControllerTest::a_name_with_markup_is_shown_as_typed() {
    PortalFixture fixture({{"Leadership.json", 5}});
    QUELVO_PRO* portal = fixture.portal();
    portal->student_name = QStringLiteral("<b>Ada</b> & <i>Obi</i>");
    fixture.window()->show();
    portal->show_subject_selection();
    auto* welcome = find<QLabel>(portal, "instructions_label");
    QVERIFY(welcome);
    // A QLabel detects rich text by default and would render the tags, so the plain format has to
    // be set explicitly. text() returns the raw string either way and could not show the
    // difference.
    QCOMPARE(welcome->textFormat(), Qt::PlainText);
    QVERIFY(welcome->text().startsWith("Welcome <b>Ada</b> & <i>Obi</i>\n"));

    portal->load_questions_for_subject(QStringLiteral("Leadership"));
    settle();
    int labels_with_the_name = 0;
    for (QLabel* label : portal->findChildren<QLabel*>()) {
        if (!label->text().contains("<b>Ada</b>"))
            continue;
        ++labels_with_the_name;
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }
    // Without this count the loop would pass even if no label on the exam screen carried the name.
    QVERIFY(labels_with_the_name >= 1);
    QVERIFY(portal->_exam_screen->question_text_label);
    QCOMPARE(portal->_exam_screen->question_text_label->textFormat(), Qt::PlainText);
}

// Supplies main() with the QApplication that widgets need. The moc include has to follow because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ControllerTest)
#include "test_controller.moc"
