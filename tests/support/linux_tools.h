#pragma once

// The tests read written PDFs back with Poppler's command-line tools, which are Linux
// programs. A Windows build of the tests runs under Wine, which starts a Linux program given
// by its Unix path; the files it is to read then go over as Unix paths too.

#include <QString>

namespace quelvo::testing {

// The program to start for the Linux tool `name`: the name itself on Linux (found on PATH);
// under Wine, its Unix path in QUELVO_LINUX_TOOL_DIR (default /usr/bin).
QString linux_tool(const QString& name);

// `path` as the Linux tools see it: unchanged on Linux, the Unix path under Wine.
QString linux_tool_path(const QString& path);

}  // namespace quelvo::testing
