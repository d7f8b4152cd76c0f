/*
 * Supplies what the progress tests share: a database in a temporary folder with a controlled clock
 * and captured console lines, small file systems that can fill up or be read-only, and sittings
 * with fixed contents. A test sets up its ProgressFolder first, takes a database from it, and
 * afterwards inspects the lines or the files left in the folder. The sample data is deterministic,
 * so tests can rely on particular answers, letters and times.
 */
#include "progress_test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace quelvo::testing {

ProgressFolder::ProgressFolder() = default;

std::unique_ptr<ProgressDb> ProgressFolder::make_db(const QString& folder,
                                                    std::vector<SchemaStep> steps) {
    // Both callbacks hold a pointer to this folder, so it must outlive the database. The clock is
    // read at each call, which lets a test move clock_now after the database was made.
    return std::make_unique<ProgressDb>(
        folder.isEmpty() ? dir() : folder, [this] { return clock_now; },
        [this](const QString& line) { lines << line; }, std::move(steps));
}

QStringList ProgressFolder::entries() const {
    // Hidden and System bring in dot files and special files, so that leftovers of any kind show
    // up in a comparison.
    QStringList names = QDir(dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                              QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

void ProgressFolder::write(const QString& name, const QByteArray& bytes) const {
    QFile file(dir_.filePath(name));
    // Truncate makes the bytes the whole content, even over a longer existing file. If the file
    // cannot be opened, nothing is written and nothing is reported.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QByteArray ProgressFolder::read(const QString& name) const {
    QFile file(dir_.filePath(name));
    // A missing or unreadable file gives the same empty result as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool one_diagnostic(const QStringList& lines, const QString& prefix) {
    int matching = 0;
    int others = 0;
    for (const QString& line : lines) {
        // The prefix is tested first so that a matching "[WARN]" line is not also counted among
        // the others. With the prefix "[WARN] a", the lines "[WARN] a1" and "[WARN] b" give one
        // match and one other, hence false.
        if (line.startsWith(prefix))
            ++matching;
        else if (line.startsWith(QLatin1String("[WARN]")) ||
                 line.startsWith(QLatin1String("[ERROR]")))
            ++others;
    }
    return matching == 1 && others == 0;
}

TmpfsMount::TmpfsMount(const QString& size, bool read_only) {
    QStringList options{QStringLiteral("size=") + size};
    if (read_only)
        options << QStringLiteral("ro");
    // execute waits for the command and returns its exit code, or a negative number when it cannot
    // be started or crashes. Only zero counts as mounted, so a machine without the rights or the
    // command ends up with false.
    mounted_ = QProcess::execute(
                   QStringLiteral("mount"),
                   {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                    options.join(QLatin1Char(',')), QStringLiteral("tmpfs"), dir_.path()}) == 0;
}

bool TmpfsMount::remount_read_only() {
    return QProcess::execute(QStringLiteral("mount"),
                             {QStringLiteral("-o"), QStringLiteral("remount,ro"), dir_.path()}) ==
           0;
}

TmpfsMount::~TmpfsMount() {
    // The unmount runs before dir_ is destroyed, as members go after this body, so the temporary
    // folder is no longer a mount point when it is removed.
    if (mounted_)
        QProcess::execute(QStringLiteral("umount"), {dir_.path()});
}

QuestionList sample_questions(int count) {
    QuestionList list;
    for (int i = 0; i < count; ++i) {
        QuestionItem item;
        item.question = QStringLiteral("Question %1 — “quoted” é ✓ 😀\nsecond line").arg(i + 1);
        item.options = {QStringLiteral("alpha %1").arg(i), QStringLiteral("beta"), QString(),
                        QStringLiteral("delta\nline")};
        // The letters cycle with the index: questions 0 to 4 have the answers A, B, C, D and A.
        item.correct = QString(QChar(u'A' + i % 4));
        // Only indexes 0, 3, 6 and so on get a source subject, so lists hold questions both with
        // and without one.
        if (i % 3 == 0)
            item.source_subject = QStringLiteral("Code of Conduct");
        list.push_back(item);
    }
    return list;
}

JournalEntry sample_entry(int count, qint64 token) {
    JournalEntry entry;
    // The two spaces are deliberate: they show whether a name is stored exactly as typed.
    entry.student = QStringLiteral("Ada  Okafor");
    entry.exam_token = token;
    entry.exam_key = QStringLiteral("REAL EXAM");
    entry.mode = QStringLiteral("real");
    entry.questions = sample_questions(count);
    // There is one slot per question, and an empty string means unanswered. The lines below need a
    // count of at least 3: slot 1 is filled, and index 2 must lie inside the list.
    entry.answers.assign(static_cast<std::size_t>(count), QString());
    entry.answers[1] = QStringLiteral("C");
    entry.current_index = 2;
    entry.attempt_number = 3;
    entry.time_left = 1234;
    entry.real_exam_general_subjects = {QStringLiteral("Leadership"),
                                        QStringLiteral("Code of Conduct")};
    entry.real_exam_profession_subject = QStringLiteral("Nursing Profession");
    // This is the same moment as the initial clock_now of ProgressFolder.
    entry.written_at = QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9));
    return entry;
}

}  // namespace quelvo::testing
