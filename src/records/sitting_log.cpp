/*
 * Keeps one exam sitting as a file of lines that each carry their own checksum. The first line
 * holds the whole sitting, and later ones add changed progress, the submitted attempt and the
 * stores it was applied to. A SittingLog comes from create or reopen, appends under its mutex, and
 * ends with retire, which renames the file, or remove. read_sitting_file replays the lines in
 * order to rebuild the latest state, and read_sittings does so for a folder, setting unreadable
 * files aside.
 */
#include "records/sitting_log.h"

#include "bank/exam_names.h"
#include "records/regular_file.h"
#include "records/timestamp.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace quelvo {

namespace {

const QString SITTING_SUFFIX = QStringLiteral(".sitting");
// The suffix alone marks a retired sitting: retire gives it and read_sitting_file sets `done` from
// it.
const QString DONE_SUFFIX = QStringLiteral(".done");

QDateTime from_stamp(const QJsonValue& value) {
    return timestamp_from(value.toString());
}

// The first 8 hex digits of the MD5, enough to notice a line that was cut or altered by accident.
// parse_line relies on this exact length.
QByteArray check_of(const QByteArray& json) {
    return QCryptographicHash::hash(json, QCryptographicHash::Md5).toHex().left(8);
}

bool is_letter(const QString& text) {
    return text.size() == 1 && text[0] >= u'A' && text[0] <= u'D';
}

// Waits until the disk has what was written to the open file.
bool sync_file(QFile& file) {
#ifdef Q_OS_WIN
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()))) != 0;
#else
    // fdatasync also writes the metadata needed to read the data back, such as a grown file size,
    // but may leave out the rest, such as the times.
    return ::fdatasync(file.handle()) == 0;
#endif
}

// Waits until the disk has the folder's list of names (a new, renamed or deleted file).
void sync_folder(const QString& folder) {
#ifndef Q_OS_WIN
    // A failure is not reported, so callers treat this as best effort.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);  // NTFS keeps its names in its own journal
#endif
}

// Anything that is not a letter becomes an empty entry instead of being left out, so that position
// i still belongs to question i.
QJsonArray answers_array(const std::vector<QString>& answers) {
    QJsonArray array;
    for (const QString& answer : answers)
        array.append(is_letter(answer) ? answer : QString());
    return array;
}

// JSON numbers arrive as doubles, so a fraction has to be ruled out: with the range 0 to 3, the
// value 2 passes, while 2.5, 4 and the text "2" do not.
bool whole_in(const QJsonValue& value, qint64 low, qint64 high) {
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return number == static_cast<double>(static_cast<qint64>(number)) && number >= low &&
           number <= high;
}

QJsonArray flags_array(const std::vector<int>& flagged) {
    QJsonArray array;
    for (const int index : flagged)
        array.append(index);
    return array;
}

// The flags of a line: the valid indices, ascending, each once. A file written before flags
// existed has none.
std::vector<int> flags_from(const QJsonValue& value, std::size_t count) {
    std::vector<int> flagged;
    for (const QJsonValue& index : value.toArray()) {
        // With 4 questions, [3, 1, 1, 7, 2.5] becomes [1, 3]. With none, the upper bound is -1 and
        // nothing passes.
        if (whole_in(index, 0, static_cast<qint64>(count) - 1))
            flagged.push_back(index.toInt());
    }
    // std::unique only drops neighbours that are equal, so the sort has to come first.
    std::sort(flagged.begin(), flagged.end());
    flagged.erase(std::unique(flagged.begin(), flagged.end()), flagged.end());
    return flagged;
}

QJsonObject entry_to_json(const JournalEntry& entry) {
    QJsonObject subjects;
    subjects[QStringLiteral("general")] =
        QJsonArray::fromStringList(entry.real_exam_general_subjects);
    subjects[QStringLiteral("profession")] = entry.real_exam_profession_subject;
    QJsonObject object;
    // Stored as text because a JSON number read as a double is exact only up to 2^53, and the
    // token is a 64-bit integer.
    object[QStringLiteral("sitting")] = QString::number(entry.exam_token);
    object[QStringLiteral("student")] = entry.student;
    object[QStringLiteral("exam_key")] = entry.exam_key;
    object[QStringLiteral("mode")] = entry.mode;
    object[QStringLiteral("questions")] =
        QJsonDocument::fromJson(questions_to_json(entry.questions)).array();
    object[QStringLiteral("answers")] = answers_array(entry.answers);
    // Left out when empty; flags_from reads a missing value as no flags.
    if (!entry.flagged.empty())
        object[QStringLiteral("flagged")] = flags_array(entry.flagged);
    object[QStringLiteral("current_index")] = entry.current_index;
    object[QStringLiteral("attempt_number")] = entry.attempt_number;
    object[QStringLiteral("time_left")] = entry.time_left;
    object[QStringLiteral("real_exam_subjects")] = subjects;
    if (entry.submitting) {
        object[QStringLiteral("submitting")] = true;
        object[QStringLiteral("recorded_attempts")] = entry.recorded_attempts;
    }
    object[QStringLiteral("written_at")] = timestamp_text(entry.written_at);
    return object;
}

