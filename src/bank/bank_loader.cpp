#include "bank/bank_loader.h"

#include <cstdio>

namespace quelvo {

// Not built yet: an empty bank.
LineSink stdout_sink() {
    return [](const QString& line) {
        std::fputs(line.toUtf8().constData(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
}

BankLoader::BankLoader(std::function<QStringList()> candidate_folders, LineSink sink)
    : candidate_folders_(std::move(candidate_folders)), sink_(std::move(sink)) {}

QuestionBank BankLoader::load_full_question_bank() {
    return {};
}
QuestionList BankLoader::load_questions_by_filename(const QString&) {
    return {};
}
std::optional<QString> BankLoader::_find_json_file(const QString&) const {
    return std::nullopt;
}
void audit_loaded_subjects(const QuestionBank&, const LineSink&) {}
std::map<QString, QuestionList> make_shuffled_pools(const QuestionBank&, std::mt19937_64&) {
    return {};
}
bool is_professional_subject(const QString& display_name) {
    return display_name.trimmed().toLower().endsWith(QLatin1String("profession"));
}

}  // namespace quelvo
