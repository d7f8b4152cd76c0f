#pragma once

// The one console channel: diagnostics are single lines ("[INFO] ...", "[WARN] ...",
// "[ERROR] ...") handed to a sink, which the application points at standard output and tests
// point at a list they read back.

#include <QString>

#include <functional>

namespace quelvo {

// Receives console lines one at a time, without line break.
using LineSink = std::function<void(const QString&)>;

// Prints each line to standard output as UTF-8 and flushes.
LineSink stdout_sink();

// `sink` behind a lock: lines handed over from several threads (the event thread, the
// database's and the journal's) reach it one at a time, never interleaved. Copies share the
// lock.
LineSink one_line_at_a_time(LineSink sink);

}  // namespace quelvo
