// Feeds arbitrary bytes to the bank reader and the question rules: once from memory, and once
// as a subject file found, read and loaded through the loader.

#include "bank/bank_file_reader.h"
#include "bank/bank_loader.h"
#include "bank/subject_loading.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Kept across inputs: the reader is reused and the folder is made once per process, while the
    // report and the loader are new for each input.
    static quelvo::BankFileReader reader;
    static QTemporaryDir folder;
    static const QString file = folder.path() + QStringLiteral("/Leadership.json");

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    simdjson::dom::element document;
    quelvo::SubjectLoadReport report;
    if (!reader.parse(bytes, document)) {
        const quelvo::QuestionList list = quelvo::take_questions(document, report);
        // A question that was taken must have exactly one correct letter from A to D. The size is
        // tested first, so at(0) never reads an empty string.
        for (const auto& q : list) {
            if (q.correct.size() != 1 || q.correct.at(0) < u'A' || q.correct.at(0) > u'D')
                std::abort();
        }
    }

    // Truncating removes the tail of a longer earlier input, and closing flushes the bytes before
    // the loader reads them.
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    out.write(bytes.data(), static_cast<qint64>(bytes.size()));
    out.close();
    QStringList lines;
    quelvo::BankLoader loader([] { return QStringList{folder.path()}; },
                              [&](const QString& line) { lines << line; });
    const quelvo::QuestionList loaded = loader.load_questions_by_filename("Leadership.json");
    // Both routes must take the same number of questions, and the loader must report exactly one
    // line per file, whether the bytes parse or not.
    if (lines.size() != 1 || loaded.size() != static_cast<size_t>(report.taken))
        std::abort();
    return 0;
}
