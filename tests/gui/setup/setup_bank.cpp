/*
 * Prepares the exam portal for GUI tests by filling its question banks with generated subjects and
 * by working its login page and drop-down lists with simulated input. install_bank drops the banks
 * already there, so it takes the full list of subjects at once. Its wording comes from
 * question_text, which lets a test work out an expected question from subject and number.
 */
#include "setup_bank.h"

#include "portal/login_screen.h"
#include "tests/support/portal_fixture.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>

#include <algorithm>

namespace quelvo::testing {

QString question_text(const QString& subject, int number) {
    return QStringLiteral("%1 question %2?").arg(subject).arg(number);
}

void log_in(QUELVO_PRO* portal, const QString& name) {
    portal->show_login_page();
    QTest::keyClicks(portal->login_screen()->name_entry, name);
    QTest::mouseClick(find_button(portal, QStringLiteral("Start Exam")), Qt::LeftButton);
    settle();
}

void choose(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    // An unknown text fails the test and leaves the list untouched.
    QVERIFY2(index >= 0, qPrintable(text));
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    const QRect item = view->visualRect(combo->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    settle();
    if (combo->currentIndex() != index)  // a popup that cannot show offscreen
        combo->setCurrentIndex(index);
}

void install_bank(QUELVO_PRO* portal, const std::vector<std::pair<QString, int>>& subjects) {
    portal->full_question_bank.clear();
    portal->shuffled_question_bank.clear();
    for (const auto& [name, count] : subjects) {
        QuestionList list;
        for (int i = 1; i <= count; ++i) {
            QuestionItem item;
            item.question = question_text(name, i);
            for (int o = 0; o < 4; ++o)
                item.options[o] = QStringLiteral("%1 %2 %3").arg(name).arg(i).arg(QChar(u'a' + o));
            // The right answer rotates with the number: question 1 takes index 1, question 4 index
            // 0.
            item.correct = QString::fromLatin1(OPTION_LETTERS[i % 4]);
            list.push_back(item);
        }
        // Copied before the list is moved into the bank below.
        QuestionList pool(list.rbegin(), list.rend());
        portal->full_question_bank.emplace_back(name, std::move(list));
        portal->shuffled_question_bank[name] = std::move(pool);
    }
}

}  // namespace quelvo::testing