// The token must be a JSON string. A number yields an empty text here, which does not convert, and
// so gives nullopt.
std::optional<qint64> token_of(const QJsonValue& value) {
    bool ok = false;
    const qint64 token = value.toString().toLongLong(&ok);
    return ok ? std::optional<qint64>(token) : std::nullopt;
}

// Checks and builds in one go: the first failure ends it with nullopt, and the entry is returned
// only when complete. Identity, position, mode and questions are strict, while single answers and
// flags that make no sense are merely dropped.
std::optional<JournalEntry> entry_from_json(const QJsonObject& object, QString* problem) {
    JournalEntry entry;
    const auto token = token_of(object.value(QLatin1String("sitting")));
    const QJsonValue index = object.value(QLatin1String("current_index"));
    const QJsonValue attempt = object.value(QLatin1String("attempt_number"));
    const QJsonValue time_left = object.value(QLatin1String("time_left"));
    // The number of questions is not known yet, so current_index is only held to the general limit
    // here and compared with the real count further down.
    if (!token || !object.value(QLatin1String("student")).isString() ||
        !whole_in(index, 0, ExamJournal::MAX_QUESTIONS - 1) ||
        !whole_in(attempt, 1, std::numeric_limits<int>::max()) ||
        !whole_in(time_left, 0, ExamJournal::MAX_TIME_LEFT)) {
        *problem = QStringLiteral("its first line is not a sitting");
        return std::nullopt;
    }
    entry.exam_token = *token;
    entry.student = object.value(QLatin1String("student")).toString();
    entry.exam_key = object.value(QLatin1String("exam_key")).toString();
    entry.mode = object.value(QLatin1String("mode")).toString();
    entry.current_index = index.toInt();
    entry.attempt_number = attempt.toInt();
    entry.time_left = time_left.toInt();
    if (entry.exam_key.trimmed().isEmpty() || !is_exam_mode(entry.mode)) {
        *problem = QStringLiteral("no exam name or an unknown mode");
        return std::nullopt;
    }
    // The array is turned back into JSON text, the form that questions_from_json takes.
    auto questions = questions_from_json(
        QJsonDocument(object.value(QLatin1String("questions")).toArray()).toJson(), problem);
    if (!questions)
        return std::nullopt;
    entry.questions = std::move(*questions);
    const QJsonArray answers = object.value(QLatin1String("answers")).toArray();
    // Later code indexes the answers by question, so the two lists must have the same length. As
    // current_index is at least 0, this also refuses a sitting without questions.
    if (answers.size() != static_cast<qsizetype>(entry.questions.size()) ||
        entry.current_index >= static_cast<int>(entry.questions.size())) {
        *problem = QStringLiteral("the answers do not fit the questions");
        return std::nullopt;
    }
    for (const QJsonValue& answer : answers)
        entry.answers.push_back(is_letter(answer.toString()) ? answer.toString() : QString());
    // Needs entry.questions to be filled already, since their count bounds the valid indices.
    entry.flagged = flags_from(object.value(QLatin1String("flagged")), entry.questions.size());
    const QJsonObject subjects = object.value(QLatin1String("real_exam_subjects")).toObject();
    for (const QJsonValue& subject : subjects.value(QLatin1String("general")).toArray())
        entry.real_exam_general_subjects << subject.toString();
    entry.real_exam_profession_subject = subjects.value(QLatin1String("profession")).toString();
    // entry_to_json writes these two only while submitting; when absent they read as false and 0.
    entry.submitting = object.value(QLatin1String("submitting")).toBool();
    entry.recorded_attempts = object.value(QLatin1String("recorded_attempts")).toInt();
    entry.written_at = from_stamp(object.value(QLatin1String("written_at")));
    return entry;
}

