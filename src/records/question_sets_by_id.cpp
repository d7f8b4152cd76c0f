/*
 * Derives a question's identity from its texts and uses it to pick questions out of the bank. The
 * selecting functions hash the bank questions they go through and compare the result with the
 * wanted identities. They return copies marked with a subject, or a count, and leave the bank
 * unchanged.
 */
#include "records/question_sets_by_id.h"

#include <QCryptographicHash>

#include <algorithm>

namespace quelvo {

QString question_identity(const QuestionItem& item) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Each text is followed by a unit separator, which no trimmed bank text ends with, so
    // that moving words from one text to the next gives another identity.
    hash.addData(item.question.trimmed().toUtf8());
    hash.addData(QByteArrayView("\x1f", 1));
    for (const BankText& option : item.options) {
        hash.addData(option.trimmed().toUtf8());
        hash.addData(QByteArrayView("\x1f", 1));
    }
    // Identities are stored in the progress database, so another trimming, separator, option order
    // or length would cut existing records off from their questions.
    return QString::fromLatin1(hash.result().left(16).toHex());
}

int count_to_practise(const QuestionList& subject_questions, const QSet<QString>& ids) {
    if (ids.isEmpty())
        return 0;
    // A set, so that a question standing twice in the list counts once, as it does in mistake_set.
    QSet<QString> found;
    for (const QuestionItem& item : subject_questions) {
        const QString id = question_identity(item);
        if (ids.contains(id))
            found.insert(id);
    }
    return static_cast<int>(found.size());
}

QuestionList mistake_set(const QuestionList& subject_questions, const QSet<QString>& ids,
                         const QString& subject, std::mt19937_64& rng, int limit) {
    QuestionList set;
    QSet<QString> taken;
    for (const QuestionItem& item : subject_questions) {
        const QString id = question_identity(item);
        if (!ids.contains(id) || taken.contains(id))
            continue;
        taken.insert(id);
        QuestionItem copy = item;
        copy.source_subject = subject;
        set.push_back(std::move(copy));
    }
    // Shuffling before the cut makes a limited set a random sample rather than the first questions
    // of the list. A limit of zero or less gives an empty set.
    std::shuffle(set.begin(), set.end(), rng);
    if (static_cast<int>(set.size()) > limit)
        set.resize(static_cast<std::size_t>(std::max(0, limit)));
    return set;
}

QuestionList questions_by_ids(const QuestionBank& bank, const std::vector<QString>& ids) {
    // Points into `bank`, which outlives this call; questions are copied only once chosen.
    QHash<QString, std::pair<const QuestionItem*, const QString*>> found;
    const QSet<QString> wanted(ids.begin(), ids.end());
    for (const auto& [subject, list] : bank) {
        for (const QuestionItem& item : list) {
            const QString id = question_identity(item);
            // When several subjects hold the same question, the first one met gives the source
            // subject.
            if (wanted.contains(id) && !found.contains(id))
                found.insert(id, {&item, &subject});
        }
    }
    QuestionList set;
    QSet<QString> taken;
    // Walking `ids` rather than the bank keeps the caller's order: b, a, b, x with x unknown gives
    // b, a.
    for (const QString& id : ids) {
        const auto it = found.constFind(id);
        if (it == found.constEnd() || taken.contains(id))
            continue;
        taken.insert(id);
        QuestionItem copy = *it->first;
        copy.source_subject = *it->second;
        set.push_back(std::move(copy));
    }
    return set;
}

}  // namespace quelvo
