// paint_floor: the floor of the paint benchmark. The least a Qt Widgets program of the same Qt
// does for the same steps: one full-screen window with a label (the "splash"), and a click that
// replaces the page with another label (a "screen change").

#include "paint_marks.h"
#include "tests/support/window_input.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

using namespace quelvo::bench::paint;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("floor"));
    auto* layout = new QVBoxLayout(&window);
    QPointer<QLabel> page = new QLabel(QStringLiteral("QUELVO PRO"), &window);
    layout->addWidget(page, 1);
    auto* next = new QPushButton(QStringLiteral("Next"), &window);
    layout->addWidget(next);
    int pages = 0;
    QObject::connect(next, &QPushButton::clicked, &window, [&] {
        page->deleteLater();
        page = new QLabel(QStringLiteral("Page %1").arg(++pages), &window);
        layout->insertWidget(0, page, 1);
    });
    window.showFullScreen();
    try {
        wait_until([&] { return window.isVisible(); }, "the window");
        wait(1500);
        record_rss("floor");
        for (const char* change : {"change", "change_again"}) {
            mark(change);
            quelvo::testing::click_through_window(next);
            wait(800);
        }
    } catch (const std::exception& error) {
        std::printf("[ERROR] %s\n", error.what());
        return 1;
    }
    mark("end");
    return 0;
}
