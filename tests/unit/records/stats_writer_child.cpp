// A second process for the statistics store's safety tests, started with QProcess:
//   stats_writer_child FILE kill-before-commit|kill-mid-write STUDENT
//       records one attempt and dies abruptly just before the file is replaced (after writing
//       half a file, for kill-mid-write), as a crash or a killed process would.
//   stats_writer_child FILE record STUDENT COUNT
//       records COUNT attempts for STUDENT and COUNT for "Both"; exits 0 when all were saved.
#include "stats_test_support.h"

#include "records/replacing_file.h"

#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

namespace {

[[noreturn]] void die_abruptly() {
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), quelvo::testing::KILLED_EXIT_CODE);
#else
    raise(SIGKILL);
#endif
    std::abort();
}

std::unique_ptr<quelvo::StatsStore> open_store(const char* file) {
    return std::make_unique<quelvo::StatsStore>(
        QString::fromLocal8Bit(file), [] { return QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9)); },
        [](const QString& line) { std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData()); });
}

}  // namespace

int main(int argc, char** argv) {
    using quelvo::testing::practice;
    if (argc >= 4 && (std::strcmp(argv[2], "kill-before-commit") == 0 ||
                      std::strcmp(argv[2], "kill-mid-write") == 0)) {
        const bool half_written = std::strcmp(argv[2], "kill-mid-write") == 0;
        auto store = open_store(argv[1]);
        store->set_before_commit([&](quelvo::ReplacingFile& file) {
            if (half_written)
                file.write(QByteArray(1 << 20, '{'));
            die_abruptly();
        });
        store->record_exam_result(QString::fromLocal8Bit(argv[3]), practice("Ethics", 90));
        return 3;  // not reached: the commit hook ends the process
    }
    if (argc >= 5 && std::strcmp(argv[2], "record") == 0) {
        auto store = open_store(argv[1]);
        const QString student = QString::fromLocal8Bit(argv[3]);
        const int count = std::atoi(argv[4]);
        for (int i = 0; i < count; ++i) {
            store->record_exam_result(student, practice("Shared", 50));
            store->record_exam_result("Both", practice("Shared", 50));
        }
        // A recording that met the other's lock for long leaves its attempt to the end.
        store->write_pending_before_exit();
        return store->unsaved_attempts() == 0 ? 0 : 1;
    }
    std::fputs("usage: stats_writer_child FILE MODE STUDENT [COUNT]\n", stderr);
    return 2;
}
