/*
 * Moves blocking PIN calls to a worker thread and brings their results back to the desk's thread.
 * Each public method wraps the caller's `done` in an `answer` closure that posts a queued call,
 * then gives _run() one job for an open connection and one for a failed one. Just one of the two
 * runs per request. The worker uses copies of the settings, name and PIN, so it does not depend on
 * the caller's strings.
 */
#include "trainer/pin_desk.h"

#include "centre/server_connection.h"

#include <QMetaObject>
#include <QPointer>

namespace quelvo {

PinDesk::PinDesk(CentreSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {
    // With one thread the requests run one after another, in the order they were asked.
    pool_.setMaxThreadCount(1);
}

PinDesk::~PinDesk() {
    // Waiting here, while the QObject part still exists, lets a running job post its answer to a
    // live desk. Requests still queued are waited for too. Answers posted but not yet delivered
    // are dropped with the desk, so their `done` does not run.
    pool_.waitForDone();
}

void PinDesk::_run(std::function<void(QSqlDatabase&)> ask,
                   std::function<void(QString why)> failed) {
    pool_.start([settings = settings_, ask = std::move(ask), failed = std::move(failed)] {
        // The connection is made inside the job because a QSqlDatabase may be used only on the
        // thread that created it.
        ServerConnection server(settings);
        QString why;
        if (server.open(&why))
            ask(server.database());
        else
            failed(why);
    });
}

void PinDesk::status(const QString& name,
                     std::function<void(std::optional<PinStatus>, QString why)> done) {
    QPointer<PinDesk> self(this);
    auto answer = [self, done](std::optional<PinStatus> s, QString why) {
        QMetaObject::invokeMethod(
            self, [s, why, done] { done(s, why); }, Qt::QueuedConnection);
    };
    _run(
        [name, answer](QSqlDatabase& db) {
            QString why;
            const auto s = pin_status(db, name, &why);
            answer(s, one_line(why));
        },
        [answer](QString why) { answer(std::nullopt, why); });
}

// A wrong PIN is still an answer and arrives as a PinCheck. An empty optional means that the
// server could not be asked or failed.
void PinDesk::check(const QString& name, const QString& pin,
                    std::function<void(std::optional<PinCheck>, QString why)> done) {
    QPointer<PinDesk> self(this);
    auto answer = [self, done](std::optional<PinCheck> c, QString why) {
        QMetaObject::invokeMethod(
            self, [c, why, done] { done(c, why); }, Qt::QueuedConnection);
    };
    _run(
        [name, pin, answer](QSqlDatabase& db) {
            QString why;
            const auto c = check_pin(db, name, pin, &why);
            answer(c, one_line(why));
        },
        [answer](QString why) { answer(std::nullopt, why); });
}

// Here false covers a refused PIN as well as a failed connection, so only `why` tells them apart.
void PinDesk::set_first(const QString& name, const QString& pin,
                        std::function<void(bool set, QString why)> done) {
    QPointer<PinDesk> self(this);
    auto answer = [self, done](bool set, QString why) {
        QMetaObject::invokeMethod(
            self, [set, why, done] { done(set, why); }, Qt::QueuedConnection);
    };
    _run(
        [name, pin, answer](QSqlDatabase& db) {
            QString why;
            const bool set = set_first_pin(db, name, pin, &why);
            answer(set, one_line(why));
        },
        [answer](QString why) { answer(false, why); });
}

}  // namespace quelvo
