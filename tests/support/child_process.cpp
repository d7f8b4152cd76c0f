/*
 * Ends a test's child process, through the kernel or by request.
 */
#include "child_process.h"

#include <sys/prctl.h>
#include <csignal>

namespace quelvo::testing {

void end_with_parent(QProcess& process) {
    // Runs in the child between fork and exec; the setting survives the exec.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

void stop_child(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

}  // namespace quelvo::testing
