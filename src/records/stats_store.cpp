#include "records/stats_store.h"

#include "records/analytics_json.h"
#include "records/lock_place.h"
#include "records/regular_file.h"
#include "records/replacing_file.h"
#include "records/set_aside.h"
#include "records/stats_parse.h"
#include "records/timestamp.h"

#include <QCoreApplication>
#include <QTimer>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace quelvo {

using nlohmann::ordered_json;

namespace {

// How long a recording waits, on the event thread, for another instance that holds the lock
// before it leaves the attempt to the background retry.
constexpr int LOCK_WAIT_AT_RECORDING_MS = 500;
// How often the background retry tries the lock.
constexpr int LOCK_RETRY_INTERVAL_MS = 250;
// How long the lock may stay taken before the wait is reported.
constexpr qint64 LOCK_WARN_AFTER_MS = 5000;
// On Windows a file that another program holds open (a reader, an antivirus scanner) cannot be
// replaced. A recording tries again for this long before it leaves the write to the background
// retry; the application's end tries for longer.
constexpr int BUSY_RETRY_AT_RECORDING_MS = 200;
constexpr int BUSY_RETRY_AT_EXIT_MS = 10000;
// How long the background retry goes on while the file stays busy before the write is given up
// as failed (and left to the next recording): a file that can never be replaced is not busy.
constexpr qint64 BUSY_GIVE_UP_MS = 30000;
// A lock file older than this counts as left behind even when a process with its number runs
// (a lock taken on another computer cannot be checked otherwise). Our own writers hold the lock
// for the few milliseconds of one write.
constexpr int STALE_LOCK_MS = 10 * 60 * 1000;

// Our own documents nest eight levels deep; anything far deeper is not a statistics file, and
// copying or writing it would recurse that deep.
constexpr int MAX_NESTING_DEPTH = 256;

const ordered_json& empty_object() {
    static const ordered_json empty = ordered_json::object();
    return empty;
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

// The file's bytes, or why there are none. Only a regular file of at most the size limit is read.
RegularFileRead read_stats_file(const QString& path) {
    return read_regular_file(path, StatsStore::MAX_FILE_BYTES);
}

// Whether the file holds exactly `bytes`, compared piece by piece without reading it whole.
bool file_matches(const QString& path, const std::string& bytes) {
    QFile file;
    QString reason;
    if (open_regular_file(path, file, reason) != OpenOutcome::Opened ||
        file.size() != static_cast<qint64>(bytes.size()))
        return false;
    char chunk[1 << 16];
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        const qint64 got = file.read(chunk, sizeof chunk);
        if (got <= 0 || offset + static_cast<std::size_t>(got) > bytes.size() ||
            std::memcmp(chunk, bytes.data() + offset, static_cast<std::size_t>(got)) != 0)
            return false;
        offset += static_cast<std::size_t>(got);
    }
    return file.read(chunk, 1) == 0;
}

QString megabytes(qint64 bytes) {
    return QString::number(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 1) +
           QStringLiteral(" MB");
}

QString size_limit() {
    return QString::number(StatsStore::MAX_FILE_BYTES / (1024 * 1024)) + QStringLiteral(" MB");
}

void ensure_students(ordered_json& document) {
    if (!document.is_object())
        document = ordered_json::object();
    auto it = document.find("students");
    if (it == document.end() || !it->is_object())
        document["students"] = ordered_json::object();
}

// The member under `key`, inserted as null when missing. An ordered object copies its members
// when it grows (their keys are const, so they cannot be moved), and a member may hold a
// history of thousands of records: room is made by moving the values into a larger object.
ordered_json& member(ordered_json& object, const std::string& key) {
    auto& members = object.get_ref<ordered_json::object_t&>();
    for (auto& [name, value] : members) {
        if (name == key)
            return value;
    }
    if (members.size() == members.capacity()) {
        ordered_json::object_t larger;
        larger.reserve(std::max<std::size_t>(8, 2 * members.capacity()));
        for (auto& [name, value] : members)
            larger.emplace_back(name, std::move(value));
        members.swap(larger);
    }
    members.emplace_back(key, nullptr);
    return members.back().second;
}

std::optional<double> stored_score(const ordered_json& entry, const char* member) {
    const auto it = entry.find(member);
    if (it == entry.end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

}  // namespace

StatsStore::StatsStore(QString path, Clock clock, LineSink sink)
    : path_(std::move(path)),
      clock_(std::move(clock)),
      sink_(std::move(sink)),
      doc_(ordered_json::object()) {
    const RegularFileRead file = read_stats_file(path_);
    if (file.status == RegularFileRead::Status::Read) {
        if (auto parsed = parse(file.bytes)) {
            doc_ = std::move(*parsed);
            last_disk_bytes_ = file.bytes.toStdString();
        }
    } else if (file.status == RegularFileRead::Status::TooLarge) {
        report_too_large(file.size);
    }
    // An unreadable file stays where it is until the first write, which sets it aside.
    ensure_students(doc_);
    remove_stale_temporaries();
    // The writer learns the text of the document now, so that a recording writes only what
    // changed.
    writer_.write(doc_, out_);
}

void StatsStore::remove_stale_temporaries() {
    // Only under the lock: every writer makes and renames its temporary file while it holds
    // the lock, so one found then was left by a writer that died.
    QLockFile lock(path_ + QStringLiteral(".lock"));
    if (take_lock(lock, 0) != LockOutcome::Taken)
        return;
    const QFileInfo info(path_);
    const QDir folder = info.absoluteDir();
    const QStringList names = folder.entryList({info.fileName() + QStringLiteral(".??????")},
                                               QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (is_replacing_temporary(name, info.fileName()))
            QFile::remove(folder.filePath(name));
    }
}

StatsStore::~StatsStore() {
    write_pending_before_exit();
}

QString StatsStore::student_key(const QString& student_name) {
    return student_name.isEmpty() ? QStringLiteral("Anonymous") : student_name;
}

const ordered_json& StatsStore::student_node(const QString& student_name) {
    ensure_students(doc_);
    ordered_json& students = doc_["students"];
    const std::string key = utf8(student_key(student_name));
    auto it = students.find(key);
    if (it == students.end())
        return member(students, key) = ordered_json::object();
    return it->is_object() ? *it : empty_object();
}

AttemptFigures StatsStore::attempt_info(const QString& student_name, const QString& exam_key) {
    const ordered_json& node = student_node(student_name);
    const auto it = node.find(utf8(exam_key));
    const ordered_json& entry = it != node.end() && it->is_object() ? *it : empty_object();
    return {attempt_count(entry), stored_score(entry, "best_score"),
            stored_score(entry, "last_score")};
}

StatsStore::PendingAttempt StatsStore::pending_of(const QString& student_name,
                                                  const ExamAttempt& attempt, const QDateTime& at) {
    PendingAttempt pending;
    pending.student = utf8(student_key(student_name));
    pending.exam_key = utf8(attempt.exam_key);
    pending.score = attempt.figures.score;
    pending.mode = utf8(attempt.mode);
    if (attempt.analytics)
        pending.analytics = analytics_to_json(*attempt.analytics);

    ordered_json& record = pending.record = ordered_json::object();
    record["timestamp"] = utf8(timestamp_text(at));
    record["score"] = attempt.figures.score;
    record["total"] = attempt.figures.total;
    record["attempted"] = attempt.figures.attempted;
    record["correct"] = attempt.figures.correct;
    record["wrong"] = attempt.figures.wrong;
    record["mode"] = pending.mode;
    if (pending.analytics)
        record["analytics"] = *pending.analytics;
    return pending;
}

int StatsStore::record_exam_result(const QString& student_name, const ExamAttempt& attempt) {
    PendingAttempt pending = pending_of(student_name, attempt, clock_());
    return write_through(&pending, LOCK_WAIT_AT_RECORDING_MS, BUSY_RETRY_AT_RECORDING_MS);
}

namespace {

bool same_number(const ordered_json& record, const char* member, double value) {
    const auto it = record.find(member);
    return it != record.end() && it->is_number() && it->get<double>() == value;
}

bool same_text(const ordered_json& record, const char* member, const std::string& value) {
    const auto it = record.find(member);
    return it != record.end() && it->is_string() && it->get_ref<const std::string&>() == value;
}

bool record_of(const ordered_json& record, const SubmittedAttempt& attempt) {
    return record.is_object() &&
           same_text(record, "timestamp", utf8(timestamp_text(attempt.taken_at))) &&
           same_number(record, "score", attempt.figures.score) &&
           same_number(record, "total", attempt.figures.total) &&
           same_number(record, "attempted", attempt.figures.attempted) &&
           same_number(record, "correct", attempt.figures.correct) &&
           same_number(record, "wrong", attempt.figures.wrong) &&
           same_text(record, "mode", utf8(attempt.mode));
}

}  // namespace

bool StatsStore::holds_attempt(const SubmittedAttempt& attempt, bool on_disk) const {
    const std::string student = utf8(student_key(attempt.student));
    const std::string exam = utf8(attempt.exam_key);
    if (on_disk) {
        for (const PendingAttempt& pending : pending_) {
            if (pending.student == student && pending.exam_key == exam &&
                record_of(pending.record, attempt))
                return false;
        }
    }
    const auto students = doc_.find("students");
    if (students == doc_.end() || !students->is_object())
        return false;
    const auto node = students->find(student);
    if (node == students->end() || !node->is_object())
        return false;
    const auto entry = node->find(exam);
    if (entry == node->end() || !entry->is_object())
        return false;
    const auto history = entry->find("history");
    if (history == entry->end() || !history->is_array())
        return false;
    // The newest records first: a submission being completed is near the end.
    for (auto it = history->rbegin(); it != history->rend(); ++it) {
        if (record_of(*it, attempt))
            return true;
    }
    return false;
}

int StatsStore::record_submitted(const SubmittedAttempt& attempt, bool unless_held) {
    if (unless_held && holds_attempt(attempt, false)) {
        if (!pending_.empty())
            write_through(nullptr, 0, BUSY_RETRY_AT_RECORDING_MS);
        return attempt_info(attempt.student, attempt.exam_key).attempts;
    }
    const ExamAttempt figures{attempt.exam_key, attempt.figures, attempt.mode, std::nullopt};
    PendingAttempt pending = pending_of(attempt.student, figures, attempt.taken_at);
    if (attempt.analytics) {
        pending.analytics = *attempt.analytics;
        pending.record["analytics"] = *attempt.analytics;
    }
    return write_through(&pending, 0, BUSY_RETRY_AT_RECORDING_MS);
}

bool StatsStore::save() {
    write_through(nullptr, LOCK_WAIT_AT_RECORDING_MS, BUSY_RETRY_AT_RECORDING_MS);
    return pending_.empty();
}

std::string StatsStore::serialize(const ordered_json& document) {
    return document.dump(2, ' ', true, ordered_json::error_handler_t::replace);
}

StatsStore::LockOutcome StatsStore::take_lock(QLockFile& lock, int wait_ms) {
    if (wait_ms < 0) {
        // As long as it takes, in short tries: the place is looked at again between them, so
        // that an empty lock a killed writer left is cleared once its grace is over.
        for (;;) {
            const LockOutcome outcome = take_lock(lock, LOCK_RETRY_INTERVAL_MS);
            if (outcome != LockOutcome::HeldElsewhere)
                return outcome;
        }
    }
    // What stands at the lock's place is looked at first: QLockFile would wait forever on a
    // pipe or a folder there, and for its stale age on an empty file that a power cut left.
    const LockPlaceCheck place = check_lock_place(lock.fileName());
    if (place.place == LockPlace::NotRegular) {
        if (!lock_place_reported_) {
            lock_place_reported_ = true;
            sink_(QStringLiteral("[ERROR] Lock file %1 cannot be used: %2; statistics are "
                                 "written without it until it is removed")
                      .arg(lock.fileName(), place.reason));
        }
        return LockOutcome::Unavailable;
    }
    lock.setStaleLockTime(STALE_LOCK_MS);
    if (lock.tryLock(wait_ms))
        return LockOutcome::Taken;
    // Only a lock that another live instance holds stops the write. A lock that cannot be made
    // at all (a read-only folder, a full disk) guards nothing: the write goes ahead and reports
    // its own failure.
    return lock.error() == QLockFile::LockFailedError ? LockOutcome::HeldElsewhere
                                                      : LockOutcome::Unavailable;
}

int StatsStore::write_through(const PendingAttempt* fresh, int lock_wait_ms, int busy_ms) {
    QLockFile lock(path_ + QStringLiteral(".lock"));
    const LockOutcome locked = take_lock(lock, lock_wait_ms);
    if (locked == LockOutcome::HeldElsewhere) {
        // Never written without the lock while its holder lives: the other instance would
        // commit over this one's file. The attempt waits in memory.
        int count = 0;
        if (fresh) {
            count = apply(*fresh);
            pending_.push_back(*fresh);
        }
        wait_in_background(Wait::Lock);
        return count;
    }
    const DiskState state = refresh_from_disk();
    int count = 0;
    if (fresh) {
        count = apply(*fresh);
        pending_.push_back(*fresh);
    }
    if (state == DiskState::Blocked)
        return count;
    writer_.write(doc_, out_);
    const ReplaceOutcome written = write_file(out_, busy_ms);
    if (written == ReplaceOutcome::Replaced) {
        pending_.clear();
        if (!last_disk_bytes_)
            last_disk_bytes_.emplace();
        last_disk_bytes_->swap(out_);
    } else if (written == ReplaceOutcome::Busy) {
        wait_in_background(Wait::Busy);
        return count;
    }
    wait_over();
    return count;
}

void StatsStore::wait_in_background(Wait why) {
    // One wait, whatever it waits for meanwhile (the lock, then a reader of the file): one
    // line when it lasts, and one when it is over.
    wait_ = why;
    if (!waiting_.isValid())
        waiting_.start();
    else if (!reported_ && waiting_.elapsed() >= LOCK_WARN_AFTER_MS)
        report_wait();
    if (retry_timer_ || !QCoreApplication::instance())
        return;
    // The retry runs on this thread's event loop, one quick try at a time, so no screen waits
    // for it; the application's end waits for whatever is still pending.
    retry_timer_ = std::make_unique<QTimer>();
    retry_timer_->setInterval(LOCK_RETRY_INTERVAL_MS);
    QObject::connect(retry_timer_.get(), &QTimer::timeout, retry_timer_.get(),
                     [this] { retry_pending(); });
    retry_timer_->start();
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     retry_timer_.get(), [this] { write_pending_before_exit(); });
}

void StatsStore::report_wait() {
    reported_ = wait_;
    if (wait_ == Wait::Lock) {
        sink_(QStringLiteral("[WARN] %1 is held by another instance; %2 attempt(s) kept in "
                             "memory and written as soon as it is free")
                  .arg(path_ + QStringLiteral(".lock"))
                  .arg(pending_.size()));
    } else {
        sink_(QStringLiteral("[WARN] %1 is held open by another program and cannot be replaced; "
                             "%2 attempt(s) kept in memory and written as soon as it is free")
                  .arg(path_)
                  .arg(pending_.size()));
    }
}

void StatsStore::wait_over() {
    if (reported_ && pending_.empty()) {
        sink_(*reported_ == Wait::Lock
                  ? QStringLiteral("[INFO] Statistics written to %1 after the lock was freed")
                        .arg(path_)
                  : QStringLiteral("[INFO] Statistics written to %1 once no other program held "
                                   "it open")
                        .arg(path_));
    }
    waiting_.invalidate();
    reported_.reset();
    if (retry_timer_) {
        // Stopped and cut off now, deleted later: this may run inside the timer's own signal.
        QTimer* timer = retry_timer_.release();
        timer->stop();
        QObject::disconnect(timer, nullptr, nullptr, nullptr);
        QObject::disconnect(QCoreApplication::instance(), nullptr, timer, nullptr);
        timer->deleteLater();
    }
}

bool StatsStore::retry_pending() {
    if (pending_.empty()) {
        wait_over();
        return true;
    }
    write_through(nullptr, 0, 0);
    return pending_.empty();
}

void StatsStore::write_pending_before_exit() {
    if (pending_.empty())
        return;
    QLockFile probe(path_ + QStringLiteral(".lock"));
    if (take_lock(probe, 0) == LockOutcome::HeldElsewhere) {
        sink_(QStringLiteral("[INFO] Waiting for %1 to write %2 statistics attempt(s) before "
                             "closing")
                  .arg(probe.fileName())
                  .arg(pending_.size()));
    } else if (probe.isLocked()) {
        probe.unlock();
    }
    write_through(nullptr, -1, BUSY_RETRY_AT_EXIT_MS);
    if (!pending_.empty() && busy_since_.isValid()) {
        // Still held open after all that time: given up, with the reason.
        give_up_busy();
    }
}

void StatsStore::give_up_busy() {
    sink_(
        QStringLiteral("[ERROR] Could not write statistics file %1: %2").arg(path_, busy_reason_));
    busy_since_.invalidate();
    reported_.reset();
    wait_over();
}

StatsStore::DiskState StatsStore::refresh_from_disk() {
    if (last_disk_bytes_ && file_matches(path_, *last_disk_bytes_))
        return DiskState::Unchanged;
    const RegularFileRead file = read_stats_file(path_);
    switch (file.status) {
        case RegularFileRead::Status::Missing:
            return DiskState::Missing;
        case RegularFileRead::Status::Unreadable:
            return set_aside_unreadable(file.reason) ? DiskState::Missing : DiskState::Blocked;
        case RegularFileRead::Status::TooLarge:
            return set_aside_unreadable(QStringLiteral("%1, above the limit of %2")
                                            .arg(megabytes(file.size), size_limit()))
                       ? DiskState::Missing
                       : DiskState::Blocked;
        case RegularFileRead::Status::Read:
            break;
    }
    auto parsed = parse(file.bytes);
    if (!parsed)
        return set_aside_unreadable({}) ? DiskState::Missing : DiskState::Blocked;
    // Another writer changed the file: its content is the base, and what this instance has not
    // written yet goes on top of it.
    doc_ = std::move(*parsed);
    writer_.forget_all();
    ensure_students(doc_);
    for (const PendingAttempt& attempt : pending_)
        apply(attempt);
    last_disk_bytes_ = file.bytes.toStdString();
    return DiskState::Reloaded;
}

std::optional<ordered_json> StatsStore::parse(const QByteArray& bytes) {
    ParsedStats parsed = parse_stats_document(bytes, MAX_NESTING_DEPTH);
    if (!parsed.merged_students.isEmpty()) {
        sink_(QStringLiteral("[WARN] %1 lists %2 more than once; their entries were merged")
                  .arg(path_, parsed.merged_students.join(QStringLiteral(", "))));
    }
    if (parsed.numbers_read_as_null > 0) {
        sink_(QStringLiteral("[WARN] %1 holds %2 number(s) too large to read; they are read as "
                             "empty values")
                  .arg(path_)
                  .arg(parsed.numbers_read_as_null));
    }
    return std::move(parsed.document);
}

void StatsStore::report_too_large(qint64 size) {
    sink_(QStringLiteral("[ERROR] Unable to read statistics file %1: it is %2, above the limit "
                         "of %3 for a statistics file; it is set aside at the next recording")
              .arg(path_, megabytes(size), size_limit()));
}

bool StatsStore::set_aside_unreadable(const QString& reason) {
    const QString target = set_aside_name(path_, clock_());
    QFile file(path_);
    if (!file.rename(target)) {
        sink_(QStringLiteral("[ERROR] %1 cannot be read and could not be renamed aside (%2); "
                             "it is left as it is and statistics are not saved")
                  .arg(path_, file.errorString()));
        return false;
    }
    const QString why = reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason);
    sink_(QStringLiteral("[WARN] %1 could not be read as a statistics file%2; kept as %3")
              .arg(path_, why, target));
    last_disk_bytes_.reset();
    return true;
}

