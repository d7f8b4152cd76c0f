#pragma once

// The cohort of a centre, read from the server with SQL aggregates: each student's attempts
// per exam (best, last, how many), a student's scores over time, and the cohort's weakest
// subjects. All filtered by a date range, an exam and a PC.

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <vector>

namespace quelvo {

inline constexpr int PASS_PERCENT = 50;

// Empty fields do not filter. The days are the PCs' local days, both included.
struct CohortFilter {
    QDate from, to;
    QString exam_key;
    QString pc;
};

struct CohortRow {
    QString student;
    QString exam_key;
    int attempts = 0;
    int best = 0;  // score percent
    int last = 0;  // of the newest attempt
    QDateTime last_taken;
};

inline bool passed(int score_percent) {
    return score_percent >= PASS_PERCENT;
}

// By student, then exam; nothing (with the reason) on failure.
std::optional<std::vector<CohortRow>> cohort_rows(QSqlDatabase& server, const CohortFilter& filter,
                                                  QString* why);

struct TrendPoint {
    QDateTime taken;
    int score_percent = 0;
};

// One student's attempts at one exam, oldest first.
std::optional<std::vector<TrendPoint>> student_trend(QSqlDatabase& server, const QString& student,
                                                     const QString& exam_key,
                                                     const CohortFilter& filter, QString* why);

struct SubjectShare {
    QString subject;
    qint64 answered = 0;  // questions asked, answered or not
    qint64 correct = 0;
    double share() const { return answered > 0 ? double(correct) / double(answered) : 0.0; }
};

// The subjects of the cohort's answers, the weakest first (at most `limit`).
std::optional<std::vector<SubjectShare>> weakest_subjects(QSqlDatabase& server,
                                                          const CohortFilter& filter, int limit,
                                                          QString* why);

// The exams and PCs on the server, for the filters' choices.
std::optional<std::vector<QString>> server_exam_keys(QSqlDatabase& server, QString* why);
std::optional<std::vector<QString>> server_pcs(QSqlDatabase& server, QString* why);

}  // namespace quelvo
