#pragma once

#include "x_session.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

namespace quelvo::testing {

// A real screen reader for one test process: a private X desktop (Xvfb + openbox), a private
// D-Bus session with the accessibility bus on it, and Orca writing its debug log, speaking
// through speech-dispatcher and eSpeak NG into a null sound device. Start it before the
// application object exists: it points the process at the desktop and the session bus and
// turns Qt's accessibility bridge on.
//
// Its debug log is kept (its place printed) when something awaited was not said, or with
// QUELVO_KEEP_ORCA_LOG set. Everything it starts ends with it, also what the services start by
// themselves (the accessibility bus, its registry, speech-dispatcher): the test process adopts its
// orphaned descendants and stops them at the end.
class OrcaSession {
  public:
    OrcaSession(int width, int height);
    ~OrcaSession();
    OrcaSession(const OrcaSession&) = delete;
    OrcaSession& operator=(const OrcaSession&) = delete;

    // Empty when Orca runs and speaks, else which part could not start.
    QString failure() const { return failure_; }

    // Presses `key` (an X key name: "Tab", "Return", "n") on the desktop's keyboard, as a
    // student does: through the X server, which hands it to the focused window and to Orca.
    // False when the key could not be sent.
    bool press(const QString& key);

    // Where the next wait_for_speech starts reading: what Orca says from now on.
    void mark();

    // Runs the event loop (the application must answer Orca's questions meanwhile) until one
    // of Orca's spoken lines after the mark contains every one of `parts` (in any case), at
    // most `timeout_ms`. On success the mark moves past that line and the line is returned; on
    // failure nothing is, and `spoken()` tells what was said instead.
    std::optional<QString> wait_for_speech(const QStringList& parts, int timeout_ms = 15000);

    // The lines Orca spoke after the mark, one per line, for failure messages.
    QString spoken() const;

  private:
    bool start_bus();
    bool start_orca();
    struct Spoken {
        QString text;
        qint64 end = 0;  // where the log line ends
    };
    // Orca's spoken lines in its log from `offset` on.
    std::vector<Spoken> lines_after(qint64 offset) const;

    QTemporaryDir dir_;
    std::unique_ptr<XSession> desktop_;
    QProcess bus_;
    QProcess orca_;
    QString log_;
    qint64 mark_ = 0;
    QString failure_;
    bool kept_ = false;  // the log outlives the session: something was not said
};

}  // namespace quelvo::testing