QJsonObject submitted_to_json(const SubmittedAttempt& attempt) {
    QJsonObject object;
    object[QStringLiteral("attempt_id")] = QString::number(attempt.attempt_id);
    object[QStringLiteral("student")] = attempt.student;
    object[QStringLiteral("exam_key")] = attempt.exam_key;
    object[QStringLiteral("mode")] = attempt.mode;
    object[QStringLiteral("subject")] = attempt.subject;
    object[QStringLiteral("taken_at")] = timestamp_text(attempt.taken_at);
    object[QStringLiteral("total")] = attempt.figures.total;
    object[QStringLiteral("attempted")] = attempt.figures.attempted;
    object[QStringLiteral("correct")] = attempt.figures.correct;
    object[QStringLiteral("wrong")] = attempt.figures.wrong;
    object[QStringLiteral("score")] = static_cast<int>(attempt.figures.score);
    object[QStringLiteral("attempt_number")] = attempt.attempt_number;
    // Kept as a string inside the JSON, because a QJsonObject sorts its keys and would lose the
    // order that ordered_json preserves.
    if (attempt.analytics)
        object[QStringLiteral("analytics")] = QString::fromStdString(attempt.analytics->dump());
    object[QStringLiteral("answers")] = answers_array(attempt.answers);
    return object;
}

std::optional<SubmittedAttempt> submitted_from_json(const QJsonObject& object,
                                                    const JournalEntry& entry) {
    SubmittedAttempt attempt;
    const auto id = token_of(object.value(QLatin1String("attempt_id")));
    attempt.taken_at = from_stamp(object.value(QLatin1String("taken_at")));
    // The attempt must carry the token of the sitting whose file it stands in, and a valid time;
    // otherwise the line is treated as if nothing had been submitted.
    if (!id || *id != entry.exam_token || !attempt.taken_at.isValid())
        return std::nullopt;
    attempt.attempt_id = *id;
    attempt.student = object.value(QLatin1String("student")).toString();
    attempt.exam_key = object.value(QLatin1String("exam_key")).toString();
    attempt.mode = object.value(QLatin1String("mode")).toString();
    attempt.subject = object.value(QLatin1String("subject")).toString();
    attempt.figures.total = object.value(QLatin1String("total")).toInt();
    attempt.figures.attempted = object.value(QLatin1String("attempted")).toInt();
    attempt.figures.correct = object.value(QLatin1String("correct")).toInt();
    attempt.figures.wrong = object.value(QLatin1String("wrong")).toInt();
    attempt.figures.score = object.value(QLatin1String("score")).toInt();
    attempt.attempt_number = object.value(QLatin1String("attempt_number")).toInt();
    const QJsonValue analytics = object.value(QLatin1String("analytics"));
    if (analytics.isString()) {
        // The last argument turns exceptions off: bad text gives a discarded value, checked next,
        // instead of a throw.
        auto parsed =
            nlohmann::ordered_json::parse(analytics.toString().toStdString(), nullptr, false);
        if (parsed.is_discarded())
            return std::nullopt;
        attempt.analytics = std::move(parsed);
    }
    for (const QJsonValue& answer : object.value(QLatin1String("answers")).toArray())
        attempt.answers.push_back(is_letter(answer.toString()) ? answer.toString() : QString());
    // Brought to one answer per question, because read_sitting_file puts this list in place of the
    // entry's own answers.
    attempt.answers.resize(entry.questions.size());
    return attempt;
}

