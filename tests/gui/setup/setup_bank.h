#pragma once

#include "portal/student_portal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QString>

#include <utility>
#include <vector>

namespace quelvo::testing {

// Puts a bank of (display name, number of questions) subjects, in the given order, straight
// into the controller, with pools in reverse bank order. This leaves the set-up screens
// independent of file lookup and of the shuffle.
void install_bank(QUELVO_PRO* portal, const std::vector<std::pair<QString, int>>& subjects);

// Builds the login page, types `name` into the name field and presses "Start Exam".
void log_in(QUELVO_PRO* portal, const QString& name);

// Picks `text` in a drop-down list as a user would: opening it and choosing the entry.
void choose(QComboBox* combo, const QString& text);

// The question of `subject` numbered `number` (from 1) as install_bank builds it.
QString question_text(const QString& subject, int number);

}  // namespace quelvo::testing