ReplaceOutcome StatsStore::write_file(const std::string& bytes, int busy_ms) {
    // The old file is replaced only by a complete copy: all bytes written to a temporary file
    // beside it (a full disk fails the write that meets it), flushed to the disk, then renamed
    // over it.
    QElapsedTimer tried;
    tried.start();
    for (unsigned long pause = 10;; pause = std::min(pause * 2, 200UL)) {
        ReplacingFile file(path_);
        QString reason;
        if (!file.open() || !file.write(bytes.data(), static_cast<qint64>(bytes.size()))) {
            reason = file.errorString();
            file.cancelWriting();
        } else {
            if (before_commit_)
                before_commit_(file);
            const ReplaceOutcome outcome = file.commit();
            if (outcome == ReplaceOutcome::Replaced) {
                busy_since_.invalidate();
                return outcome;
            }
            reason = file.errorString();
            if (outcome == ReplaceOutcome::Busy) {
                busy_reason_ = reason;
                if (!busy_since_.isValid())
                    busy_since_.start();
                if (tried.elapsed() < busy_ms) {
                    QThread::msleep(pause);
                    continue;
                }
                // Left to the background retry, unless the file has been busy for so long that
                // it is not going to be free.
                if (busy_since_.elapsed() < BUSY_GIVE_UP_MS)
                    return outcome;
            }
        }
        busy_since_.invalidate();
        sink_(QStringLiteral("[ERROR] Could not write statistics file %1: %2").arg(path_, reason));
        return ReplaceOutcome::Failed;
    }
}

