// The trainer's views against a throwaway PostgreSQL server (tests/centre/test_server.sh):
// item analysis of one subject with 1,000 questions and 200,000 answers, and the cohort view
// of 1,000 students (their rows, and the weakest subjects over the same answers). Prints the
// median of five runs of each, from the query to the finished table.

#include "analysis/item_figures.h"
#include "bench/support/bench_timing.h"
#include "centre/roster_schema.h"
#include "centre/server_connection.h"
#include "centre/server_schema.h"
#include "trainer/cohort_query.h"
#include "trainer/item_query.h"
#include "trainer/trainer_tables.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace quelvo;

// 4,000 sittings of 50 questions give the 200,000 answers. QUESTIONS is also the item count that
// main expects back, so the data made in load must reach every question.
constexpr int SITTINGS = 4000, PER_SITTING = 50, QUESTIONS = 1000, STUDENTS = 1000;

// True only when the script ends within two minutes with exit code 0; a bash that cannot be
// started also gives false. The script's error output goes straight to this program's stderr.
bool server_script(const QString& action, const QString& state) {
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.start(QStringLiteral("bash"),
                 {QStringLiteral(QUELVO_SOURCE_DIR "/tests/centre/test_server.sh"), action, state});
    return script.waitForFinished(120000) && script.exitCode() == 0;
}

// Trimmed because a line break at the end of the file would otherwise become part of the value. An
// unreadable file gives an empty string.
QString read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

// Prints the database's own message on failure, so callers only need to pass the false on.
bool exec(QSqlDatabase& db, const QString& sql) {
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    std::fprintf(stderr, "%s\n", query.lastError().text().toUtf8().constData());
    return false;
}

// 4,000 sittings of 50 different questions each, of 1,000 students at 30 PCs; the chance of a
// right answer grows with the student's ability.
bool load(QSqlDatabase& db) {
    QString why;
    // The steps run in this order and stop at the first failure, so `why` holds the message of the
    // step that failed.
    if (!migrate_server(db, &why) || !grant_app_role(db, QStringLiteral("quelvo_app"), &why) ||
        !grant_roster_rights(db, QStringLiteral("quelvo_app"), QStringLiteral("quelvo_trainer"),
                             &why)) {
        std::fprintf(stderr, "%s\n", why.toUtf8().constData());
        return false;
    }
    // The sitting number in hex fills the last 12 digits of the id, so sitting 255 ends in
    // 0000000000ff. Both inserts build the id this way, which ties a sitting's answers to its
    // attempt.
    const QString key =
        QStringLiteral("('00000000-0000-0000-0000-' || lpad(to_hex(s), 12, '0'))::uuid");
    // Steps of 20 modulo 1,000 keep the 50 questions of a sitting different: sitting 1 takes 37,
    // 57 and so on up to 997, then 17. Over 4,000 sittings each question gets 200 answers. The
    // chance of a right answer runs from 0.30 to 0.84 by s % 10, which is fixed per student
    // because 10 divides 1,000. The doubled percent signs become SQL's modulo operator after the
    // arguments are filled in. ANALYZE comes last so that the planner has statistics on the loaded
    // rows.
    return exec(db, QStringLiteral(
                        "INSERT INTO question_record SELECT gen_random_uuid(), %1, 'Centre',"
                        " 'PC-' || (s %% 30), 'Student ' || (s %% %2), 'Bench', 'simulation',"
                        " 'Bench', 'q' || lpad(((s * 37 + k * 20) %% %3)::text, 4, '0'),"
                        " CASE WHEN random() < 0.3 + 0.06 * (s %% 10) THEN 'A'"
                        " ELSE chr(66 + floor(random() * 3)::int) END, 'A',"
                        " timestamp '2026-11-01' + s * interval '5 minutes', 1"
                        " FROM generate_series(1, %4) s, generate_series(0, %5) k")
                        .arg(key)
                        .arg(STUDENTS)
                        .arg(QUESTIONS)
                        .arg(SITTINGS)
                        .arg(PER_SITTING - 1)
                        .replace(QStringLiteral("%%"), QStringLiteral("%"))) &&
           exec(db, QStringLiteral(
                        "INSERT INTO attempt SELECT %1, 'Centre', 'PC-' || (s %% 30),"
                        " 'Student ' || (s %% %2), CASE WHEN s %% 2 = 0 THEN 'Law' ELSE 'Ethics'"
                        " END, 'simulation', 'Bench', timestamp '2026-11-01' + s * interval '5"
                        " minutes', 1, 50, 50, 25, 25, (s * 7) %% 101, '', NULL, now()"
                        " FROM generate_series(1, %3) s")
                        .arg(key)
                        .arg(STUDENTS)
                        .arg(SITTINGS)
                        .replace(QStringLiteral("%%"), QStringLiteral("%"))) &&
           exec(db, QStringLiteral("ANALYZE"));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir state;
    if (!server_script(QStringLiteral("start"), state.path())) {
        std::fprintf(stderr, "the throwaway server did not start\n");
        return 1;
    }
    // PostgreSQL's client library finds the password file through this variable, so it must be set
    // before the connection opens.
    qputenv("PGPASSFILE", (state.path() + QStringLiteral("/pgpass")).toLocal8Bit());
    // Stays 1 unless the measurements run and the item count is right. The block below ends the
    // connection's life before the server is stopped.
    int status = 1;
    {
        ServerConnection server(read(state.filePath(QStringLiteral("conninfo"))));
        QString why;
        if (server.open(&why) && load(server.database())) {
            std::size_t items = 0, rows = 0;
            // The counts are overwritten by each run, so the last run's are printed. A failed
            // query counts as an empty list, which leaves `items` at 0 and makes the exit status
            // 1.
            const double item_ms = bench::median_ms(5, [&] {
                const auto tallies =
                    server_item_tallies(server.database(), QStringLiteral("Bench"), &why);
                std::vector<ItemFigures> figures;
                for (const ItemTally& t : tallies.value_or(std::vector<ItemTally>{}))
                    figures.push_back(item_figures(t));
                items =
                    items_table(QStringLiteral("Bench"), figures, {}, ItemsForm::csv).rows.size();
            });
            const double cohort_ms = bench::median_ms(5, [&] {
                const auto cohort = cohort_rows(server.database(), {}, &why);
                const auto weakest = weakest_subjects(server.database(), {}, 5, &why);
                // A failed weakest-subjects query adds a million to the row count, so 1,000 rows
                // would print as 1001000 and stand out. The exit status depends on the item count
                // alone.
                rows = cohort_table(cohort.value_or(std::vector<CohortRow>{}), {}).rows.size() +
                       (weakest ? 0 : 1000000);
            });
            std::printf("item_analysis_questions: %zu questions\n", items);
            std::printf("item_analysis_1000q_200000a: %.1f ms\n", item_ms);
            std::printf("cohort_rows: %zu rows\n", rows);
            std::printf("cohort_1000_students: %.1f ms\n", cohort_ms);
            status = items == QUESTIONS ? 0 : 1;
        } else {
            std::fprintf(stderr, "%s\n", why.toUtf8().constData());
        }
    }
    // Reached after a failed open or load too, so the server does not outlive the benchmark.
    server_script(QStringLiteral("stop"), state.path());
    return status;
}
