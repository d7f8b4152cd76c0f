/*
 * Turns one subject file into questions and a report of what was found on the way. The file is
 * located, read and parsed; each raw object is then normalized into a shared text buffer and
 * checked against the earlier records by a hash table. Until that pass ends, records and findings
 * hold only positions and indices, because the buffer may still move as it grows. A second pass
 * copies the buffer into one block, builds the final questions from it and resolves the findings
 * to their texts. The writer and reader are reused from file to file, so one pair serves one load
 * at a time.
 */
#include "bank/subject_loading.h"

#include "bank/file_lookup.h"
#include "bank/json_text.h"
#include "bank/normalize.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace quelvo {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// Supplies the words for the top-level problem messages; the empty string at the end is reached
// only by a type the switch does not list.
QString shape_name(element_type type) {
    switch (type) {
        case element_type::ARRAY:
            return QStringLiteral("a list");
        case element_type::OBJECT:
            return QStringLiteral("an object");
        case element_type::STRING:
            return QStringLiteral("a text");
        case element_type::INT64:
        case element_type::UINT64:
        case element_type::DOUBLE:
            return QStringLiteral("a number");
        case element_type::BOOL:
            return QStringLiteral("true or false");
        case element_type::NULL_VALUE:
            return QStringLiteral("null");
    }
    return QString();
}

// Records are identical when their six texts are equal, letter case included (an explanation
// does not count). The table holds
// indices into `written` (0: free slot, else index + 1); it is open-addressed so that the
// records of a file take no heap block each.
class IdentityTable {
  public:
    IdentityTable(const TextBlockWriter& texts, const std::vector<WrittenQuestion>& written,
                  size_t expected)
        : texts_(texts), written_(written) {
        // The capacity must be a power of two, since place() reduces hashes with a mask. At least
        // two slots per expected record means grow() is not needed while `expected` holds: 100
        // records get 256 slots.
        size_t capacity = 16;
        while (capacity < expected * 2)
            capacity *= 2;
        slots_.assign(capacity, 0);
    }

    // Inserts record `index`; returns the index of an identical earlier record instead when
    // there is one.
    std::optional<size_t> insert(size_t index) {
        // Growing first keeps at least half the slots free, which is what ends the probing in
        // place(). With 16 slots the ninth distinct record triggers it, as 9 * 2 > 16. The record
        // must already be in `written_`, because hashing reads it there.
        if ((used_ + 1) * 2 > slots_.size())
            grow();
        const size_t first = place(index, slots_);
        if (first != index)
            return first;
        // Only new identities are counted. A repeated record leaves the table untouched, so the
        // caller can remove it again without any cleanup here.
        ++used_;
        return std::nullopt;
    }

  private:
    // A fast multiply-and-rotate hash over the bytes, four words at a time, seeded per
    // process so that a file cannot be made to collide on purpose.
    size_t hash(size_t index) const {
        const WrittenQuestion& q = written_[index];
        std::uint64_t h0 = seed_;
        std::uint64_t h1 = seed_ ^ 0x243F6A8885A308D3ull;
        std::uint64_t h2 = seed_ ^ 0x13198A2E03707344ull;
        std::uint64_t h3 = seed_ ^ static_cast<std::uint64_t>(q.correct);
        for (std::size_t field = 0; field < IDENTITY_TEXTS; ++field) {
            const std::string_view text = texts_.view(q.texts[field]);
            const char* bytes = text.data();
            const size_t n = text.size();
            size_t i = 0;
            // Each text goes through blocks of 32, then 16, then 8 bytes, and a final overlapping
            // word. For 45 bytes, the loop takes bytes 0 to 31, the 8-byte step 32 to 39, and the
            // last word 37 to 44, so no byte is left out.
            for (; i + 32 <= n; i += 32) {
                h0 = mix(h0, word_at(bytes + i));
                h1 = mix(h1, word_at(bytes + i + 8));
                h2 = mix(h2, word_at(bytes + i + 16));
                h3 = mix(h3, word_at(bytes + i + 24));
            }
            if (i + 16 <= n) {
                h0 = mix(h0, word_at(bytes + i));
                h1 = mix(h1, word_at(bytes + i + 8));
                i += 16;
            }
            if (i + 8 <= n) {
                h2 = mix(h2, word_at(bytes + i));
                i += 8;
            }
            // The last bytes: the last eight of the text (some hashed already) when it has as
            // many, and the length, so that texts of other lengths differ.
            std::uint64_t rest = 0;
            if (n >= 8)
                rest = word_at(bytes + n - 8);
            else if (n > 0)
                std::memcpy(&rest, bytes, n);
            // This runs for empty texts too, so the same text in option A or in option B leads to
            // different states. The length also tells a short text from one that ends in zero
            // bytes, which would fill `rest` identically.
            h3 = mix(h3 ^ static_cast<std::uint64_t>(n), rest);
        }
        const std::uint64_t h = mix(mix(mix(h0, h1), h2), h3);
        // place() uses only the low bits, so the high ones are folded into them.
        return static_cast<size_t>(h ^ (h >> 31));
    }