// A line's JSON object, when its check holds.
std::optional<QJsonObject> parse_line(const QByteArray& line) {
    // A line is 8 check digits, a space and the JSON, so 10 bytes is the least that leaves any
    // JSON. For {"i":2}, 7 bytes long, the line has 16 bytes without its newline.
    if (line.size() < 10 || line[8] != ' ')
        return std::nullopt;
    const QByteArray json = line.mid(9);
    if (check_of(json) != line.left(8))
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

// Replays one progress line onto the entry. Each part is taken only when valid, and a missing or
// bad part leaves the earlier value standing.
void apply_progress(const QJsonObject& line, JournalEntry& entry) {
    for (const QJsonValue& change : line.value(QLatin1String("c")).toArray()) {
        const QJsonArray pair = change.toArray();
        // A malformed pair gives -1 here and is skipped.
        const int index = pair.at(0).toInt(-1);
        if (index >= 0 && index < static_cast<int>(entry.answers.size()))
            entry.answers[static_cast<std::size_t>(index)] =
                is_letter(pair.at(1).toString()) ? pair.at(1).toString() : QString();
    }
    // The key's presence matters: no "f" means the flags did not change, while an empty list means
    // they were all cleared.
    if (line.contains(QLatin1String("f")))
        entry.flagged = flags_from(line.value(QLatin1String("f")), entry.questions.size());
    const QJsonValue index = line.value(QLatin1String("i"));
    if (whole_in(index, 0, static_cast<qint64>(entry.questions.size()) - 1))
        entry.current_index = index.toInt();
    const QJsonValue left = line.value(QLatin1String("t"));
    if (whole_in(left, 0, ExamJournal::MAX_TIME_LEFT))
        entry.time_left = left.toInt();
    const QDateTime at = from_stamp(line.value(QLatin1String("w")));
    if (at.isValid())
        entry.written_at = at;
}

QString file_name_of(qint64 token, const QString& suffix) {
    // A token may be negative; the name keeps the sign out of the first character.
    return QStringLiteral("s%1%2").arg(token).arg(suffix);
}

}  // namespace

QString SittingLog::folder_in(const QString& stats_dir) {
    return QDir(stats_dir).filePath(FOLDER_NAME);
}

QString SittingLog::path_for(const QString& folder, qint64 token) {
    return QDir(folder).filePath(file_name_of(token, SITTING_SUFFIX));
}

// The answers and flags must be what the file already holds, as append_progress writes only the
// differences from them.
SittingLog::SittingLog(QString path, qint64 token, std::vector<QString> answers,
                       std::vector<int> flagged)
    : path_(std::move(path)),
      token_(token),
      written_answers_(std::move(answers)),
      written_flags_(std::move(flagged)) {}

std::unique_ptr<SittingLog> SittingLog::create(const QString& folder, const JournalEntry& entry,
                                               QString* why) {
    if (!QDir().mkpath(folder)) {
        *why = QStringLiteral("the folder %1 cannot be made").arg(QDir::toNativeSeparators(folder));
        return nullptr;
    }
    const QString path = path_for(folder, entry.exam_token);
    std::unique_ptr<SittingLog> log(
        new SittingLog(path, entry.exam_token, entry.answers, entry.flagged));
    {
        QFile file(path);
        // Truncating drops any older file of the same token, so the sitting's line is sure to be
        // the first. append_line then opens the file again for appending.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            *why = file.errorString();
            return nullptr;
        }
        file.close();
    }
    if (!log->append_line(QJsonDocument(entry_to_json(entry)).toJson(QJsonDocument::Compact), true,
                          why)) {
        // Without its first line the file would be unreadable, so it is not left behind.
        QFile::remove(path);
        return nullptr;
    }
    // append_line has synced the contents; the new name in the folder needs a sync of its own.
    sync_folder(folder);
    return log;
}

std::unique_ptr<SittingLog> SittingLog::reopen(const SittingFile& file, QString* why) {
    if (!QFileInfo(file.path).isFile()) {
        *why = QStringLiteral("the file is gone");
        return nullptr;
    }
    // The entry has been through the replay, so its answers and flags match the end of the file
    // and serve as the baseline for the next differences.
    std::unique_ptr<SittingLog> log(
        new SittingLog(file.path, file.entry.exam_token, file.entry.answers, file.entry.flagged));
    // Carried over so that append_progress goes on ignoring changes after a restart.
    log->submitted_ = file.submitted.has_value();
    return log;
}

// Takes no lock itself: the append methods hold mutex_ when they call it, and create does so
// before anyone else has the object. It either adds the whole line or tries to cut the file back
// to its former size.
bool SittingLog::append_line(const QByteArray& json, bool durable, QString* why) {
    QFile file(path_);
    // Unbuffered, so the bytes have left Qt by the time sync_file flushes the system's handle.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        *why = file.errorString();
        return false;
    }
    const qint64 before = file.size();
    // Compact JSON has no raw line breaks, since those inside strings are escaped; the newline
    // therefore safely ends the record for the reader's split.
    const QByteArray line = check_of(json) + ' ' + json + '\n';
    qint64 offset = 0;
    while (offset < line.size()) {
        const qint64 wrote = file.write(line.constData() + offset, line.size() - offset);
        if (wrote <= 0) {
            *why = file.errorString();
            // A line cut by a full disk would spoil the next one: the file goes back to what it
            // held.
            file.resize(before);
            return false;
        }
        offset += wrote;
    }
    // Without `durable` the line is left to the system's cache, which is quicker but may lose it
    // in a power cut.
    if (durable && !sync_file(file)) {
        *why = QStringLiteral("the disk did not confirm the write");
        file.resize(before);
        return false;
    }
    return true;
}

