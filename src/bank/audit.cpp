#include "bank/bank_loader.h"

#include <algorithm>

namespace quelvo {
namespace {

bool is_bad_record(const QuestionItem& item) {
    // The options are held under exactly A to D by construction; the letter is checked. The
    // loader gives every record one of the letters "A" to "D" as it stands.
    const QString& given = item.correct;
    if (given.size() == 1 && given.at(0) >= u'A' && given.at(0) <= u'D')
        return false;
    const QString letter = given.trimmed().toUpper();
    return letter.size() != 1 || letter.at(0) < u'A' || letter.at(0) > u'D';
}

}  // namespace

void audit_loaded_subjects(const QuestionBank& bank, const LineSink& sink) {
    sink(QString());
    sink(QStringLiteral("=== QUELVO Question Bank Audit ==="));
    for (const auto& [subject, list] : bank) {
        const auto bad = std::count_if(list.begin(), list.end(), is_bad_record);
        sink(subject + QStringLiteral(": total=") + QString::number(list.size()) +
             QStringLiteral(", bad=") + QString::number(bad));
    }
    sink(QStringLiteral("=== Audit Complete ==="));
    sink(QString());
}

std::map<QString, QuestionList> make_shuffled_pools(const QuestionBank& bank,
                                                    std::mt19937_64& rng) {
    std::map<QString, QuestionList> pools;
    for (const auto& [subject, list] : bank) {
        QuestionList pool = list;
        std::shuffle(pool.begin(), pool.end(), rng);
        pools[subject] = std::move(pool);
    }
    return pools;
}

bool is_professional_subject(const QString& display_name) {
    return display_name.trimmed().toLower().endsWith(QLatin1String("profession"));
}

}  // namespace quelvo