    // Texts start at arbitrary offsets in the buffer; memcpy reads a word there without requiring
    // alignment.
    static std::uint64_t word_at(const char* bytes) {
        std::uint64_t word;
        std::memcpy(&word, bytes, sizeof word);
        return word;
    }

    // Multiplication carries differences only towards higher bits; the rotation brings them back
    // down before the second multiplication.
    static std::uint64_t mix(std::uint64_t h, std::uint64_t word) {
        h ^= word * 0x9E3779B97F4A7C15ull;
        return ((h << 29) | (h >> 35)) * 0xBF58476D1CE4E5B9ull;
    }

    // Equal hashes are not enough to drop a record, so the texts themselves decide; the answer
    // letter goes first as the cheapest test.
    bool same(size_t a, size_t b) const {
        const WrittenQuestion& x = written_[a];
        const WrittenQuestion& y = written_[b];
        if (x.correct != y.correct)
            return false;
        for (size_t i = 0; i < IDENTITY_TEXTS; ++i) {
            if (texts_.view(x.texts[i]) != texts_.view(y.texts[i]))
                return false;
        }
        return true;
    }

    // The index found in, or put into, the slot of `index`'s identity.
    size_t place(size_t index, std::vector<uint32_t>& table) const {
        // Linear probing: start at the hashed slot and step on, wrapping at the end, until a free
        // slot or an identical record turns up. If record 0 is stored as 1 and record 1 is
        // identical, the result for record 1 is 0. The table is a parameter so that grow() can
        // fill a new one.
        const size_t mask = table.size() - 1;
        for (size_t i = hash(index) & mask;; i = (i + 1) & mask) {
            if (table[i] == 0) {
                table[i] = static_cast<uint32_t>(index + 1);
                return index;
            }
            if (same(table[i] - 1, index))
                return table[i] - 1;
        }
    }

    // Stored records all differ from each other, so each finds a free slot in the bigger table and
    // the results of place() can be ignored. Doubling keeps the size a power of two.
    void grow() {
        std::vector<uint32_t> bigger(slots_.size() * 2, 0);
        for (uint32_t s : slots_) {
            if (s != 0)
                place(s - 1, bigger);
        }
        slots_ = std::move(bigger);
    }

    // Both are references to the caller's live objects and must outlive the table. Views are taken
    // afresh for each comparison, so the buffer may be reallocated between inserts.
    const TextBlockWriter& texts_;
    const std::vector<WrittenQuestion>& written_;
    const std::uint64_t seed_ = QHashSeed::globalSeed();
    std::vector<uint32_t> slots_;
    size_t used_ = 0;
};

// The list of raw questions, or nothing with the reason.
std::optional<simdjson::dom::array> raw_question_list(element document, QString& problem) {
    // `problem` is written only on failure. A document {"questions": 5} gives "questions" is a
    // number, not a list.
    element list = document;
    if (document.is_object()) {
        std::optional<element> questions;
        for (auto field : json::as_object(document)) {
            if (field.key == "questions")
                questions = field.value;  // a repeated member keeps its later value
        }
        if (!questions) {
            problem = QStringLiteral("the top level is an object without \"questions\"");
            return std::nullopt;
        }
        list = *questions;
        if (!list.is_array()) {
            problem =
                QStringLiteral("\"questions\" is %1, not a list").arg(shape_name(list.type()));
            return std::nullopt;
        }
    }
    if (!list.is_array()) {
        problem = QStringLiteral("the top level is %1, not a list").arg(shape_name(list.type()));
        return std::nullopt;
    }
    return json::as_array(list);
}

}  // namespace

QuestionList take_questions(element document, SubjectLoadReport& report) {
    TextBlockWriter texts;
    // The local writer may go away on return: the questions hold their own references to the
    // shared block.
    return take_questions(document, report, texts);
}

