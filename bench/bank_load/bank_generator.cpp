/*
 * Builds a bank of question files from random words, as JSON text joined by hand.
 * write_synthetic_bank walks the subject catalogue and, for each row, gathers the entries made by
 * question() into one string before writing that subject's file. One random generator with a fixed
 * seed runs through all entries and files, so the same arguments and catalogue give the same
 * bytes, and an extra draw anywhere shifts the random text after it.
 */
#include "bank_generator.h"

#include "bank/catalogue.h"

#include <QFile>

#include <random>
#include <string>

namespace quelvo::bench {
namespace {

// The curly quotes and the accent put non-ASCII text into the bank. Words go into the JSON
// unescaped, so none may hold a plain double quote or a backslash.
const char* WORDS[] = {"policy",    "service",  "budget",   "officer", "ministry", "regulation",
                       "procedure", "records",  "approval", "federal", "council",  "audit",
                       "tender",    "“quoted”", "café",     "reform",  "planning", "statute"};

std::string words(std::mt19937& rng, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ' ';
        out += WORDS[rng() % std::size(WORDS)];
    }
    return out;
}

std::string in_quotes(const std::string& s) {
    return '"' + s + '"';
}

// One question in the shape chosen by `shape`.
std::string question(std::mt19937& rng, int index, int shape) {
    const std::string text = "Question " + std::to_string(index) + ": " + words(rng, 16) + "?";
    std::string opt[4];
    for (auto& o : opt)
        o = words(rng, 7);
    const int correct = static_cast<int>(rng() % 4);
    const std::string lower(1, static_cast<char>('a' + correct));
    const std::string upper(1, static_cast<char>('A' + correct));
    auto object_options = [&](bool lower_keys) {
        std::string s = "{";
        for (int i = 0; i < 4; ++i) {
            if (i)
                s += ", ";
            s += in_quotes(std::string(1, static_cast<char>((lower_keys ? 'a' : 'A') + i))) + ": " +
                 in_quotes(opt[i]);
        }
        return s + "}";
    };
    auto list_options = [&](const char* sep) {
        std::string s = "[";
        for (int i = 0; i < 4; ++i) {
            if (i)
                s += ", ";
            s += in_quotes(std::string(1, static_cast<char>('A' + i)) + sep + opt[i]);
        }
        return s + "]";
    };
    // Entry 5 of file 2 arrives as shape 7, and 7 % 6 = 1 picks the lettered list with an
    // upper-case answer.
    switch (shape % 6) {
        case 0:
            return "{\"question\": " + in_quotes(text) + ", \"options\": " + object_options(true) +
                   ", \"correct_option\": " + in_quotes(lower) + "}";
        case 1:
            return "{\"question\": " + in_quotes(text) + ", \"options\": " + list_options(". ") +
                   ", \"answer\": " + in_quotes(upper) + "}";
        case 2:
            // The answer is the option's text with a space on each side, so it equals the option
            // only once trimmed.
            return "{\"question\": " + in_quotes(text) + ", \"options\": " + object_options(false) +
                   ", \"correct_answer\": " + in_quotes(" " + opt[correct] + " ") + "}";
        case 3:
            return "{\"Question\": " + in_quotes(text) + ", \"options\": " + object_options(false) +
                   ", \"CorrectOption\": " + in_quotes(upper) +
                   ", \"explanation\": " + in_quotes(words(rng, 12)) + "}";
        case 4:
            return "{\"title\": " + in_quotes(text) + ", \"options\": " + list_options(") ") +
                   ", \"CorrectAnswer\": " + in_quotes(opt[correct]) + "}";
        default:
            return "{\"question\": " + in_quotes(text) + ", \"options\": " + list_options(" - ") +
                   ", \"answer\": " + in_quotes(opt[correct]) + "}";
    }
}

}  // namespace

std::uint64_t write_synthetic_bank(const QString& assets_folder, int questions_per_file,
                                   int subjects) {
    std::mt19937 rng(20260101);
    std::uint64_t total = 0;
    int file_index = 0;
    for (const auto& row : subject_catalogue()) {
        if (subjects >= 0 && file_index >= subjects)
            break;
        std::string body;
        std::string previous;
        for (int i = 0; i < questions_per_file; ++i) {
            std::string entry;
            // In a file of 300, entries 49, 99 and so on to 299 repeat the one before, while 96,
            // 193 and 290 are broken: a bare string when odd, an object without options or answer
            // when even. The duplicate test comes first, so it wins at 4849, where both hold.
            if (i % 50 == 49)
                entry = previous;  // a duplicate
            else if (i % 97 == 96)
                entry = i % 2 ? "\"a stray text\"" : "{\"question\": \"no answer\"}";
            else
                entry = question(rng, i, i + file_index);
            if (i)
                body += ",\n  ";
            body += entry;
            previous = entry;
        }
        const bool wrapped = file_index % 3 == 0;
        const std::string doc = wrapped
                                    ? "{\"subject\": \"x\", \"questions\": [\n  " + body + "\n]}\n"
                                    : "[\n  " + body + "\n]\n";
        QFile f(assets_folder + QLatin1Char('/') + preferred_file_name(row));
        // A file that cannot be opened ends the run with 0, which main takes as failure; files
        // already written stay in the folder.
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(doc.data(), static_cast<qint64>(doc.size()));
        total += doc.size();
        ++file_index;
    }
    return total;
}

}  // namespace quelvo::bench
