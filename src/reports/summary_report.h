#pragma once

// The one-table summary of an exam result, on a portrait US-letter page.

#include "bank/exam_result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace quelvo::reports {

struct SummaryReportData {
    ExamResult figures;
    QString student_name;
    QString subject;
    QString mentor_comment;  // for the score, headline and second line
    QString mentor_name;
    QString mentor_contact;
    QStringList weakest_subjects;  // read only for the "Simulation Exam"
    QString logo_path;             // empty or missing: no logo
    QString folder;                // created when missing
    QDateTime timestamp;
};

// The score as the report shows it: not-a-number gives 0, then limited to 0..100.
double report_score(double score);

// "Based on your Simulation Exam, focus more on:" and the bullet pairs, or empty when no
// subject remains after dropping empty names and repeats.
QString simulation_advice(const QStringList& weakest_subjects);

// Writes the report into data.folder and returns its full path; nothing on failure.
std::optional<QString> write_summary_report(const SummaryReportData& data);

}  // namespace quelvo::reports
