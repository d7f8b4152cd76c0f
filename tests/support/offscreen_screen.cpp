#include "offscreen_screen.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

namespace quelvo::testing {

void use_offscreen_screen(int width, int height) {
    // One file per process: tests that run side by side write their own.
    const QString name = QStringLiteral("quelvo_screen_%1x%2_%3.json")
                             .arg(width)
                             .arg(height)
                             .arg(QCoreApplication::applicationPid());
#ifdef Q_OS_WIN
    // Qt cuts the platform's arguments at every colon, a drive letter's too: the file goes in
    // the current folder and is named without one.
    const QString path = name;
#else
    const QString path = QDir::tempPath() + u'/' + name;
#endif
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QStringLiteral("{\"screens\":[{\"name\":\"s\",\"x\":0,\"y\":0,\"width\":%1,"
                                  "\"height\":%2,\"logicalDpi\":96,\"dpr\":1}]}")
                       .arg(width)
                       .arg(height)
                       .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).toLocal8Bit());
}

}  // namespace quelvo::testing
