#pragma once

// The walkthrough of the exam screen: a sample exam of five questions about the screen itself,
// and the callouts shown in turn over the controls they explain. Nothing of it is recorded.

#include "bank/question_item.h"

#include <QString>

#include <vector>

namespace quelvo {

// The sample exam's name, shown in the exam header as its subject.
inline const QString WALKTHROUGH_EXAM = QStringLiteral("Exam Screen Walkthrough");

struct WalkthroughStep {
    QString target;  // the object name of the control the callout points at
    QString text;
};

QuestionList walkthrough_questions();
const std::vector<WalkthroughStep>& walkthrough_steps();

}  // namespace quelvo
