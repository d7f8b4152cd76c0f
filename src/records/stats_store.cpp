#include "records/stats_store.h"

#include "bank/json_depth.h"
#include "records/analytics_json.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace quelvo {

using nlohmann::ordered_json;

namespace {

// How long a recording waits for another instance that holds the lock.
constexpr int LOCK_TIMEOUT_MS = 5000;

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

// The document in the bytes when they are JSON text whose top level is an object. A leading
// byte-order mark is not JSON text (the parser would skip it without a word).
std::optional<ordered_json> parse_document(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF") ||
        json_nesting_depth(std::string_view(bytes.constData(), bytes.size())) > MAX_NESTING_DEPTH)
        return std::nullopt;
    ordered_json parsed = ordered_json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}

enum class ReadOutcome { Missing, Unreadable, Read };

ReadOutcome read_bytes(const QString& path, QByteArray& bytes) {
    const QFileInfo info(path);
    if (!info.exists())
        return ReadOutcome::Missing;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ReadOutcome::Unreadable;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError ? ReadOutcome::Read : ReadOutcome::Unreadable;
}

// Whether the file holds exactly `bytes`, compared piece by piece without reading it whole.
bool file_matches(const QString& path, const std::string& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != static_cast<qint64>(bytes.size()))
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

void ensure_students(ordered_json& document) {
    if (!document.is_object())
        document = ordered_json::object();
    auto it = document.find("students");
    if (it == document.end() || !it->is_object())
        document["students"] = ordered_json::object();
}

// A count as stored; anything that is not a non-negative number reads as 0.
int stored_count(const ordered_json& entry, const char* member) {
    const auto it = entry.find(member);
    if (it == entry.end() || !it->is_number())
        return 0;
    constexpr int CAP = INT_MAX - 1;
    if (it->is_number_unsigned())
        return static_cast<int>(std::min<std::uint64_t>(it->get<std::uint64_t>(), CAP));
    if (it->is_number_integer())
        return static_cast<int>(std::clamp<std::int64_t>(it->get<std::int64_t>(), 0, CAP));
    const double value = it->get<double>();
    if (!(value >= 0))
        return 0;
    return value >= CAP ? CAP : static_cast<int>(value);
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
    QByteArray bytes;
    if (read_bytes(path_, bytes) == ReadOutcome::Read) {
        if (auto parsed = parse_document(bytes)) {
            doc_ = std::move(*parsed);
            last_disk_bytes_ = bytes.toStdString();
        }
    }
    // An unreadable file stays where it is until the first write, which sets it aside.
    ensure_students(doc_);
    // The writer learns the text of the document now, so that a recording writes only what
    // changed.
    writer_.write(doc_, out_);
}

StatsStore::~StatsStore() = default;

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
    return {stored_count(entry, "attempts"), stored_score(entry, "best_score"),
            stored_score(entry, "last_score")};
}

int StatsStore::record_exam_result(const QString& student_name, const ExamAttempt& attempt) {
    PendingAttempt pending;
    pending.student = utf8(student_key(student_name));
    pending.exam_key = utf8(attempt.exam_key);
    pending.score = attempt.score;
    pending.mode = utf8(attempt.mode);
    if (attempt.analytics)
        pending.analytics = analytics_to_json(*attempt.analytics);

    ordered_json& record = pending.record = ordered_json::object();
    record["timestamp"] = utf8(clock_().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")));
    record["score"] = attempt.score;
    record["total"] = attempt.total;
    record["attempted"] = attempt.attempted;
    record["correct"] = attempt.correct;
    record["wrong"] = attempt.wrong;
    record["mode"] = pending.mode;
    if (pending.analytics)
        record["analytics"] = *pending.analytics;
    return write_through(&pending);
}

bool StatsStore::save() {
    write_through(nullptr);
    return pending_.empty();
}

std::string StatsStore::serialize(const ordered_json& document) {
    return document.dump(2, ' ', true, ordered_json::error_handler_t::replace);
}

int StatsStore::write_through(const PendingAttempt* fresh) {
    QLockFile lock(path_ + QStringLiteral(".lock"));
    if (!lock.tryLock(LOCK_TIMEOUT_MS) && lock.error() == QLockFile::LockFailedError) {
        sink_(QStringLiteral("[WARN] %1 is held by another instance; writing statistics "
                             "without it")
                  .arg(lock.fileName()));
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
    if (write_file(out_)) {
        pending_.clear();
        if (!last_disk_bytes_)
            last_disk_bytes_.emplace();
        last_disk_bytes_->swap(out_);
    }
    return count;
}

StatsStore::DiskState StatsStore::refresh_from_disk() {
    if (last_disk_bytes_ && file_matches(path_, *last_disk_bytes_))
        return DiskState::Unchanged;
    QByteArray bytes;
    switch (read_bytes(path_, bytes)) {
        case ReadOutcome::Missing:
            return DiskState::Missing;
        case ReadOutcome::Unreadable:
            return set_aside_unreadable() ? DiskState::Missing : DiskState::Blocked;
        case ReadOutcome::Read:
            break;
    }
    auto parsed = parse_document(bytes);
    if (!parsed)
        return set_aside_unreadable() ? DiskState::Missing : DiskState::Blocked;
    // Another writer changed the file: its content is the base, and what this instance has not
    // written yet goes on top of it.
    doc_ = std::move(*parsed);
    writer_.forget_all();
    ensure_students(doc_);
    for (const PendingAttempt& attempt : pending_)
        apply(attempt);
    last_disk_bytes_ = bytes.toStdString();
    return DiskState::Reloaded;
}

bool StatsStore::set_aside_unreadable() {
    const QString base = path_ + QStringLiteral(".unreadable-") +
                         clock_().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    QFile file(path_);
    if (!file.rename(target)) {
        sink_(QStringLiteral("[ERROR] %1 cannot be read and could not be renamed aside (%2); "
                             "it is left as it is and statistics are not saved")
                  .arg(path_, file.errorString()));
        return false;
    }
    sink_(QStringLiteral("[WARN] %1 could not be read as a statistics file; kept as %2")
              .arg(path_, target));
    last_disk_bytes_.reset();
    return true;
}

bool StatsStore::write_file(const std::string& bytes) {
    QSaveFile file(path_);
    QString reason;
    if (!file.open(QIODevice::WriteOnly)) {
        reason = file.errorString();
    } else if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
               static_cast<qint64>(bytes.size())) {
        reason = file.errorString();
        file.cancelWriting();
    } else {
        if (before_commit_)
            before_commit_(file);
        if (file.commit())
            return true;
        reason = file.errorString();
    }
    sink_(QStringLiteral("[ERROR] Could not write statistics file %1: %2").arg(path_, reason));
    return false;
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

    const int count = stored_count(old, "attempts") + 1;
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
