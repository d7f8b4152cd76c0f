#include "linux_tools.h"

#include <QDir>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quelvo::testing {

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

}  // namespace

QString linux_tool(const QString& name) {
    const QString dir = qEnvironmentVariable("QUELVO_LINUX_TOOL_DIR", QStringLiteral("/usr/bin"));
    return dir + QLatin1Char('/') + name;
}

QString linux_tool_path(const QString& path) {
    const UnixFileName to_unix = wine_unix_file_name();
    if (!to_unix)
        return path;
    const std::wstring native = QDir::toNativeSeparators(QDir(path).absolutePath()).toStdWString();
    char* unix_path = to_unix(native.c_str());
    if (!unix_path)
        return path;
    const QString out = QString::fromLocal8Bit(unix_path);
    HeapFree(GetProcessHeap(), 0, unix_path);
    return out;
}

#else

QString linux_tool(const QString& name) {
    return name;
}

QString linux_tool_path(const QString& path) {
    return path;
}

#endif

}  // namespace quelvo::testing
