/*
 * Turns a student's node of the statistics JSON into one ExamProgress per exam, and that into the
 * texts of the progress table; separately, it ranks subjects by their share of correct answers.
 * exam_progress() goes through the history in file order and takes the end of the list as the
 * newest, which the trend, the recent average and the last score depend on. Entries of the wrong
 * type are skipped, not reported. The functions keep no state between calls.
 */
#include "records/progress_rows.h"

#include <algorithm>
#include <numeric>

namespace quelvo {

namespace {

using nlohmann::ordered_json;

// Used for both the trend and the recent average. The table header "Last 5 average" spells the
// number out, so the two must change together.
constexpr std::size_t RECENT = 5;
// In score points per attempt, and inclusive: a slope of exactly 1.0 counts as up.
constexpr double TREND_SLOPE = 1.0;

// A missing member, a null and a number written as a string all give nothing, so get<double>() is
// never called on another type.
std::optional<double> number_member(const ordered_json& entry, const char* member) {
    const auto it = entry.find(member);
    if (it == entry.end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

// The statistics file's "yyyy-MM-ddTHH:mm:ss", read by hand: QDateTime::fromString with a
// format is slow enough to show in the time My Progress takes to open. Invalid otherwise.
QDateTime timestamp_of(const ordered_json& record) {
    const auto it = record.find("timestamp");
    if (it == record.end() || !it->is_string())
        return {};
    // The length and separators are checked first, so the fixed offsets below stay inside the
    // string.
    const std::string& t = it->get_ref<const std::string&>();
    if (t.size() != 19 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' ||
        t[16] != ':')
        return {};
    int fields[6] = {};
    const int starts[6] = {0, 5, 8, 11, 14, 17};
    const int lengths[6] = {4, 2, 2, 2, 2, 2};
    for (int f = 0; f < 6; ++f) {
        for (int i = 0; i < lengths[f]; ++i) {
            const char c = t[static_cast<std::size_t>(starts[f] + i)];
            if (c < '0' || c > '9')
                return {};
            // Builds the number digit by digit: "37" becomes 3, then 3 * 10 + 7 = 37.
            fields[f] = fields[f] * 10 + (c - '0');
        }
    }
    const QDate date(fields[0], fields[1], fields[2]);
    const QTime time(fields[3], fields[4], fields[5]);
    // Digits alone do not make a date: month 13 or hour 25 gets this far and is refused here.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

}  // namespace

QString trend_text(Trend trend) {
    switch (trend) {
        case Trend::Up:
            return QStringLiteral("up");
        case Trend::Down:
            return QStringLiteral("down");
        case Trend::None:
            return QStringLiteral("—");
        case Trend::Flat:
            break;
    }
    // Flat ends up here. Without a default case, a compiler can warn when a new Trend value is not
    // handled.
    return QStringLiteral("flat");
}

Trend score_trend(const std::vector<double>& scores) {
    const std::size_t n = std::min(scores.size(), RECENT);
    if (n < 2)
        return Trend::None;  // one attempt shows no direction
    // Fits a least-squares line through the newest scores, with their positions 0 to n - 1 as x.
    // For 60, 62, 64 the means are 1 and 62, sxy is 4 and sxx is 2, so the slope is 2 and the
    // trend is Up.
    const auto first = scores.end() - static_cast<std::ptrdiff_t>(n);
    const double mean_x = (static_cast<double>(n) - 1) / 2;
    const double mean_y = std::accumulate(first, scores.end(), 0.0) / static_cast<double>(n);
    double sxy = 0;
    double sxx = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double dx = static_cast<double>(i) - mean_x;
        sxy += dx * (first[static_cast<std::ptrdiff_t>(i)] - mean_y);
        sxx += dx * dx;
    }
    // sxx cannot be 0, since at least two different positions are left at this point.
    const double slope = sxy / sxx;
    if (slope >= TREND_SLOPE)
        return Trend::Up;
    if (slope <= -TREND_SLOPE)
        return Trend::Down;
    return Trend::Flat;
}

std::vector<ExamProgress> exam_progress(const ordered_json& student_node) {
    std::vector<ExamProgress> exams;
    if (!student_node.is_object())
        return exams;
    for (const auto& [key, entry] : student_node.items()) {
        if (!entry.is_object())
            continue;
        ExamProgress exam;
        exam.exam_key = QString::fromStdString(key);
        if (const auto it = entry.find("history"); it != entry.end() && it->is_array()) {
            for (const ordered_json& record : *it) {
                if (!record.is_object())
                    continue;
                const auto score = number_member(record, "score");
                if (!score)
                    continue;
                // A score whose timestamp is unreadable still counts here but gets no point, so
                // scores and points can differ in length and must not be paired by index.
                exam.scores.push_back(*score);
                const QDateTime when = timestamp_of(record);
                if (when.isValid())
                    exam.points.push_back({when, *score});
            }
        }
        exam.best = number_member(entry, "best_score");
        exam.last = number_member(entry, "last_score");
        // The stored best and last scores take precedence; the history only fills in what is
        // missing. An exam with neither is left out.
        if (!exam.best && !exam.scores.empty())
            exam.best = *std::max_element(exam.scores.begin(), exam.scores.end());
        if (!exam.last && !exam.scores.empty())
            exam.last = exam.scores.back();
        if (!exam.best && !exam.last)
            continue;
        const auto stored = number_member(entry, "attempts");
        // The larger count wins: 7 stored with 5 scores gives 7, 3 stored with 5 scores gives 5. A
        // negative stored count is taken as 0.
        exam.attempts = std::max(stored && *stored >= 0 ? static_cast<int>(*stored) : 0,
                                 static_cast<int>(exam.scores.size()));
        if (!exam.scores.empty()) {
            // With fewer than five scores the average is over those there are; with 50, 60, 70,
            // 80, 90, 100 the first is dropped and the result is 80.
            const std::size_t n = std::min(exam.scores.size(), RECENT);
            exam.recent_average =
                std::accumulate(exam.scores.end() - static_cast<std::ptrdiff_t>(n),
                                exam.scores.end(), 0.0) /
                static_cast<double>(n);
        }
        exam.trend = score_trend(exam.scores);
        exams.push_back(std::move(exam));
    }
    return exams;
}

QString percent_text(double percent) {
    return QString::number(percent, 'f', 1) + QStringLiteral(" %");
}

const std::vector<QString>& progress_table_headers() {
    static const std::vector<QString> headers = {
        QStringLiteral("Exam"), QStringLiteral("Attempts"),       QStringLiteral("Best"),
        QStringLiteral("Last"), QStringLiteral("Last 5 average"), QStringLiteral("Trend")};
    return headers;
}

std::vector<QString> progress_table_row(const ExamProgress& exam) {
    const QString none = QStringLiteral("—");
    const auto shown = [&none](const std::optional<double>& value) {
        return value ? percent_text(*value) : none;
    };
    // The cells must keep the order of progress_table_headers().
    return {exam.exam_key,    QString::number(exam.attempts), shown(exam.best),
            shown(exam.last), shown(exam.recent_average),     trend_text(exam.trend)};
}

std::vector<WeakSubject> weakest_subjects(const std::vector<AnsweredTally>& tallies, int floor,
                                          int count) {
    std::vector<WeakSubject> subjects;
    for (const AnsweredTally& tally : tallies) {
        // The test for 0 looks redundant but protects the division below when `floor` is 0 or
        // negative.
        if (tally.answered < floor || tally.answered <= 0 || tally.subject.isEmpty())
            continue;
        subjects.push_back(
            {tally.subject, tally.answered, tally.correct, 100.0 * tally.correct / tally.answered});
    }
    std::sort(subjects.begin(), subjects.end(), [](const WeakSubject& a, const WeakSubject& b) {
        // Exact comparison of the shares: correct_a / answered_a against correct_b / answered_b.
        const long long left = static_cast<long long>(a.correct) * b.answered;
        const long long right = static_cast<long long>(b.correct) * a.answered;
        if (left != right)
            return left < right;
        return a.subject < b.subject;
    });
    // A count of 0 or less empties the list; max() keeps a negative one from becoming a huge size.
    if (static_cast<int>(subjects.size()) > count)
        subjects.resize(static_cast<std::size_t>(std::max(0, count)));
    return subjects;
}

}  // namespace quelvo
