/*
 * Creates the Qt application, sets its names and returns the exit code of start_app's event loop.
 */
#include "app/startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QUELVO PRO"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quelvo.QuelvoPro"));
    return quelvo::start_app();
}
