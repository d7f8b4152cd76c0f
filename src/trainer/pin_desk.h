#pragma once

// The login's PIN questions to the centre server, asked off the event thread: each request
// runs on the desk's own worker thread with a connection of its own (the digest takes a good
// part of a second, the server a round trip), and its answer comes back as a queued call on
// the thread that owns the desk. Deleting the desk waits for a request under way.

#include "centre/centre_settings.h"
#include "trainer/pin_login.h"

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <optional>

namespace quelvo {

class PinDesk : public QObject {
    Q_OBJECT
  public:
    explicit PinDesk(CentreSettings settings, QObject* parent = nullptr);
    ~PinDesk() override;

    // `done` runs on the desk's thread; `why` is set when the server could not answer.
    void status(const QString& name,
                std::function<void(std::optional<PinStatus>, QString why)> done);
    void check(const QString& name, const QString& pin,
               std::function<void(std::optional<PinCheck>, QString why)> done);
    void set_first(const QString& name, const QString& pin,
                   std::function<void(bool set, QString why)> done);

  private:
    // Runs `ask` with an open connection on the worker; `failed` when none could be opened.
    void _run(std::function<void(QSqlDatabase&)> ask, std::function<void(QString why)> failed);

    CentreSettings settings_;
    QThreadPool pool_;
};

}  // namespace quelvo
