#pragma once

// The seams of the portal controller that tests replace: message boxes, console, clock,
// randomness, places and opening files. Every field left empty takes the real thing.

#include "console/line_sink.h"
#include "widgets/message_boxes.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quelvo {

class BankPreload;

struct PortalEnvironment {
    std::shared_ptr<MessageBoxes> boxes;            // null: real boxes on the window in view
    std::function<QDateTime()> clock;               // null: the local clock
    std::optional<std::uint64_t> seed;              // null: seeded from std::random_device
    QString stats_dir;                              // empty: the current working directory
    QString documents_dir;                          // empty: <home>/Documents
    std::function<void(const QString&)> open_file;  // null: the desktop's handler
    LineSink console;                               // null: standard output
    std::function<qint64()> monotonic_ms;           // null: a steady clock (exam time)
    std::shared_ptr<BankPreload> bank;              // null: the portal loads the bank itself
};

}  // namespace quelvo
