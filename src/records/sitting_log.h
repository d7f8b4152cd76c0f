#pragma once

// The sitting log: every exam in progress, and every submission until all stores have it, is
// one small file of its own in the folder "quelvo_sittings" beside the statistics file, so
// that a sitting survives a crash or a power cut whatever holds the progress database.
//
// A file is a sequence of lines "<check> <json>", each line complete in itself: the first holds
// the whole sitting (questions, answers, flags, clock); then one line per change (the answers
// that changed, the flags when they changed, the question shown, the time left), so a 100-question
// sitting writes a few dozen bytes per answer; then, once the sitting is submitted, the write-ahead
// record of the scored attempt; then one line for each store that has taken it. <check> is the
// first eight hex digits of the line's MD5: a line cut by a crash, or damaged, is left out when the
// file is read.
//
// The file of a sitting whose attempt every store holds is renamed to "<token>.done" and kept
// for a while, so that records a damaged database lost can be written again.

#include "records/exam_journal.h"
#include "records/submitted_attempt.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quelvo {

// The stores a submission is written to.
enum class AttemptStore { Statistics, Records };

// What a sitting file holds.
struct SittingFile {
    QString path;
    JournalEntry entry;  // the sitting with its newest answers, question and clock
    std::optional<SubmittedAttempt> submitted;
    bool statistics_applied = false;
    bool records_applied = false;
    bool done = false;      // the "<token>.done" file of a completed submission
    int damaged_lines = 0;  // lines left out because their check failed
};

class SittingLog {
  public:
    static inline const QString FOLDER_NAME = QStringLiteral("quelvo_sittings");
    // The largest sitting file read back: far more than any sitting of the app writes.
    static constexpr qint64 MAX_FILE_BYTES = 32LL * 1024 * 1024;

    // The sittings folder inside `stats_dir`.
    static QString folder_in(const QString& stats_dir);
    // The file of the sitting `token` while it is in progress.
    static QString path_for(const QString& folder, qint64 token);

    // Makes the sitting's file with its first line, on disk (power-cut safe) before it
    // returns. Nothing, with the reason, when the file cannot be made.
    static std::unique_ptr<SittingLog> create(const QString& folder, const JournalEntry& entry,
                                              QString* why);
    // Appends to an existing sitting file (a resumed sitting).
    static std::unique_ptr<SittingLog> reopen(const SittingFile& file, QString* why);

    const QString& path() const { return path_; }
    qint64 token() const { return token_; }

    // One line of progress: the answers that differ from what the file holds, the question
    // shown and the time left. `durable`: on disk before it returns, not only with the
    // operating system. A failed write leaves the file as it was, and the next line carries
    // every change not yet written.
    bool append_progress(const JournalProgress& progress, bool durable, QString* why);
    // The write-ahead record, on disk before it returns.
    bool append_submitted(const SubmittedAttempt& attempt, QString* why);
    // That one store holds the attempt.
    bool append_applied(AttemptStore store, QString* why);
    // Renames the file to "<token>.done".
    bool retire(QString* why);
    // Deletes the file (a discarded sitting).
    bool remove(QString* why);

  private:
    SittingLog(QString path, qint64 token, std::vector<QString> answers, std::vector<int> flagged);
    bool append_line(const QByteArray& json, bool durable, QString* why);

    std::mutex mutex_;
    QString path_;
    qint64 token_ = 0;
    std::vector<QString> written_answers_;  // the answers as the file holds them
    std::vector<int> written_flags_;        // the flags as the file holds them
    bool submitted_ = false;
};

// Every sitting file in the folder ("*.sitting", and with `with_done` the "*.done" ones), newest
// first. A file that cannot be read as a sitting is renamed to "*.damaged" with one [WARN] line;
// a file with damaged lines gives one [WARN] line and is read without them.
std::vector<SittingFile> read_sittings(const QString& folder, const LineSink& sink,
                                       bool with_done = false);

// A sitting as one JSON object (as the first line of its file holds it), and back: what the
// centre server keeps of a sitting. Nothing, with the reason, when it is not a sitting.
QByteArray sitting_to_json(const JournalEntry& entry);
std::optional<JournalEntry> sitting_from_json(const QByteArray& json, QString* problem);

// One sitting file; nothing (with the reason) when it is not a sitting.
std::optional<SittingFile> read_sitting_file(const QString& path, QString* problem);

}  // namespace quelvo
