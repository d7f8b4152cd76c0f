#pragma once

#include "console/line_sink.h"
#include "records/simulation_analytics.h"
#include "records/stats_writer.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QSaveFile;

namespace quelvo {

// One submitted exam, as the statistics file records it.
struct ExamAttempt {
    QString exam_key;
    double score = 0;
    int total = 0;
    int attempted = 0;
    int correct = 0;
    int wrong = 0;
    QString mode;
    std::optional<SimulationAnalytics> analytics;
};

// The previous figures of one student at one exam.
struct AttemptFigures {
    int attempts = 0;
    std::optional<double> best;
    std::optional<double> last;
};

// The statistics document: per student name and exam key the attempt count, best and last
// score and the full history, kept in memory and in one JSON file.
//
// The file is read when the store is made. Every recording then, under a lock file beside the
// statistics file, re-reads the file when another writer has changed it since, applies the
// attempts not yet on disk to what it finds there and replaces the file atomically. A file
// that cannot be read or parsed is renamed aside before it would be replaced, never
// overwritten. A failed write leaves the attempt in memory; the next write carries it.
class StatsStore {
  public:
    using Clock = std::function<QDateTime()>;

    StatsStore(QString path, Clock clock, LineSink sink);
    ~StatsStore();
    StatsStore(const StatsStore&) = delete;
    StatsStore& operator=(const StatsStore&) = delete;

    const QString& path() const { return path_; }
    const nlohmann::ordered_json& document() const { return doc_; }

    // The name under which a student's attempts are filed: "Anonymous" for an empty name.
    static QString student_key(const QString& student_name);

    // The student's node, inserted empty into memory when the student has none. A node that is
    // not an object reads as an empty one. The reference lasts until the store next changes.
    const nlohmann::ordered_json& student_node(const QString& student_name);

    // The student's previous attempts, best and last score at the exam.
    AttemptFigures attempt_info(const QString& student_name, const QString& exam_key);

    // Records the attempt (timestamped now), saves, and returns the new attempt count.
    int record_exam_result(const QString& student_name, const ExamAttempt& attempt);

    // Writes the document; false (with one [ERROR] line) when the file could not be written.
    bool save();

    // Attempts recorded in memory but not yet written.
    std::size_t unsaved_attempts() const { return pending_.size(); }

    // Test seam: runs after the document was written to the temporary file, before the commit
    // that replaces the statistics file.
    void set_before_commit(std::function<void(QSaveFile&)> hook) {
        before_commit_ = std::move(hook);
    }

    // The file layout: two-space indent, non-ASCII as \u escapes, no final line break. (The
    // store writes the same bytes through a StatsWriter that keeps unchanged parts' text.)
    static std::string serialize(const nlohmann::ordered_json& document);

  private:
    struct PendingAttempt {
        std::string student;
        std::string exam_key;
        nlohmann::ordered_json record;
        double score = 0;
        std::string mode;
        std::optional<nlohmann::ordered_json> analytics;
    };
    enum class DiskState { Unchanged, Missing, Reloaded, Blocked };

    int write_through(const PendingAttempt* fresh);
    DiskState refresh_from_disk();
    bool set_aside_unreadable();
    bool write_file(const std::string& bytes);
    int apply(const PendingAttempt& attempt);

    QString path_;
    Clock clock_;
    LineSink sink_;
    nlohmann::ordered_json doc_;
    std::vector<PendingAttempt> pending_;         // in doc_, not yet on disk
    std::optional<std::string> last_disk_bytes_;  // the file as last read or written
    std::string out_;                             // the next file text (its buffer is reused)
    std::function<void(QSaveFile&)> before_commit_;
    StatsWriter writer_;
};

}  // namespace quelvo
