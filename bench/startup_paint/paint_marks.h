#pragma once

// The marks that the benchmark's programs add to the paint log of paint_stamp (the file named
// by QUELVO_PAINT_LOG): "<monotonic ns> mark <name>" just before an input is sent, and
// "<ns> rss <name> <kB>" for the resident set at a stage. Both go to the same clock as the
// paint stamps, so that the summary can pair them.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>

namespace quelvo::bench::paint {

inline long long now_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

inline void log_line(const QByteArray& line) {
    QFile log(QString::fromLocal8Bit(qgetenv("QUELVO_PAINT_LOG")));
    if (!log.fileName().isEmpty() && log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write(line + '\n');
}

inline void mark(const char* name) {
    log_line(QByteArray::number(now_ns()) + " mark " + name);
}

// VmRSS of this process in kB, from /proc/self/status.
inline long resident_kb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

inline void record_rss(const char* name) {
    log_line(QByteArray::number(now_ns()) + " rss " + name + ' ' +
             QByteArray::number(static_cast<qlonglong>(resident_kb())));
}

// Runs the event loop for `ms` milliseconds.
inline void wait(int ms) {
    QTest::qWait(ms);
}

// Runs the event loop until `ready` holds; throws after `timeout_ms`.
inline void wait_until(const std::function<bool()>& ready, const char* what,
                       int timeout_ms = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!ready()) {
        if (clock.elapsed() > timeout_ms)
            throw std::runtime_error(std::string("timed out waiting for ") + what);
        QTest::qWait(5);
    }
}

}  // namespace quelvo::bench::paint
