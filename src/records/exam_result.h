#pragma once

namespace quelvo {

// The five figures of a scored exam.
struct ExamResult {
    int total = 0;
    int attempted = 0;
    int correct = 0;
    int wrong = 0;
    int score_percent = 0;
    bool operator==(const ExamResult&) const = default;
};

}  // namespace quelvo
