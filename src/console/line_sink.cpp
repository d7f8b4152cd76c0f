/*
 * Builds console sinks as lambdas: one writes a line and its break to stdout, the other guards any
 * given sink with a mutex.
 */
#include "console/line_sink.h"

#include <QByteArray>

#include <cstdio>
#include <memory>
#include <mutex>

namespace quelvo {

LineSink stdout_sink() {
    return [](const QString& line) {
        const QByteArray bytes = line.toUtf8();
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
}

LineSink one_line_at_a_time(LineSink sink) {
    // std::function needs a callable it can copy and a mutex cannot be copied, hence the shared
    // pointer.
    return [sink = std::move(sink), mutex = std::make_shared<std::mutex>()](const QString& line) {
        std::lock_guard lock(*mutex);
        sink(line);
    };
}

}  // namespace quelvo
