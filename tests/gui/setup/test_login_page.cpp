// The login page: the name check, trimming, the title and the watermark.

#include "portal/login_screen.h"
#include "setup_bank.h"
#include "tests/support/portal_fixture.h"

#include <QTest>

using namespace quelvo;
using namespace quelvo::testing;

// Types names and clicks on the login page, then checks what the portal did: the message boxes the
// fixture recorded, student_name, and which screen now exists. Each test builds its own
// PortalFixture, so nothing carries over between them. The page has to be shown, by
// show_login_page() or log_in(), before login_screen() can be used, and settle() runs before
// results or geometry are read. The later tests look at the page itself, with and without a logo
// and at two window sizes.
class TestLoginPage : public QObject {
    Q_OBJECT
  private slots:
    void blank_names_are_refused_data();
    void blank_names_are_refused();
    void name_is_trimmed_and_opens_subject_selection();
    void enter_in_the_name_field_submits_it();
    void without_logo_the_text_title_and_plain_background();
    void with_logo_a_faint_tiled_watermark();
    void card_and_footer_follow_the_frame();
};

// Each row runs blank_names_are_refused() once. The column name and type must match the QFETCH
// there.
void TestLoginPage::blank_names_are_refused_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("nothing") << QString();
    QTest::newRow("spaces") << QStringLiteral("     ");
    QTest::newRow("tab and spaces") << QStringLiteral(" \t  ");
}

void TestLoginPage::blank_names_are_refused() {
    QFETCH(QString, typed);
    PortalFixture fx;
    QUELVO_PRO* portal = fx.portal();
    portal->show_login_page();
    QTest::keyClicks(portal->login_screen()->name_entry, typed);
    QTest::mouseClick(find_button(portal, QStringLiteral("Start Exam")), Qt::LeftButton);
    settle();

    // A failed QCOMPARE leaves the test, so last() is not reached when no box was recorded. The
    // count also rules out a second box, which last() alone would not reveal.
    QCOMPARE(fx.boxes().shown.size(), std::size_t(1));
    QCOMPARE(fx.boxes().last().kind, QStringLiteral("warning"));
    QCOMPARE(fx.boxes().last().title, QStringLiteral("Input Required"));
    QCOMPARE(fx.boxes().last().text, QStringLiteral("Please enter your full name to continue."));
    QCOMPARE(portal->student_name, QString());
    QVERIFY(portal->login_screen());  // still on the login page
    QVERIFY(!portal->subject_selection_screen());
}

void TestLoginPage::name_is_trimmed_and_opens_subject_selection() {
    PortalFixture fx;
    install_bank(fx.portal(), {{QStringLiteral("Leadership"), 5}});
    log_in(fx.portal(), QStringLiteral("   Ada  Obi  "));

    // Only the outer spaces go. The two spaces between the names stay, so a trim that also
    // collapsed inner spaces would fail here.
    QCOMPARE(fx.portal()->student_name, QStringLiteral("Ada  Obi"));
    QVERIFY(fx.boxes().shown.empty());
    QVERIFY(!fx.portal()->login_screen());  // the login page is gone
    QVERIFY(fx.portal()->subject_selection_screen());
    auto* instructions = find<QLabel>(fx.portal(), QStringLiteral("instructions_label"));
    QVERIFY(instructions);
    QVERIFY(instructions->text().startsWith(QStringLiteral("Welcome Ada  Obi\n\n")));
    // windowState() is a set of flags, so the maximized bit is tested alone, whatever other bits
    // are set.
    QVERIFY(fx.window()->windowState() & Qt::WindowMaximized);
}

void TestLoginPage::enter_in_the_name_field_submits_it() {
    // As "Start Exam" does: the name, trimmed, and the subject selection.
    PortalFixture fx;
    QUELVO_PRO* portal = fx.portal();
    portal->show_login_page();
    QTest::keyClicks(portal->login_screen()->name_entry, QStringLiteral(" Ada "));
    QTest::keyClick(portal->login_screen()->name_entry, Qt::Key_Return);
    settle();
    QCOMPARE(portal->student_name, QStringLiteral("Ada"));
    QVERIFY(!portal->login_screen());
    QVERIFY(portal->subject_selection_screen());
    QVERIFY(fx.boxes().shown.empty());
}

void TestLoginPage::without_logo_the_text_title_and_plain_background() {
    PortalFixture fx;
    QUELVO_PRO* portal = fx.portal();
    portal->show_login_page();
    settle();

    QVERIFY(!portal->pro_logo_base);
    QVERIFY(portal->login_screen()->login_logo_label);
    QCOMPARE(portal->login_screen()->login_logo_label->text(), QStringLiteral("QUELVO PRO"));
    // Counts the title in every label under the portal, at any depth, so a second copy elsewhere
    // on the page fails the test.
    int titles = 0;
    for (QLabel* label : portal->findChildren<QLabel*>())
        titles += label->text() == QStringLiteral("QUELVO PRO") ? 1 : 0;
    QCOMPARE(titles, 1);
    QVERIFY(!portal->login_screen()->login_bg_image);
    QVERIFY(!find<QLabel>(portal, QStringLiteral("login_bg_label")));
    QCOMPARE(portal->palette().color(QPalette::Window), QColor(QStringLiteral("#e8f5e9")));
    auto* footer = find<QLabel>(portal, QStringLiteral("login_footer"));
    QVERIFY(footer);
    QVERIFY(!footer->text().isEmpty());
    // The footer carries the same window colour as the page behind it.
    QCOMPARE(footer->palette().color(QPalette::Window), QColor(QStringLiteral("#e8f5e9")));
}

