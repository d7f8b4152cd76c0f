#pragma once

// The item-analysis tallies of one subject, added up by the centre server (SQL aggregates over
// table question_record): the client receives one row per question, not the answers.
//
// A sitting is one attempt (attempt_key). Its total counts every question of the attempt, of
// whatever subject, so the rest-score of a question in a REAL EXAM is the rest of that exam.
// A question's key is the one of its newest answer. An attempt holds each question once (the
// exams draw without repeats), so every row counts.

#include "analysis/item_tally.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <vector>

namespace quelvo {

// Ordered by question id; nothing (with the reason) on failure.
std::optional<std::vector<ItemTally>> server_item_tallies(QSqlDatabase& server,
                                                          const QString& subject, QString* why);

// The subjects that have answers on the server, by name.
std::optional<std::vector<QString>> server_subjects(QSqlDatabase& server, QString* why);

}  // namespace quelvo
