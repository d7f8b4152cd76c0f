/*
 * Writes the results of an exam as a PDF report and opens it, either as a summary of the figures
 * or from the questions and answers themselves. Each export method gathers its data, mostly from
 * the current sitting, and passes it with the matching writer to one shared template. An empty
 * path tells the caller of failure, whether the writer gave none or a std::exception was thrown.
 */
#include "portal/student_portal.h"

#include "bank/bank_loader.h"
#include "installation_settings.h"
#include "paths/path_utils.h"
#include "reports/detailed_report.h"
#include "reports/summary_report.h"

#include <exception>

namespace quelvo {

namespace {

QString report_logo_path() {
    return paths::resource_path(QStringLiteral("assets/logo.png"));
}

// Fills in what both reports share (logo, folder, time), writes the report and opens it.
// Returns the file's path, or "" when it could not be written.
template <typename Data, typename Writer>
QString write_and_open(const QUELVO_PRO& portal, Data& data, Writer write) {
    data.logo_path = report_logo_path();
    data.folder = portal.documents_dir();
    data.timestamp = portal.now();
    const auto path = write(data);
    if (!path) {
        portal.console()(
            QStringLiteral("[ERROR] Could not write the PDF report in %1 (the disk may "
                           "be full or the folder not writable)")
                .arg(data.folder));
        return {};
    }
    // The path is returned whether or not a viewer opens the file.
    portal.open_file(*path);
    return *path;
}

}  // namespace

// The subject is read from the sitting, not from the result, so this must run while the sitting
// that gave the result is still current.
QString QUELVO_PRO::export_results_to_pdf(const ExamResult& result) {
    try {
        reports::SummaryReportData data;
        data.figures = result;
        data.student_name = student_name;
        data.subject = sitting_.current_subject.value_or(QString());
        data.mentor_comment = get_mentor_comment(reports::report_score(result.score));
        data.mentor_name = QString::fromUtf8(settings::MENTOR_NAME);
        data.mentor_contact = QString::fromUtf8(settings::MENTOR_CONTACT_NUMBER);
        // Without analytics the list of weakest subjects keeps its default value.
        if (const auto analytics = _simulation_analytics())
            data.weakest_subjects = analytics->weakest_subjects;
        return write_and_open(*this, data, reports::write_summary_report);
    } catch (const std::exception&) {
        return {};
    }
}

QString QUELVO_PRO::export_detailed_results_to_pdf() {
    try {
        reports::DetailedReportData data;
        data.student_name = student_name;
        data.subject = sitting_.current_subject.value_or(QString());
        data.questions = sitting_.exam_questions();
        data.answers = sitting_.exam_answers();
        return write_and_open(*this, data, reports::write_detailed_report);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace quelvo
