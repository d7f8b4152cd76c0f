/*
 * Runs the trainer's commands from the command line: it picks a handler by the first argument,
 * checks the arguments, connects to the server, and then reads figures or makes a change there.
 * Arguments, and for a roster the whole file, are checked before a connection is opened, so a
 * mistyped command never reaches the server. Both table commands end in one writer, which produces
 * a PDF, a CSV file or CSV on standard output. Each handler returns the exit status of the
 * process.
 */
#include "trainer_commands.h"

#include "bank/bank_loader.h"
#include "bank/catalogue.h"
#include "centre/server_connection.h"
#include "paths/path_utils.h"
#include "reports/report_files.h"
#include "trainer/cohort_query.h"
#include "trainer/item_query.h"
#include "trainer/pin_login.h"
#include "trainer/roster_csv.h"
#include "trainer/trainer_tables.h"

#include <QDateTime>
#include <QFile>

#include <cstdio>
#include <map>
#include <optional>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace quelvo::centre_tool {
namespace {

void error(const QString& line) {
    std::fputs((QStringLiteral("[ERROR] ") + line + QLatin1Char('\n')).toUtf8().constData(),
               stderr);
}

// Goes to standard error like the errors do: without --csv or --pdf, standard output carries the
// table, and a stray line there would end up inside the CSV.
void info(const QString& line) {
    std::fputs((QStringLiteral("[INFO] ") + line + QLatin1Char('\n')).toUtf8().constData(), stderr);
}

// Returns the status for a wrong command line, so that a handler can leave with a plain return
// usage().
int usage() {
    std::fputs(
        "usage: quelvo-centre report \"CONNINFO\" [--csv FILE | --pdf FILE] "
        "[--from YYYY-MM-DD] [--to YYYY-MM-DD] [--exam NAME] [--pc NAME]\n"
        "       quelvo-centre items \"CONNINFO\" --subject NAME [--csv FILE | --pdf FILE]\n"
        "       quelvo-centre roster \"CONNINFO\" FILE\n"
        "       quelvo-centre reset-pin \"CONNINFO\" NAME\n",
        stderr);
    return 2;
}

// "--name value" pairs after the positional arguments; nothing when one is unknown or lacks
// its value.
std::optional<std::map<QString, QString>> options(const QStringList& args, qsizetype from,
                                                  const QStringList& known) {
    std::map<QString, QString> out;
    // Steps over a name and its value together: for report CONNINFO --csv a.csv, the pair at 2 and
    // 3 is stored and i = 4 ends the loop. A repeated option is refused as well. A value is taken
    // as it stands, so --csv --pdf stores "--pdf" as the file name.
    for (qsizetype i = from; i < args.size(); i += 2) {
        if (!known.contains(args[i]) || i + 1 >= args.size() || out.count(args[i]))
            return std::nullopt;
        out[args[i]] = args[i + 1];
    }
    return out;
}

// The table to a file, or as CSV to standard output.
int write_table(const ExportTable& csv_form, const ExportTable& pdf_form,
                const std::map<QString, QString>& opts) {
    const auto csv = opts.find(QStringLiteral("--csv"));
    const auto pdf = opts.find(QStringLiteral("--pdf"));
    // At most one of the two options is set here, because output_options refuses them together.
    if (pdf != opts.end()) {
        const std::optional<QByteArray> bytes = table_pdf(pdf_form, QDateTime::currentDateTime());
        // When table_pdf gives nothing, the write is not tried; one message covers both failures.
        if (!bytes || !reports::write_report_file(pdf->second, *bytes)) {
            error(QStringLiteral("The PDF could not be written to %1").arg(pdf->second));
            return 1;
        }
        info(QStringLiteral("Written: %1").arg(pdf->second));
        return 0;
    }
    const QByteArray bytes = table_csv(csv_form);
    if (csv != opts.end()) {
        if (!reports::write_report_file(csv->second, bytes)) {
            error(QStringLiteral("The CSV file could not be written to %1").arg(csv->second));
            return 1;
        }
        info(QStringLiteral("Written: %1").arg(csv->second));
        return 0;
    }
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);  // the CSV's own CRLF line ends, unchanged
#endif
    // Output is buffered, so a full disk or a closed pipe may show only at the flush. Both the
    // byte count and the flush must succeed for status 0.
    const bool ok = std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout) ==
                        static_cast<size_t>(bytes.size()) &&
                    std::fflush(stdout) == 0;
    return ok ? 0 : 1;
}

// Options start at index 2, after the command and CONNINFO. The names in more are the command's
// own, added to the two output options that the table commands share.
std::optional<std::map<QString, QString>> output_options(const QStringList& args,
                                                         const QStringList& more) {
    auto opts =
        options(args, 2, QStringList{QStringLiteral("--csv"), QStringLiteral("--pdf")} + more);
    if (opts && opts->count(QStringLiteral("--csv")) && opts->count(QStringLiteral("--pdf")))
        return std::nullopt;
    return opts;
}

// Reports a failure itself, so callers only return 1 on null. The caller owns the connection and
// keeps it until its last use of database().
std::unique_ptr<ServerConnection> connect(const QString& conninfo) {
    auto server = std::make_unique<ServerConnection>(conninfo);
    QString why;
    if (!server->open(&why)) {
        error(QStringLiteral("The server cannot be reached: %1").arg(why));
        return nullptr;
    }
    return server;
}

// Has three outcomes: a null QDate when the option is absent, the date when it is valid, and
// nothing when it cannot be read. So 2024-02-30 gives nothing and ends in usage(), while leaving
// --from out is fine.
std::optional<QDate> day_option(const std::map<QString, QString>& opts, const char* name) {
    const auto it = opts.find(QLatin1String(name));
    if (it == opts.end())
        return QDate();
    const QDate day = QDate::fromString(it->second, Qt::ISODate);
    if (!day.isValid())
        return std::nullopt;
    return day;
}

