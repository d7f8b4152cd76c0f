#include "console/line_sink.h"

#include <QByteArray>

#include <cstdio>

namespace quelvo {

LineSink stdout_sink() {
    return [](const QString& line) {
        const QByteArray bytes = line.toUtf8();
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
}

}  // namespace quelvo
