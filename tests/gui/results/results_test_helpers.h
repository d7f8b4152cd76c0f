#pragma once

#include "tests/support/portal_fixture.h"
#include "widgets/cell_table.h"

#include <QScrollBar>
#include <QTest>

#include <utility>
#include <vector>

namespace quelvo::testing {

// The results screen's table, and the cell in `column` (0: the label, 1: the value) of its row
// labelled `label` ("Score (%): "); invalid when there is none.
inline CellTable* results_table(QUELVO_PRO* portal) {
    return portal->findChild<CellTable*>(QStringLiteral("results_table"));
}

inline QModelIndex results_cell(QUELVO_PRO* portal, const QString& label, int column = 1) {
    CellTable* table = results_table(portal);
    const QAbstractItemModel* model = table ? table->model() : nullptr;
    for (int r = 0; model && r < model->rowCount(); ++r) {
        if (model->index(r, 0).data().toString() == label)
            return model->index(r, column);
    }
    return {};
}

// The value shown beside `label` on the results screen.
inline QString result_value(QUELVO_PRO* portal, const QString& label) {
    const QModelIndex cell = results_cell(portal, label);
    return cell.isValid() ? cell.data().toString() : QStringLiteral("<no row %1>").arg(label);
}

// An exam of `count` questions under `subject`: question i has correct letter "ABCD"[i % 4].
inline void set_exam(QUELVO_PRO* portal, const QString& subject, int count,
                     const std::vector<QString>& answers) {
    QuestionList list;
    for (int i = 0; i < count; ++i) {
        QuestionItem q;
        q.question = QStringLiteral("Question %1 about the rules of the service?").arg(i + 1);
        for (int o = 0; o < 4; ++o)
            q.options[o] = QStringLiteral("Option %1%2").arg(QChar(u'A' + o)).arg(i + 1);
        q.correct = QString(QChar(u'A' + i % 4));
        list.push_back(q);
    }
    portal->student_name = QStringLiteral("Ada Obi");
    SittingStart start{subject, QStringLiteral("practice"), std::move(list)};
    start.answers = answers;
    portal->sitting().begin(std::move(start));
}

inline void show_window(PortalFixture& f) {
    f.window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window()));
}

}  // namespace quelvo::testing
