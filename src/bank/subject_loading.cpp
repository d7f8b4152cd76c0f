#include "bank/subject_loading.h"

#include "bank/file_lookup.h"
#include "bank/json_text.h"
#include "bank/normalize.h"

#include <QFileInfo>
#include <QHash>

#include <unordered_set>

namespace quelvo {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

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

// Records are identical when their six texts are equal, letter case included.
struct Identity {
    const QuestionList* list;
    size_t operator()(size_t i) const {
        const QuestionItem& q = (*list)[i];
        size_t h = qHash(q.question);
        for (const QString& o : q.options)
            h = h * 1000003u ^ qHash(o);
        return h * 1000003u ^ qHash(q.correct);
    }
    bool operator()(size_t a, size_t b) const {
        const QuestionItem& x = (*list)[a];
        const QuestionItem& y = (*list)[b];
        return x.question == y.question && x.options == y.options && x.correct == y.correct;
    }
};

// The list of raw questions, or nothing with the reason.
std::optional<simdjson::dom::array> raw_question_list(element document, QString& problem) {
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
    QuestionList taken;
    const auto raw = raw_question_list(document, report.top_level_problem);
    if (!raw)
        return taken;

    taken.reserve(raw->size());
    std::vector<qsizetype> positions;  // file position of each taken record
    positions.reserve(raw->size());
    Identity identity{&taken};
    std::unordered_set<size_t, Identity, Identity> seen(raw->size(), identity, identity);

    qsizetype position = 0;
    for (element value : *raw) {
        ++position;
        if (!value.is_object()) {
            report.non_objects.push_back({position, QString()});
            continue;
        }
        NormalizeNotes notes;
        taken.push_back(normalize_question_item(json::as_object(value), &notes));
        const auto [it, inserted] = seen.insert(taken.size() - 1);
        if (!inserted) {
            report.duplicates.push_back({{position, taken.back().question}, positions[*it]});
            taken.pop_back();
            continue;
        }
        positions.push_back(position);
        const QuestionItem& q = taken.back();
        if (notes.correct_fell_back)
            report.unrecognized_answers.push_back({position, q.question});
        if (q.question.isEmpty())
            report.empty_fields.push_back(
                {{position, q.question}, QStringLiteral("question text")});
        for (int i = 0; i < 4; ++i) {
            if (q.options[static_cast<size_t>(i)].isEmpty()) {
                report.empty_fields.push_back(
                    {{position, q.question}, QStringLiteral("option ") + letter_text(i)});
            }
        }
    }
    report.elements = position;
    report.taken = static_cast<qsizetype>(taken.size());
    return taken;
}

QString folder_list_text(const QStringList& folders) {
    QStringList quoted;
    for (const QString& f : folders)
        quoted << QLatin1Char('\'') + f + QLatin1Char('\'');
    return QLatin1Char('[') + quoted.join(QLatin1String(", ")) + QLatin1Char(']');
}

SubjectLoad load_subject(const QStringList& folders, const QString& preferred_file_name,
                         BankFileReader& reader) {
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

    element document;
    if (auto error = reader.read(located->path, document)) {
        out.report.outcome = SubjectLoadReport::Outcome::unreadable;
        out.lines << QStringLiteral("[ERROR] Unable to read %1: %2").arg(located->path, *error);
        return out;
    }
    out.report.outcome = SubjectLoadReport::Outcome::loaded;
    out.questions = take_questions(document, out.report);
    out.lines << QStringLiteral("[INFO] Loaded ") + QString::number(out.questions.size()) +
                     QStringLiteral(" from ") + QFileInfo(located->path).fileName();
    return out;
}

}  // namespace quelvo
