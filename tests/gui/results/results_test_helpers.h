#pragma once

#include "tests/support/portal_fixture.h"
#include "widgets/table_cell.h"

#include <QGridLayout>
#include <QScrollBar>
#include <QTest>

#include <utility>
#include <vector>

namespace quelvo::testing {

// The cells of a table grid, row by row.
inline std::vector<std::vector<TableCell*>> grid_cells(QWidget* grid_host) {
    std::vector<std::vector<TableCell*>> rows;
    auto* grid = grid_host ? qobject_cast<QGridLayout*>(grid_host->layout()) : nullptr;
    if (!grid)
        return rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        std::vector<TableCell*> row;
        for (int c = 0; c < grid->columnCount(); ++c) {
            QLayoutItem* item = grid->itemAtPosition(r, c);
            row.push_back(item ? qobject_cast<TableCell*>(item->widget()) : nullptr);
        }
        rows.push_back(row);
    }
    return rows;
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