bool SittingLog::append_progress(const JournalProgress& progress, bool durable, QString* why) {
    std::lock_guard lock(mutex_);
    if (submitted_)
        return true;  // a submitted sitting takes no more changes
    QJsonArray changes;
    std::vector<QString> answers = progress.answers;
    // A shorter list is filled up with empty answers and a longer one is cut, so the comparison
    // below stays in range.
    answers.resize(written_answers_.size());
    for (std::size_t i = 0; i < written_answers_.size(); ++i) {
        // Normalized in the same way as the stored baseline, so an invalid answer counts as
        // cleared and is not reported as a change each time.
        const QString now = is_letter(answers[i]) ? answers[i] : QString();
        if (now != written_answers_[i])
            changes.append(QJsonArray{static_cast<int>(i), now});
    }
    QJsonObject line;
    if (!changes.isEmpty())
        line[QStringLiteral("c")] = changes;
    // The flags are few: a change writes them all.
    if (progress.flagged != written_flags_)
        line[QStringLiteral("f")] = flags_array(progress.flagged);
    // Position, time left and time of writing go into every line, even when no answer changed.
    // Choosing C for the third question adds "c":[[2,"C"]] beside them.
    line[QStringLiteral("i")] = progress.current_index;
    line[QStringLiteral("t")] = progress.time_left;
    line[QStringLiteral("w")] = timestamp_text(progress.written_at);
    if (!append_line(QJsonDocument(line).toJson(QJsonDocument::Compact), durable, why))
        return false;
    // The baseline moves only after the line was written. Were it moved earlier, changes lost in a
    // failed write would never be written again.
    for (std::size_t i = 0; i < written_answers_.size(); ++i)
        written_answers_[i] = is_letter(answers[i]) ? answers[i] : QString();
    written_flags_ = progress.flagged;
    return true;
}

bool SittingLog::append_submitted(const SubmittedAttempt& attempt, QString* why) {
    std::lock_guard lock(mutex_);
    QJsonObject line;
    line[QStringLiteral("submitted")] = submitted_to_json(attempt);
    if (!append_line(QJsonDocument(line).toJson(QJsonDocument::Compact), true, why))
        return false;
    // Set only once the disk has confirmed the line; after a failure the sitting still accepts
    // progress.
    submitted_ = true;
    return true;
}

bool SittingLog::append_applied(AttemptStore store, QString* why) {
    std::lock_guard lock(mutex_);
    QJsonObject line;
    line[QStringLiteral("applied")] = store == AttemptStore::Statistics
                                          ? QStringLiteral("statistics")
                                          : QStringLiteral("records");
    // Not synced: if a power cut loses this line, the file merely reads as not yet applied to that
    // store.
    return append_line(QJsonDocument(line).toJson(QJsonDocument::Compact), false, why);
}

bool SittingLog::retire(QString* why) {
    std::lock_guard lock(mutex_);
    QFileInfo info(path_);
    const QString done = info.dir().filePath(file_name_of(token_, DONE_SUFFIX));
    // QFile::rename does not overwrite, so a leftover of the same name has to go first.
    QFile::remove(done);
    if (!QFile::rename(path_, done)) {
        *why = QStringLiteral("it cannot be renamed");
        return false;
    }
    // Later calls, such as remove, must act on the file under its new name.
    path_ = done;
    sync_folder(info.absolutePath());
    return true;
}

bool SittingLog::remove(QString* why) {
    std::lock_guard lock(mutex_);
    // A file that is already gone counts as removed.
    if (QFileInfo::exists(path_) && !QFile::remove(path_)) {
        *why = QStringLiteral("it cannot be deleted");
        return false;
    }
    sync_folder(QFileInfo(path_).absolutePath());
    return true;
}

// Gives the same JSON as a sitting file's first line, but without the check in front;
// sitting_from_json is its counterpart.
QByteArray sitting_to_json(const JournalEntry& entry) {
    return QJsonDocument(entry_to_json(entry)).toJson(QJsonDocument::Compact);
}

