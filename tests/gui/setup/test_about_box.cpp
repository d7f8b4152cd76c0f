// The About box of the subject selection, a real message box opened by mouse and by keys
// through the window system: the version, our licence, and every component this platform's
// program ships as licenses/components.tsv lists them.

#include "setup_bank.h"
#include "tests/support/offscreen_screen.h"
#include "tests/support/portal_fixture.h"
#include "tests/support/window_input.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

const std::vector<std::pair<QString, int>> BANK = {
    {QStringLiteral("Public Service Rules"), 5},
    {QStringLiteral("Nursing Profession"), 5},
};

// "• name version – licence" for each row of licenses/components.tsv that this platform's
// program ships, read from the source tree.
QStringList shipped_here() {
#ifdef Q_OS_WIN
    const QString here = QStringLiteral("windows");
#else
    const QString here = QStringLiteral("linux");
#endif
    QFile file(qEnvironmentVariable("QUELVO_SOURCE_DIR") +
               QStringLiteral("/licenses/components.tsv"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    for (const QString& row : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QStringList f = row.split(QLatin1Char('\t'));
        if (row.startsWith(QLatin1Char('#')) || f.size() != 7)
            continue;
        if (f[6].split(QLatin1Char(' ')).contains(here))
            lines << QStringLiteral("\u2022 %1 %2 \u2013 %3").arg(f[1], f[2], f[3]);
    }
    return lines;
}

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Once a message box is open, records it and sends `key` to it through its window.
void answer_box_with(Qt::Key key, SeenBox& seen) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, key, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !box->windowHandle())
            return;
        poll->stop();
        poll->deleteLater();
        seen = {box->windowTitle(), box->text(), box->icon()};
        QTest::keyClick(box->windowHandle(), key);
    });
    poll->start();
    // A box that never opens must not leave the timer behind.
    QTimer::singleShot(5000, poll, [poll] { poll->deleteLater(); });
}

struct Shown {
    PortalFixture fx{{}, false, /*real_boxes=*/true};
    QPushButton* about = nullptr;

    Shown() {
        install_bank(fx.portal(), BANK);
        log_in(fx.portal(), QStringLiteral("Ada"));
        fx.window()->show();
        fx.window()->activateWindow();
        if (QTest::qWaitForWindowActive(fx.window()))
            about = find<QPushButton>(fx.portal(), QStringLiteral("about_button"));
    }
};

}  // namespace

class TestAboutBox : public QObject {
    Q_OBJECT
  private slots:
    void mouse_opens_it_with_version_licence_and_components();
    void keys_reach_it_and_escape_closes_it();
};

void TestAboutBox::mouse_opens_it_with_version_licence_and_components() {
    Shown s;
    QVERIFY(s.about && s.about->isVisible());
    QCOMPARE(s.about->text(), QStringLiteral("About QUELVO PRO"));

    SeenBox seen;
    answer_box_with(Qt::Key_Return, seen);
    click_through_window(s.about);
    QCOMPARE(seen.title, QStringLiteral("About QUELVO PRO"));
    QCOMPARE(seen.icon, QMessageBox::Information);
    QVERIFY(!QApplication::activeModalWidget());

    const QStringList lines = seen.text.split(QLatin1Char('\n'));
    QVERIFY2(QRegularExpression(QStringLiteral("^QUELVO PRO \\d+\\.\\d+\\.\\d+$"))
                 .match(lines.value(0))
                 .hasMatch(),
             qPrintable(lines.value(0)));
    QVERIFY(lines.contains(QStringLiteral("Copyright \u00a9 2026 The QUELVO PRO developers")));
    QVERIFY(seen.text.contains(QStringLiteral("Released under the MIT licence")));
    // Every shipped component, in the list's order, right below its heading; Qt Charts is not
    // one of them.
    const QStringList components = shipped_here();
    QVERIFY(components.size() >= 7);
    const qsizetype heading = lines.indexOf(QStringLiteral("Third-party licences:"));
    QVERIFY(heading > 0);
    QCOMPARE(lines.mid(heading + 1, components.size()), components);
    QCOMPARE(lines.value(heading + 1 + components.size()), QString());
    QVERIFY(!seen.text.contains(QStringLiteral("Charts")));
#ifdef Q_OS_WIN
    QVERIFY2(seen.text.endsWith(QStringLiteral("\\licenses.")), qPrintable(lines.last()));
#else
    QVERIFY2(seen.text.endsWith(QStringLiteral("/share/doc/quelvo-pro.")),
             qPrintable(lines.last()));
#endif

    // The window is not left blocked: the help button beside it still opens its box.
    SeenBox help;
    answer_box_with(Qt::Key_Escape, help);
    click_through_window(find_button(s.fx.portal(), QStringLiteral("?")));
    QCOMPARE(help.title, QStringLiteral("Exam Portal Help"));
}

void TestAboutBox::keys_reach_it_and_escape_closes_it() {
    Shown s;
    QVERIFY(s.about);
    // Tab walks the screen's controls until the About entry has the focus.
    for (int i = 0; i < 40 && QApplication::focusWidget() != s.about; ++i)
        key_through_window(s.about, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(s.about));

    SeenBox seen;
    answer_box_with(Qt::Key_Escape, seen);
    key_through_window(s.about, Qt::Key_Space);
    QCOMPARE(seen.title, QStringLiteral("About QUELVO PRO"));
    QVERIFY(seen.text.contains(QStringLiteral("Third-party licences:\n\u2022 Qt ")));
    QVERIFY(!QApplication::activeModalWidget());
    // Back in the main window (which a window manager activates again once the box is gone),
    // the entry still has the focus and opens the box again.
    s.fx.window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(s.fx.window()));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(s.about));
    SeenBox again;
    answer_box_with(Qt::Key_Return, again);
    key_through_window(s.about, Qt::Key_Space);
    QCOMPARE(again.title, QStringLiteral("About QUELVO PRO"));
}

// A laptop's screen, 1366 × 768, which holds the whole window.
int main(int argc, char** argv) {
    use_offscreen_screen(1366, 768);
    QApplication app(argc, argv);
    TestAboutBox test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_about_box.moc"
