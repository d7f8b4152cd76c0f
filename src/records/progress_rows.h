#pragma once

// The figures of the My Progress screen, worked out without any widget: one entry per exam
// key the student has sat (the points of the chart and the row of the table beside it), and
// the weakest subjects from the per-question records.

#include "records/question_records.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace quelvo {

// None: fewer than two scores, so no direction yet.
enum class Trend { Up, Down, Flat, None };

// "up", "down", "flat", or "—" while there is no trend yet.
QString trend_text(Trend trend);

// The direction of the last five scores (all when fewer): the slope of their least-squares
// line, up from one point per attempt, down from minus one, flat between; none for one score.
Trend score_trend(const std::vector<double>& scores);

struct ScorePoint {
    QDateTime when;
    double score = 0;
};

struct ExamProgress {
    QString exam_key;
    std::vector<ScorePoint> points;  // the recorded attempts with a readable time, oldest first
    std::vector<double> scores;      // every recorded score, oldest first
    int attempts = 0;
    std::optional<double> best;
    std::optional<double> last;
    std::optional<double> recent_average;  // of the last five scores
    Trend trend = Trend::None;
};

// One entry per exam key of the student's statistics node that has a score, in the node's
// order. The stored attempt count, best and last score are used where the file has them; the
// history fills in what it lacks.
std::vector<ExamProgress> exam_progress(const nlohmann::ordered_json& student_node);

// "72.5 %" (one decimal).
QString percent_text(double percent);

// One row of the table beside the chart: exam, attempts, best, last, average of the last
// five, trend.
std::vector<QString> progress_table_row(const ExamProgress& exam);
const std::vector<QString>& progress_table_headers();

struct WeakSubject {
    QString subject;
    int answered = 0;
    int correct = 0;
    double share = 0;  // correct answers of the answered ones, in per cent
};

inline constexpr int WEAK_SUBJECT_FLOOR = 10;
inline constexpr int WEAK_SUBJECT_COUNT = 5;

// The subjects with the lowest share of correct answers among those with at least `floor`
// answered questions, lowest first (equal shares by name), at most `count`.
std::vector<WeakSubject> weakest_subjects(const std::vector<AnsweredTally>& tallies,
                                          int floor = WEAK_SUBJECT_FLOOR,
                                          int count = WEAK_SUBJECT_COUNT);

}  // namespace quelvo