std::optional<JournalEntry> sitting_from_json(const QByteArray& json, QString* problem) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (!document.isObject()) {
        *problem = QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    return entry_from_json(document.object(), problem);
}

std::optional<SittingFile> read_sitting_file(const QString& path, QString* problem) {
    const RegularFileRead read = read_regular_file(path, SittingLog::MAX_FILE_BYTES);
    if (read.status != RegularFileRead::Status::Read) {
        *problem = read.reason.isEmpty() ? QStringLiteral("it cannot be read") : read.reason;
        return std::nullopt;
    }
    SittingFile file;
    file.path = path;
    file.done = path.endsWith(DONE_SUFFIX);
    bool have_entry = false;
    for (const QByteArray& line : read.bytes.split('\n')) {
        // The newline that ends the last line leaves an empty piece after the split, which is not
        // damage.
        if (line.isEmpty())
            continue;
        const std::optional<QJsonObject> object = parse_line(line);
        if (!object) {
            // A line that fails its check is counted and skipped, so a torn end costs only that
            // line and the rest still counts.
            ++file.damaged_lines;
            continue;
        }
        // The first intact line must be the sitting. If the real first line is damaged, the next
        // one is tried as a sitting, and a progress line fails there, so the whole file is refused
        // instead of being replayed onto nothing.
        if (!have_entry) {
            auto entry = entry_from_json(*object, problem);
            if (!entry)
                return std::nullopt;
            file.entry = std::move(*entry);
            have_entry = true;
        } else if (object->contains(QLatin1String("submitted"))) {
            // The first submission that can be read wins; a later one does not replace it.
            if (!file.submitted)
                file.submitted = submitted_from_json(
                    object->value(QLatin1String("submitted")).toObject(), file.entry);
        } else if (object->contains(QLatin1String("applied"))) {
            const QString store = object->value(QLatin1String("applied")).toString();
            // Each store has its own line, so the flags add up over the file whatever order the
            // lines come in.
            file.statistics_applied |= store == QLatin1String("statistics");
            file.records_applied |= store == QLatin1String("records");
        } else if (!file.submitted) {
            // Progress found after a readable submission is ignored, just as append_progress
            // refuses to write it.
            apply_progress(*object, file.entry);
        }
    }
    if (!have_entry) {
        *problem = QStringLiteral("it holds no sitting");
        return std::nullopt;
    }
    // What was submitted takes precedence over the answers rebuilt from the progress lines.
    if (file.submitted)
        file.entry.answers = file.submitted->answers;
    return file;
}

std::vector<SittingFile> read_sittings(const QString& folder, const LineSink& sink,
                                       bool with_done) {
    std::vector<SittingFile> files;
    QStringList patterns{QStringLiteral("*") + SITTING_SUFFIX};
    if (with_done)
        patterns << QStringLiteral("*") + DONE_SUFFIX;
    // QDir::System also lists things such as FIFOs and dangling links, so they reach
    // read_regular_file, are refused there and get reported instead of being passed over.
    const QFileInfoList found = QDir(folder).entryInfoList(patterns, QDir::Files | QDir::System);
    for (const QFileInfo& info : found) {
        QString problem;
        std::optional<SittingFile> file = read_sitting_file(info.filePath(), &problem);
        if (!file) {
            // The added ending matches neither pattern, so the file is not picked up again next
            // time. An older file of that name is removed first, because the rename would not
            // replace it.
            const QString aside = info.filePath() + QStringLiteral(".damaged");
            QFile::remove(aside);
            QFile::rename(info.filePath(), aside);
            if (sink)
                sink(QStringLiteral("[WARN] The sitting file %1 cannot be read (%2); it is set "
                                    "aside as %3")
                         .arg(QDir::toNativeSeparators(info.filePath()), problem,
                              QDir::toNativeSeparators(aside)));
            continue;
        }
        // Damaged lines alone do not disqualify a file; the sitting is still returned.
        if (file->damaged_lines > 0 && sink)
            sink(QStringLiteral("[WARN] The sitting file %1 has %2 damaged line(s); it is read "
                                "without them")
                     .arg(QDir::toNativeSeparators(file->path))
                     .arg(file->damaged_lines));
        files.push_back(std::move(*file));
    }
    // Newest first; sittings with equal times keep the order of the folder listing.
    std::stable_sort(files.begin(), files.end(), [](const SittingFile& a, const SittingFile& b) {
        return a.entry.written_at > b.entry.written_at;
    });
    return files;
}

}  // namespace quelvo