int report(const QStringList& args) {
    const auto opts = output_options(args, {QStringLiteral("--from"), QStringLiteral("--to"),
                                            QStringLiteral("--exam"), QStringLiteral("--pc")});
    // The test of opts keeps a failed parse from being dereferenced; the single check below then
    // covers all three values.
    const auto from = opts ? day_option(*opts, "--from") : std::nullopt;
    const auto to = opts ? day_option(*opts, "--to") : std::nullopt;
    if (!opts || !from || !to)
        return usage();
    CohortFilter filter;
    filter.from = *from;
    filter.to = *to;
    if (opts->count(QStringLiteral("--exam")))
        filter.exam_key = opts->at(QStringLiteral("--exam"));
    if (opts->count(QStringLiteral("--pc")))
        filter.pc = opts->at(QStringLiteral("--pc"));
    const auto server = connect(args[1]);
    if (!server)
        return 1;
    QString why;
    const auto rows = cohort_rows(server->database(), filter, &why);
    if (!rows) {
        error(QStringLiteral("The cohort cannot be read: %1").arg(one_line(why)));
        return 1;
    }
    // The cohort has one form for both outputs, unlike the items table, which is built separately
    // for CSV and PDF.
    const ExportTable table = cohort_table(*rows, filter);
    return write_table(table, table, *opts);
}

// The subject's questions from the bank of this installation, for their texts. A subject that
// is not in the catalogue or has no file here gives no texts (the figures are shown all the
// same).
QHash<QString, ItemText> bank_texts(const QString& subject) {
    for (const CatalogueRow& row : subject_catalogue()) {
        // The comparison is exact and case-sensitive, so --subject has to match the catalogue's
        // display name to get texts.
        if (display_name(row) != subject)
            continue;
        BankLoader loader([] { return paths::assets_dir_candidates(); }, [](const QString&) {});
        return item_texts(loader.load_questions_by_filename(preferred_file_name(row)));
    }
    return {};
}

int items(const QStringList& args) {
    const auto opts = output_options(args, {QStringLiteral("--subject")});
    if (!opts || !opts->count(QStringLiteral("--subject")))
        return usage();
    const QString subject = opts->at(QStringLiteral("--subject"));
    const auto server = connect(args[1]);
    if (!server)
        return 1;
    QString why;
    const auto tallies = server_item_tallies(server->database(), subject, &why);
    if (!tallies) {
        error(QStringLiteral("The answers cannot be read: %1").arg(one_line(why)));
        return 1;
    }
    // An empty result is not an error: the note is printed, and the table is still written and
    // decides the exit status.
    if (tallies->empty())
        info(QStringLiteral("No answers to questions of %1 on the server").arg(subject));
    std::vector<ItemFigures> figures;
    for (const ItemTally& t : *tallies)
        figures.push_back(item_figures(t));
    const QHash<QString, ItemText> texts = bank_texts(subject);
    return write_table(items_table(subject, figures, texts, ItemsForm::csv),
                       items_table(subject, figures, texts, ItemsForm::pdf), *opts);
}

// All or nothing before the server is involved: every problem in the file is listed with its line,
// and a single one stops the import before a connection is made.
int roster(const QStringList& args) {
    if (args.size() != 3)
        return usage();
    QFile file(args[2]);
    if (!file.open(QIODevice::ReadOnly)) {
        error(QStringLiteral("The roster cannot be read: %1").arg(args[2]));
        return 1;
    }
    const RosterFile parsed = parse_roster_csv(file.readAll());
    if (!parsed.problems.empty()) {
        for (const RosterProblem& p : parsed.problems)
            error(QStringLiteral("%1, line %2: %3").arg(args[2]).arg(p.line).arg(p.reason));
        error(QStringLiteral("Nothing of the roster is imported"));
        return 1;
    }
    const auto server = connect(args[1]);
    if (!server)
        return 1;
    QString why;
    const std::optional<int> written = import_roster(server->database(), parsed.entries, &why);
    if (!written) {
        error(QStringLiteral("The roster could not be imported: %1").arg(one_line(why)));
        return 1;
    }
    info(QStringLiteral("%1 students on the roster").arg(*written));
    return 0;
}

// The name must be one argument, so a name with spaces needs quotes; unquoted it makes more than
// three arguments and ends in usage().
int reset(const QStringList& args) {
    if (args.size() != 3)
        return usage();
    const auto server = connect(args[1]);
    if (!server)
        return 1;
    QString why;
    if (!reset_pin(server->database(), args[2], &why)) {
        error(QStringLiteral("The PIN is not reset: %1").arg(one_line(why)));
        return 1;
    }
    info(QStringLiteral("%1 sets a new PIN at the next login").arg(args[2]));
    return 0;
}

}  // namespace

// Holds the same names as the dispatch in run_trainer_command; a name added only here would end in
// usage().
bool is_trainer_command(const QString& command) {
    return command == QLatin1String("report") || command == QLatin1String("items") ||
           command == QLatin1String("roster") || command == QLatin1String("reset-pin");
}

int run_trainer_command(const QStringList& args) {
    // Guarantees args[1], the CONNINFO, which report and items read without a size check of their
    // own.
    if (args.size() < 2)
        return usage();
    if (args[0] == QLatin1String("report"))
        return report(args);
    if (args[0] == QLatin1String("items"))
        return items(args);
    if (args[0] == QLatin1String("roster"))
        return roster(args);
    if (args[0] == QLatin1String("reset-pin"))
        return reset(args);
    return usage();
}

}  // namespace quelvo::centre_tool