void TestLoginPage::with_logo_a_faint_tiled_watermark() {
    // The fixture's logo is 200 x 100: a green ellipse on a transparent background.
    PortalFixture fx({}, /*with_logo=*/true);
    QUELVO_PRO* portal = fx.portal();
    portal->show_login_page();
    settle();

    QVERIFY(portal->pro_logo_base);
    QVERIFY(portal->login_screen()->login_bg_image);
    QVERIFY(portal->login_screen()->login_logo_label->text().isEmpty());
    QVERIFY(portal->login_screen()->_login_logo_ref);
    // 200 x 100 scaled to 150 x 75 keeps the 2:1 shape.
    QCOMPARE(portal->login_screen()->_login_logo_ref->size(), QSize(150, 75));

    const QImage canvas = portal->login_screen()->login_bg_image->toImage();
    // The canvas is as large as the screen, not just the window.
    QCOMPARE(canvas.size(), fx.window()->screen()->size());
    // Blending and rounding may shift a channel slightly, so up to 2 steps either way are
    // accepted.
    const auto channel_near = [](int value, int expected) {
        return std::abs(value - expected) <= 2;
    };
    // A transparent logo pixel becomes 40/255 of its (black) colour over white.
    const int grey = 255 - 40;
    // Tiles repeat every 200 + 40 = 240 px across and 100 + 40 = 140 px down. Each point lies 2 px
    // inside a tile's corner, outside the ellipse, where the logo is transparent.
    for (const QPoint p :
         {QPoint(2, 2), QPoint(240 + 2, 2), QPoint(2, 140 + 2), QPoint(480 + 2, 280 + 2)}) {
        const QColor c = canvas.pixelColor(p);
        QVERIFY2(channel_near(c.red(), grey) && channel_near(c.blue(), grey),
                 qPrintable(QStringLiteral("tile corner at %1,%2").arg(p.x()).arg(p.y())));
    }
    // The 40 px gaps between tiles stay white.
    for (const QPoint p : {QPoint(220, 50), QPoint(50, 120), QPoint(460, 260)})
        QCOMPARE(canvas.pixelColor(p), QColor(Qt::white));
    // The logo's own colour at alpha 40 over white.
    const QColor centre = canvas.pixelColor(240 + 100, 50);
    // Worked out for this colour: green is 125, so (125 * 40 + 255 * 215) / 255 = 234; red is 46,
    // which gives 222.
    const QColor logo(QStringLiteral("#2e7d32"));
    QVERIFY(channel_near(centre.green(), (logo.green() * 40 + 255 * 215) / 255));
    QVERIFY(channel_near(centre.red(), (logo.red() * 40 + 255 * 215) / 255));

    auto* background = find<QLabel>(portal, QStringLiteral("login_bg_label"));
    QVERIFY(background);
    QCOMPARE(background->geometry(), portal->rect());
    // Beneath everything: the first child of the page in stacking order.
    QCOMPARE(portal->login_screen()
                 ->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)
                 .first(),
             static_cast<QWidget*>(background));
}

// The page fills the frame at every size: the card's centre at (50 %, 45 %), the footer's bottom
// centre at (50 %, 97 %).
void TestLoginPage::card_and_footer_follow_the_frame() {
    PortalFixture fx;
    QUELVO_PRO* portal = fx.portal();
    portal->show_login_page();
    settle();
    auto* card = find<QFrame>(portal, QStringLiteral("login_card"));
    auto* footer = find<QLabel>(portal, QStringLiteral("login_footer"));
    QVERIFY(card && footer);
    // One landscape and one portrait size. At 700 x 950 the card's centre is at y = int(427.5) =
    // 427 and the footer ends at int(921.5) = 921.
    for (const QSize size : {QSize(1100, 700), QSize(700, 950)}) {
        portal->resize(size);
        settle();
        // Confirms that the resize took effect before any position is derived from the size.
        QCOMPARE(portal->size(), size);
        QCOMPARE(portal->login_screen()->geometry(), portal->rect());
        // mapTo() turns the card's position into portal coordinates, however deeply the card is
        // nested.
        const QRect c(card->mapTo(portal, QPoint()), card->size());
        // Each width is halved separately, which matters for odd sizes: 1100 and 401 give 550 -
        // 200 = 350, while (1100 - 401) / 2 would give 349.
        QCOMPARE(c.left(), size.width() / 2 - c.width() / 2);
        QCOMPARE(c.top(), int(size.height() * 0.45) - c.height() / 2);
        const QRect f(footer->mapTo(portal, QPoint()), footer->size());
        QCOMPARE(f.left(), size.width() / 2 - f.width() / 2);
        // Uses top() + height() because QRect::bottom() is one pixel less.
        QCOMPARE(f.top() + f.height(), int(size.height() * 0.97));
    }
}

// The class is declared in this source file, so its generated moc code has to be included below
// it.
QTEST_MAIN(TestLoginPage)
#include "test_login_page.moc"
