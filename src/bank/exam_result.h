#pragma once

namespace quelvo {

// The figures of a scored exam, in the order the results screen, the summary report and the
// records take them: scoring makes them, the rest only read them. A submitted exam's score is
// the whole percentage; the score details work it out exactly (correct x 100 / total).
struct ExamResult {
    int total = 0;
    int attempted = 0;
    int correct = 0;
    int wrong = 0;
    double score = 0;
    bool operator==(const ExamResult&) const = default;
};

}  // namespace quelvo
