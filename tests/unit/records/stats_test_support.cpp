/*
 * Gives the statistics tests a store over a temporary folder, with a clock they can set and its
 * log lines collected, plus raw access to the file so they can damage or inspect it.
 */
#include "stats_test_support.h"

#include <QDir>
#include <QFile>

namespace quelvo::testing {

StatsFolder::StatsFolder() = default;

std::unique_ptr<StatsStore> StatsFolder::open_store() {
    // Both callbacks hold this folder's address, so the folder must outlive the store and stay
    // where it is.
    return std::make_unique<StatsStore>(
        path(), [this] { return clock_now; }, [this](const QString& line) { lines << line; });
}

QByteArray StatsFolder::read(const QString& file) const {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void StatsFolder::write(const QByteArray& bytes) const {
    QFile f(path());
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

nlohmann::ordered_json StatsFolder::parsed() const {
    const QByteArray bytes = read();
    return nlohmann::ordered_json::parse(bytes.cbegin(), bytes.cend());
}

QStringList StatsFolder::entries() const {
    return QDir(dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                 QDir::Name);
}

QString data_file(const QString& name) {
    return QStringLiteral(QUELVO_RECORDS_DATA "/") + name;
}

ExamAttempt practice(const QString& key, double score, int total) {
    // The cast drops the fraction: a score of 33.5 out of 10 gives 3.35, so 3 correct.
    const int correct = static_cast<int>(score * total / 100);
    return {key, {total, correct, correct, 0, score}, QStringLiteral("practice"), std::nullopt};
}

}  // namespace quelvo::testing
