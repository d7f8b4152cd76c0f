#pragma once

// Loading of one subject file: lookup, reading, the list of raw questions, normalization and
// de-duplication. The console lines are returned rather than printed so that subjects can be
// loaded on worker threads and printed in catalogue order.

#include "bank/bank_file_reader.h"
#include "bank/load_budget.h"
#include "bank/load_report.h"
#include "bank/question_item.h"
#include "bank/text_block.h"

#include <QStringList>

#include <simdjson.h>

namespace quelvo {

struct SubjectLoad {
    QuestionList questions;
    QStringList lines;
    SubjectLoadReport report;
};

// With a budget, the file's bytes are held in it while the file is read and its records made.
// The reader and the writer keep their buffers for the next file loaded with them.
SubjectLoad load_subject(const QStringList& folders, const QString& preferred_file_name,
                         BankFileReader& reader, TextBlockWriter& texts,
                         LoadBudget* budget = nullptr);

// The records of a parsed document: its list of raw questions (the top level, or its
// "questions" member), normalized, without non-objects and repeated records. The records'
// texts share one block per call. They are first written into `texts`, which keeps its buffer
// for the next call.
QuestionList take_questions(simdjson::dom::element document, SubjectLoadReport& report,
                            TextBlockWriter& texts);
QuestionList take_questions(simdjson::dom::element document, SubjectLoadReport& report);

// "['a', 'b']": the folders as they appear in the "[WARN] Looked in:" line.
QString folder_list_text(const QStringList& folders);

}  // namespace quelvo
