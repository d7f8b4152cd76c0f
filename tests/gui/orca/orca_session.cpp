#include "orca_session.h"

#include "child_process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdio>

namespace quelvo::testing {

namespace {

constexpr int START_TIMEOUT_MS = 30000;

// The process ids whose parent is this process.
QList<pid_t> own_children() {
    QList<pid_t> children;
    const QString self = QString::number(::getpid());
    const auto entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile status(QStringLiteral("/proc/%1/status").arg(entry));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("PPid:") && line.mid(5).trimmed() == self.toLatin1())
                children << pid;
        }
    }
    return children;
}

// Stops the children that the services left behind (adopted by this process), each by its
// id: asked to end, then killed, and reaped.
void stop_adopted_children() {
    QList<pid_t> left = own_children();
    for (pid_t pid : left)
        ::kill(pid, SIGTERM);
    const QDeadlineTimer deadline(3000);
    while (!left.isEmpty() && !deadline.hasExpired()) {
        for (auto it = left.begin(); it != left.end();) {
            if (::waitpid(*it, nullptr, WNOHANG) == *it)
                it = left.erase(it);
            else
                ++it;
        }
        QThread::msleep(20);
    }
    for (pid_t pid : left) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

bool write_file(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

}  // namespace

OrcaSession::OrcaSession(int width, int height) {
    // Services that go into the background (speech-dispatcher, the accessibility bus) are
    // adopted by this process when their parent ends, so that none outlives the test.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    for (const char* tool :
         {"Xvfb", "openbox", "dbus-daemon", "orca", "speech-dispatcher", "xdotool"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            failure_ = QStringLiteral("%1 is not installed").arg(QLatin1String(tool));
            return;
        }
    }
    if (!dir_.isValid()) {
        failure_ = QStringLiteral("no temporary folder");
        return;
    }
    // A home of its own: Orca's settings, the sound and speech configuration, the sockets.
    const QString home = dir_.filePath(QStringLiteral("home"));
    const QString runtime = dir_.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/.cache")).toLocal8Bit());
    write_file(home + QStringLiteral("/.asoundrc"), "pcm.!default { type null }\n");
    write_file(home + QStringLiteral("/.config/speech-dispatcher/speechd.conf"),
               "AudioOutputMethod \"alsa\"\n"
               "AudioALSADevice \"null\"\n"
               "AddModule \"espeak-ng\" \"sd_espeak-ng\" "
               "\"/etc/speech-dispatcher/modules/espeak-ng.conf\"\n"
               "DefaultModule espeak-ng\n");
    desktop_ = std::make_unique<XSession>(width, height);
    if (!desktop_->failure().isEmpty()) {
        failure_ = desktop_->failure();
        return;
    }
    if (!start_bus() || !start_orca())
        return;
    // Qt's accessibility bridge, on from the start (Orca also tells the bus a reader runs).
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
}

OrcaSession::~OrcaSession() {
    if (kept_ || qEnvironmentVariableIsSet("QUELVO_KEEP_ORCA_LOG")) {
        dir_.setAutoRemove(false);
        std::printf("[INFO] Orca's debug log is kept: %s\n", qPrintable(log_));
    }
    stop_child(orca_);
    stop_child(bus_);
    desktop_.reset();
    stop_adopted_children();
}

bool OrcaSession::start_bus() {
    end_with_parent(bus_);
    bus_.setStandardErrorFile(QProcess::nullDevice());
    bus_.start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--print-address=1")});
    QByteArray address;
    const QDeadlineTimer deadline(START_TIMEOUT_MS);
    while (!address.contains('\n') && !deadline.hasExpired() &&
           bus_.state() != QProcess::NotRunning) {
        bus_.waitForReadyRead(200);
        address += bus_.readAllStandardOutput();
    }
    address = address.trimmed();
    if (address.isEmpty()) {
        failure_ = QStringLiteral("dbus-daemon gave no session bus address");
        return false;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    return true;
}

namespace {

// Orca's own interpreter (from the first line of its script): Orca, and the packages it needs,
// are Debian's, which another python3 found first on the PATH may not see.
QString orca_interpreter(const QString& orca) {
    QFile script(orca);
    if (!script.open(QIODevice::ReadOnly))
        return {};
    const QByteArray first = script.readLine().trimmed();
    if (!first.startsWith("#!"))
        return {};
    const QList<QByteArray> words = first.mid(2).trimmed().split(' ');
    // "#!/usr/bin/env python3" names the interpreter in its second word.
    const QString named =
        QString::fromLocal8Bit(words.size() > 1 && words[0].endsWith("env") ? words[1] : words[0]);
    return QFile::exists(named) ? named : QStandardPaths::findExecutable(named);
}

// Runs Orca's script with its debug log written line by line (Orca opens it block-buffered,
// so what it said would reach the file only kilobytes later). Orca is not started with
// --replace, which would end every other Orca of this user.
const char* const ORCA_LAUNCHER = R"(
import builtins, runpy, sys
log, orca = sys.argv[1], sys.argv[2]
plain_open = builtins.open
def open_log_by_lines(file, mode='r', *args, **kwargs):
    if file == log and 'w' in mode:
        return plain_open(file, mode, buffering=1)
    return plain_open(file, mode, *args, **kwargs)
builtins.open = open_log_by_lines
sys.argv = [orca, '--disable=braille', '--debug-file=' + log]
runpy.run_path(orca, run_name='__main__')
)";

}  // namespace

