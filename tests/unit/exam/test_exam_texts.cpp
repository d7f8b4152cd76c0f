// The exam's clock text, shared by the countdown, the study clock and the resume question.

#include "exam/exam_texts.h"

#include <gtest/gtest.h>

using namespace quelvo;

TEST(ExamTexts, ClockTextPadsEachPartAndNeverGoesNegative) {
    struct Case {
        qint64 seconds;
        const char* text;
    };
    for (const Case c : {Case{0, "00:00:00"}, Case{59, "00:00:59"}, Case{2700, "00:45:00"},
                         Case{3599, "00:59:59"}, Case{3600, "01:00:00"}, Case{86399, "23:59:59"},
                         Case{360000, "100:00:00"}, Case{-1, "00:00:00"}}) {
        EXPECT_EQ(clock_text(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
    }
}
