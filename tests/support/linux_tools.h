#pragma once

// The tests read written PDFs back with Poppler's command-line tools, which are Linux
// programs. A Windows build of the tests runs under Wine, which can start a Linux program
// given by its Unix path; the files it is to read then go over as Unix paths too.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quelvo::testing {

// Runs the Linux tool `name` with `arguments` and returns its standard output (empty when it
// could not run or took longer than 30 s). On Linux the tool is found on PATH; under Wine it is
// started from QUELVO_LINUX_TOOL_DIR (default /usr/bin).
QByteArray run_linux_tool(const QString& name, const QStringList& arguments);

// `path` as the Linux tools see it: unchanged on Linux, the Unix path under Wine.
QString linux_tool_path(const QString& path);

}  // namespace quelvo::testing