int StatsStore::apply(const PendingAttempt& attempt) {
    ensure_students(doc_);
    ordered_json& node = member(doc_["students"], attempt.student);
    if (!node.is_object())
        node = ordered_json::object();
    ordered_json& slot = member(node, attempt.exam_key);
    ordered_json old = std::move(slot);
    if (!old.is_object())
        old = ordered_json::object();

    const int count = attempt_count(old) + 1;
    ordered_json history = ordered_json::array();
    if (auto it = old.find("history"); it != old.end() && it->is_array() && !it->empty())
        history = std::move(*it);
    else
        writer_.forget_history(attempt.student, attempt.exam_key);
    history.push_back(attempt.record);
    writer_.forget_student(attempt.student);

    ordered_json best = attempt.score;
    if (auto it = old.find("best_score");
        it != old.end() && it->is_number() && !(attempt.score > it->get<double>()))
        best = std::move(*it);

    // The entry is rebuilt: members other than these, an earlier "last_analytics" among them,
    // are dropped. Room for all of them first, so that the history is never copied.
    ordered_json entry = ordered_json::object();
    entry.get_ref<ordered_json::object_t&>().reserve(6);
    entry["attempts"] = count;
    entry["best_score"] = std::move(best);
    entry["last_score"] = attempt.score;
    entry["history"] = std::move(history);
    entry["mode"] = attempt.mode;
    if (attempt.analytics)
        entry["last_analytics"] = *attempt.analytics;
    slot = std::move(entry);
    return count;
}

}  // namespace quelvo