QuestionList take_questions(element document, SubjectLoadReport& report, TextBlockWriter& texts) {
    QuestionList taken;
    const auto raw = raw_question_list(document, report.top_level_problem);
    if (!raw)
        return taken;

    // The texts of every record are written into the writer first; the records refer to them
    // by position until they are all written, and then become BankTexts sharing one block.
    texts.clear();
    // written[i] and positions[i] describe the same record, and later taken[i] does too. The
    // findings rely on these indices staying aligned.
    std::vector<WrittenQuestion> written;
    written.reserve(raw->size());
    std::vector<qsizetype> positions;  // file position of each taken record
    positions.reserve(raw->size());
    IdentityTable identities(texts, written, raw->size());
    // Findings name records by their index in `written` until their texts are BankTexts.
    std::vector<std::pair<qsizetype, size_t>> unrecognized;
    std::vector<std::pair<qsizetype, size_t>> duplicates;
    std::vector<std::pair<std::pair<qsizetype, size_t>, int>> empty_fields;  // -1: question

    qsizetype position = 0;
    for (element value : *raw) {
        // Counts from 1 and includes skipped elements, so positions match the file. For [q, 5, q]
        // the non-object is at 2, the duplicate at 3 with its first at 1, and the report ends with
        // 3 elements and 1 taken.
        ++position;
        if (!value.is_object()) {
            report.non_objects.push_back({position, QString()});
            continue;
        }
        NormalizeNotes notes;
        // The mark is taken before the texts are written, so truncating to it discards exactly
        // those of a duplicate. Leaving before the checks below also means that a duplicate's own
        // fallback or empty fields are not reported.
        const qsizetype mark = texts.size();
        written.push_back(write_question_item(json::as_object(value), texts, &notes));
        if (const auto first = identities.insert(written.size() - 1)) {
            duplicates.push_back({position, *first});
            written.pop_back();
            texts.truncate(mark);
            continue;
        }
        positions.push_back(position);
        const size_t index = written.size() - 1;
        const WrittenQuestion& q = written.back();
        if (notes.correct_fell_back)
            unrecognized.push_back({position, index});
        if (q.texts[0].size == 0)
            empty_fields.push_back({{position, index}, -1});
        // texts[0] is the question, so option i is at i + 1.
        for (int i = 0; i < 4; ++i) {
            if (q.texts[static_cast<size_t>(i) + 1].size == 0)
                empty_fields.push_back({{position, index}, i});
        }
    }

    // The block adds this many references in advance, so the count has to match the non-empty
    // texts requested below; empty spans take none.
    qsizetype text_count = 0;
    for (const WrittenQuestion& q : written) {
        for (const TextSpan& t : q.texts)
            text_count += t.size > 0;
    }
    SharedTextBlock block(texts, text_count);
    taken.reserve(written.size());
    for (const WrittenQuestion& q : written) {
        const auto& t = q.texts;
        taken.emplace_back(block.text(t[0]),
                           std::array<BankText, 4>{block.text(t[1]), block.text(t[2]),
                                                   block.text(t[3]), block.text(t[4])},
                           letter_text(q.correct), std::nullopt, block.text(t[EXPLANATION_TEXT]));
    }

    for (const auto& [at, index] : unrecognized)
        report.unrecognized_answers.push_back({at, taken[index].question});
    // A duplicate's own texts are gone, so it is reported with the question and position of the
    // first record.
    for (const auto& [at, first] : duplicates)
        report.duplicates.push_back({{at, taken[first].question}, positions[first]});
    for (const auto& [finding, field] : empty_fields) {
        const auto& [at, index] = finding;
        report.empty_fields.push_back({{at, taken[index].question},
                                       field < 0 ? QStringLiteral("question text")
                                                 : QStringLiteral("option ") + letter_text(field)});
    }
    report.elements = position;
    report.taken = static_cast<qsizetype>(taken.size());
    // The questions refer to the block rather than to this buffer, so it can be emptied for the
    // next file.
    texts.clear();
    return taken;
}

QString folder_list_text(const QStringList& folders) {
    QStringList quoted;
    for (const QString& f : folders)
        quoted << QLatin1Char('\'') + f + QLatin1Char('\'');
    return QLatin1Char('[') + quoted.join(QLatin1String(", ")) + QLatin1Char(']');
}

// Failures are not thrown from here but returned as an outcome with console lines, and `questions`
// is then empty.
SubjectLoad load_subject(const QStringList& folders, const QString& preferred_file_name,
                         BankFileReader& reader, TextBlockWriter& texts, LoadBudget* budget) {
    SubjectLoad out;
    out.report.preferred_file_name = preferred_file_name;

    const auto located = locate_json_file(folders, preferred_file_name);
    if (!located) {
        out.report.outcome = SubjectLoadReport::Outcome::not_found;
        out.lines << QStringLiteral("[WARN] Asset not found for: ") + preferred_file_name
                  << QStringLiteral("[WARN] Looked in: ") + folder_list_text(folders);
        return out;
    }
    out.report.path = located->path;
    out.report.fuzzy = located->fuzzy;

    // Declared at function level so that the share lasts through reading and normalizing and ends
    // on return. Anything but a regular file counts as 0 bytes, and a larger file as
    // MAX_BANK_FILE_BYTES.
    std::optional<LoadBudgetShare> share;
    if (budget) {
        const QFileInfo info(located->path);
        const qint64 size = info.isFile() ? std::min(info.size(), MAX_BANK_FILE_BYTES) : 0;
        share.emplace(*budget, size);
    }
    element document;
    if (auto error = reader.read(located->path, document)) {
        reader.release_large_buffers();
        out.report.outcome = SubjectLoadReport::Outcome::unreadable;
        out.lines << QStringLiteral("[ERROR] Unable to read %1: %2").arg(located->path, *error);
        return out;
    }
    // A file that parses but has no question list also counts as loaded, with 0 questions and the
    // reason in `top_level_problem`.
    out.report.outcome = SubjectLoadReport::Outcome::loaded;
    out.questions = take_questions(document, out.report, texts);
    // Must follow take_questions(): a simdjson element is only a view into its parser's memory.
    reader.release_large_buffers();
    out.lines << QStringLiteral("[INFO] Loaded ") + QString::number(out.questions.size()) +
                     QStringLiteral(" from ") + QFileInfo(located->path).fileName();
    return out;
}

}  // namespace quelvo
