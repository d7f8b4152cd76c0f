#pragma once

#include <QProcess>

namespace quelvo::testing {

// Makes `process` end with the test process, even when that one crashes (Linux: the kernel sends
// it SIGKILL when its parent dies). Call before starting it.
void end_with_parent(QProcess& process);

// Asks `process` to end, and kills it when it has not ended within three seconds.
void stop_child(QProcess& process);

}  // namespace quelvo::testing
