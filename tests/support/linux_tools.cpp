/*
 * Runs a Linux command-line tool and returns what it wrote to standard output. The Linux build
 * starts the tool directly and waits on its process; the Windows build starts a shell through
 * Wine, waits for a status file and reads the output from a temporary folder. Arguments are passed
 * on as given, so callers convert file paths with linux_tool_path first. The tool's exit status is
 * not reported in either build.
 */
#include "linux_tools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quelvo::testing {

namespace {
constexpr int TIMEOUT_MS = 30000;
}

#ifdef _WIN32
namespace {

// Wine's kernel32 turns a Windows path into a Unix one; a real Windows has no such entry.
using UnixFileName = char*(CDECL*)(const wchar_t*);

UnixFileName wine_unix_file_name() {
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    return kernel32 ? reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
                          GetProcAddress(kernel32, "wine_get_unix_file_name")))
                    : nullptr;
}

// A quote inside the argument is escaped: a"b becomes "a\"b".
QString quoted(const QString& argument) {
    return QLatin1Char('"') + QString(argument).replace(QLatin1Char('"'), QLatin1String("\\\"")) +
           QLatin1Char('"');
}

}  // namespace

// Wine starts a Linux program without a handle to wait on (its "process" ends at once), so the
// tool runs inside a shell that writes its output and then, last, its exit status into files;
// the test waits for the status file.
QByteArray run_linux_tool(const QString& name, const QStringList& arguments) {
    const QString program =
        qEnvironmentVariable("QUELVO_LINUX_TOOL_DIR", QStringLiteral("/usr/bin")) +
        QLatin1Char('/') + name;
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("stdout"));
    const QString status = dir.filePath(QStringLiteral("status"));
    // $1 and $2 are the two file paths; after "shift 2", "$@" is the program with its arguments.
    // The status is written under another name and then renamed, so the awaited file appears only
    // when it is complete.
    QStringList shell = {QStringLiteral("/bin/sh"),
                         QStringLiteral("-c"),
                         QStringLiteral("out=$1; st=$2; shift 2; \"$@\" >\"$out\"; "
                                        "echo $? >\"$st.part\"; mv \"$st.part\" \"$st\""),
                         QStringLiteral("sh"),
                         linux_tool_path(output),
                         linux_tool_path(status),
                         program};
    shell += arguments;
    QString command;
    for (const QString& argument : shell)
        command += (command.isEmpty() ? QString() : QStringLiteral(" ")) + quoted(argument);
    // CreateProcessW may write into its command line, so it needs a modifiable buffer.
    std::wstring line = command.toStdWString();
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return {};
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // The status file is looked for every 20 ms, for at most 1500 sleeps.
    for (int waited = 0; !QFile::exists(status); waited += 20) {
        if (waited >= TIMEOUT_MS)
            return {};
        Sleep(20);
    }
    QFile file(output);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString linux_tool_path(const QString& path) {
    const UnixFileName to_unix = wine_unix_file_name();
    if (!to_unix)
        return path;
    const std::wstring native = QDir::toNativeSeparators(QDir(path).absolutePath()).toStdWString();
    char* unix_path = to_unix(native.c_str());
    if (!unix_path)
        return path;
    const QString out = QString::fromUtf8(unix_path);
    // The converted name is copied into a QString before its heap block is released.
    HeapFree(GetProcessHeap(), 0, unix_path);
    return out;
}

#else

QByteArray run_linux_tool(const QString& name, const QStringList& arguments) {
    QProcess process;
    process.start(name, arguments);
    // Also false when the tool could not start; on return, the QProcess destructor kills one that
    // is still running.
    if (!process.waitForFinished(TIMEOUT_MS))
        return {};
    return process.readAllStandardOutput();
}

QString linux_tool_path(const QString& path) {
    return path;
}

#endif

}  // namespace quelvo::testing
