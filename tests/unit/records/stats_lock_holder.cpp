// A second instance that takes the statistics lock and stalls with it: holds
// <statistics file>.lock for the given time, then (when a name is given) commits the file with
// one attempt of that student added, as the other copy of the application would, and lets go.
//
//   stats_lock_holder <statistics file> <milliseconds> [<student> [empty-lock]]
//
// With "empty-lock" the held lock file is emptied and dated a minute back once it is taken: the
// lock of a live process as a power cut can leave one on disk (its details never written).
//
// Prints "locked" once the lock is held and "releasing" just before it lets go; before that it
// also leaves <statistics file>.released, which a test can look for without waiting on the
// pipe (a Windows pipe may pass the line on after the lock is already free). The file is
// replaced as the application replaces it, a busy file (a reader has it open on Windows) tried
// again for a few seconds.
#include "records/replacing_file.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLockFile>
#include <QThread>

#include <nlohmann/json.hpp>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: stats_lock_holder <file> <ms> [<student> [empty-lock]]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(10000)) {
        std::fprintf(stderr, "could not take the lock\n");
        return 3;
    }
    if (argc > 4 && QByteArray(argv[4]) == "empty-lock") {
        QFile file(path + QStringLiteral(".lock"));
        if (!file.resize(0) || !file.open(QIODevice::ReadWrite) ||
            !file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                              QFileDevice::FileModificationTime))
            return 6;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    QThread::msleep(static_cast<unsigned long>(QByteArray(argv[2]).toLong()));
    if (argc > 3 && argv[3][0] != '\0') {
        nlohmann::ordered_json doc = nlohmann::ordered_json::object();
        {
            // Closed before the commit: Windows cannot replace a file that is still open.
            QFile in(path);
            if (in.open(QIODevice::ReadOnly)) {
                const QByteArray bytes = in.readAll();
                doc = nlohmann::ordered_json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
                if (!doc.is_object())
                    doc = nlohmann::ordered_json::object();
            }
        }
        doc["students"][argv[3]]["Ethics"] = {
            {"attempts", 1},
            {"best_score", 10.0},
            {"last_score", 10.0},
            {"history", {{{"timestamp", "2025-03-07T14:05:09"}, {"score", 10.0}}}},
            {"mode", "practice"}};
        const std::string out = doc.dump(2, ' ', true);
        QString reason;
        if (quelvo::replace_file(path, out, 10000, reason) != quelvo::ReplaceOutcome::Replaced) {
            std::fprintf(stderr, "could not write %s: %s\n", qPrintable(path), qPrintable(reason));
            return 4;
        }
    }
    QFile released(path + QStringLiteral(".released"));
    if (!released.open(QIODevice::WriteOnly))
        return 5;
    released.close();
    std::printf("releasing\n");
    std::fflush(stdout);
    lock.unlock();
    return 0;
}