bool OrcaSession::start_orca() {
    log_ = dir_.filePath(QStringLiteral("orca.log"));
    const QString orca = QStandardPaths::findExecutable(QStringLiteral("orca"));
    const QString python = orca_interpreter(orca);
    if (python.isEmpty()) {
        failure_ = QStringLiteral("no interpreter for %1").arg(orca);
        return false;
    }
    end_with_parent(orca_);
    orca_.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    orca_.setStandardOutputFile(dir_.filePath(QStringLiteral("orca.out")));
    orca_.setStandardErrorFile(dir_.filePath(QStringLiteral("orca.err")));
    orca_.start(python, {QStringLiteral("-c"), QString::fromLatin1(ORCA_LAUNCHER), log_, orca});
    if (!orca_.waitForStarted(START_TIMEOUT_MS)) {
        failure_ = QStringLiteral("orca did not start");
        return false;
    }
    // Orca speaks its first words once it listens to the accessibility bus.
    if (!wait_for_speech({QStringLiteral("Screen reader on")}, START_TIMEOUT_MS)) {
        failure_ = QStringLiteral("Orca did not start speaking within %1 s (see %2)")
                       .arg(START_TIMEOUT_MS / 1000)
                       .arg(log_);
        dir_.setAutoRemove(false);
        return false;
    }
    return true;
}

std::vector<OrcaSession::Spoken> OrcaSession::lines_after(qint64 offset) const {
    std::vector<Spoken> lines;
    QFile file(log_);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return lines;
    // An entry "hh:mm:ss.us - SPEECH OUTPUT: '<text>'{...}" whose text may run over several
    // lines, each further one indented; it is complete once its closing "'{...}" is written.
    static const QRegularExpression start(QStringLiteral("^[0-9:.]+ - SPEECH OUTPUT: '"));
    static const QRegularExpression complete(QStringLiteral("^(.*)'\\s*\\{[^{}]*\\}\\s*$"),
                                             QRegularExpression::DotMatchesEverythingOption);
    const QByteArray text = file.readAll();
    qint64 at = offset;
    qsizetype from = 0;
    std::optional<QString> entry;
    for (qsizetype end = text.indexOf('\n'); end >= 0; end = text.indexOf('\n', from)) {
        const QString line = QString::fromUtf8(text.mid(from, end - from));
        at += end + 1 - from;
        from = end + 1;
        const QRegularExpressionMatch opened = start.match(line);
        if (opened.hasMatch())
            entry = line.mid(opened.capturedLength());
        else if (entry && line.startsWith(QLatin1Char(' ')))
            *entry += QLatin1Char('\n') + line.trimmed();
        else
            entry.reset();
        if (!entry)
            continue;
        const QRegularExpressionMatch closed = complete.match(*entry);
        if (closed.hasMatch()) {
            lines.push_back({closed.captured(1), at});
            entry.reset();
        }
    }
    return lines;
}

bool OrcaSession::press(const QString& key) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
    return xdotool.waitForFinished(5000) && xdotool.exitStatus() == QProcess::NormalExit &&
           xdotool.exitCode() == 0;
}

void OrcaSession::mark() {
    QFile file(log_);
    mark_ = file.open(QIODevice::ReadOnly) ? file.size() : 0;
}

std::optional<QString> OrcaSession::wait_for_speech(const QStringList& parts, int timeout_ms) {
    const QDeadlineTimer deadline(timeout_ms);
    do {
        for (const Spoken& line : lines_after(mark_)) {
            const bool all = std::all_of(parts.begin(), parts.end(), [&](const QString& part) {
                return line.text.contains(part, Qt::CaseInsensitive);
            });
            if (all) {
                mark_ = line.end;
                return line.text;
            }
        }
        // The application answers Orca's questions from its event loop, at once: a loop that
        // sleeps between its rounds (as QTest::qWait does) makes every question wait.
        if (QCoreApplication::instance()) {
            QEventLoop loop;
            QTimer::singleShot(50, &loop, &QEventLoop::quit);
            loop.exec();
        } else {
            QThread::msleep(50);
        }
    } while (!deadline.hasExpired());
    kept_ = true;  // for a look at what went wrong
    return std::nullopt;
}

QString OrcaSession::spoken() const {
    QStringList texts;
    for (const Spoken& line : lines_after(mark_))
        texts << line.text;
    return texts.join(QLatin1Char('\n'));
}

}  // namespace quelvo::testing
