// quelvo-bank-check [BASE_DIR]: loads the question bank exactly as the app does at start-up,
// prints the same console lines and audit, then what the audit cannot show: answers that were
// not recognized, skipped and duplicate entries, empty texts and fuzzy file matches, and per
// subject how many questions carry no explanation (information, not a finding).
// Exit status: 0 when every subject came from its own file without findings, 1 otherwise,
// 2 when the check cannot run.

#include "bank/bank_loader.h"
#include "findings.h"
#include "left_to_exit.h"
#include "paths/path_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const auto sink = quelvo::stdout_sink();
    if (args.size() > 1 || (args.size() == 1 && args[0].startsWith(QLatin1Char('-')))) {
        std::fputs("usage: quelvo-bank-check [BASE_DIR]\n", stderr);
        return 2;
    }
    if (args.size() == 1) {
        const QFileInfo base(args[0]);
        if (!base.isDir()) {
            sink(QStringLiteral("[ERROR] Not a folder: ") + args[0]);
            return 2;
        }
        quelvo::paths::override_base_dir({QDir::cleanPath(base.absoluteFilePath()), std::nullopt});
    }

    quelvo::BankLoader loader([] { return quelvo::paths::assets_dir_candidates(); }, sink);
    // The bank and the reports live until the process ends, and are not freed then.
    auto& reports = quelvo::bank_check::left_to_exit<std::vector<quelvo::SubjectLoadReport>>();
    loader.set_report_observer([&](const quelvo::SubjectLoadReport& r) { reports.push_back(r); });
    const quelvo::QuestionBank& bank =
        quelvo::bank_check::left_to_exit<quelvo::QuestionBank>(loader.load_full_question_bank());
    quelvo::audit_loaded_subjects(bank, sink);

    // For information only: explanations are optional and do not change the exit status.
    sink(QStringLiteral("=== Explanations ==="));
    for (const QString& line : quelvo::bank_check::describe_explanations(bank))
        sink(line);
    sink(QString());
    const auto findings = quelvo::bank_check::describe_findings(reports);
    sink(QStringLiteral("=== Bank Check Findings ==="));
    if (findings.count == 0)
        sink(QStringLiteral("No findings."));
    for (const QString& line : findings.lines)
        sink(line);
    qsizetype missing = 0;
    qsizetype unreadable = 0;
    for (const auto& r : reports) {
        missing += r.outcome == quelvo::SubjectLoadReport::Outcome::not_found;
        unreadable += r.outcome == quelvo::SubjectLoadReport::Outcome::unreadable;
    }
    sink(QStringLiteral("=== %1 findings; %2 subjects without a file, %3 unreadable ===")
             .arg(findings.count)
             .arg(missing)
             .arg(unreadable));
    return findings.count == 0 && quelvo::bank_check::all_subjects_from_own_files(reports) ? 0 : 1;
}
