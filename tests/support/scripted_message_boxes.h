#pragma once

#include "widgets/message_boxes.h"

#include <QString>

#include <deque>
#include <functional>
#include <vector>

namespace quelvo::testing {

// A message-box seam for tests: records every box and answers questions from a script.
// `while_open` runs while a box "is open", so a test can let timers fire meanwhile.
class ScriptedMessageBoxes final : public MessageBoxes {
  public:
    struct Shown {
        QString kind;  // "info", "warning", "error" or "question"
        QString title;
        QString text;
    };

    std::vector<Shown> shown;
    std::deque<bool> answers;     // next answers to yes/no questions
    bool default_answer = false;  // when the script has run out
    std::function<void(const Shown&)> while_open;

    void info(const QString& title, const QString& text) override { show("info", title, text); }
    void warning(const QString& title, const QString& text) override {
        show("warning", title, text);
    }
    void error(const QString& title, const QString& text) override { show("error", title, text); }
    bool ask_yes_no(const QString& title, const QString& text) override {
        bool answer = default_answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        show("question", title, text);
        if (closed_while_open_)
            answer = false;
        closed_while_open_ = false;
        return answer;
    }
    void close_open_boxes() override {
        if (open_ > 0)
            closed_while_open_ = true;
    }
    bool any_open() const override { return open_ > 0; }

    const Shown& last() const { return shown.back(); }
    void clear() { shown.clear(); }

  private:
    void show(const char* kind, const QString& title, const QString& text) {
        shown.push_back({QString::fromLatin1(kind), title, text});
        ++open_;
        if (while_open) {
            auto hook = while_open;
            hook(shown.back());
        }
        --open_;
    }

    int open_ = 0;
    bool closed_while_open_ = false;
};

}  // namespace quelvo::testing
