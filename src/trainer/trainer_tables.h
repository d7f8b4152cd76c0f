#pragma once

// The trainer's two views as tables, for the window's exports and the command line's files.

#include "analysis/item_figures.h"
#include "bank/question_item.h"
#include "trainer/cohort_query.h"
#include "trainer/table_export.h"

#include <QHash>
#include <QString>

#include <array>
#include <vector>

namespace quelvo {

// What the bank says of a question: its text and options.
struct ItemText {
    QString question;
    std::array<QString, 4> options;
};

// The texts of a subject's questions by their identity (question_identity()).
QHash<QString, ItemText> item_texts(const QuestionList& questions);

// A figure with two decimals, "—" for none.
QString figure_text(const std::optional<double>& value);

// The cohort description shown under a view's title: "All dates · All exams · All PCs" or the
// filter's values.
QString filter_text(const CohortFilter& filter);

ExportTable cohort_table(const std::vector<CohortRow>& rows, const CohortFilter& filter);

// One row per question: the question text and its options, answers, facility, both
// discrimination figures, the share of each option and the flags' plain reasons. The PDF's
// form puts the options under the question to fit the page.
enum class ItemsForm { csv, pdf };
ExportTable items_table(const QString& subject, const std::vector<ItemFigures>& items,
                        const QHash<QString, ItemText>& texts, ItemsForm form);

}  // namespace quelvo
