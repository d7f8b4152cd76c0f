#pragma once

#include "portal/student_portal.h"
#include "shot_album.h"
#include "tests/support/scripted_message_boxes.h"
#include "widgets/main_window.h"

#include <QPointer>

#include <deque>
#include <functional>
#include <memory>

namespace quelvo::tour {

// The road a student takes through the application, from the agreement splash to the
// goodbye screen, with a screenshot of every main screen on the way. Every step is a click
// or a key press on the real widgets; every message box is answered by the script.
class TourRoad {
  public:
    // `next_day` moves the portal's clock on by a day: every exam is submitted on a day of its
    // own, so the My Progress chart spreads its points.
    TourRoad(ShotAlbum& album, std::shared_ptr<testing::ScriptedMessageBoxes> boxes,
             std::function<void()> next_day = {});

    // Runs the whole road; throws TourError when a step cannot be taken.
    void run();
    // The short road to the question of the demo bank with the longest answer option, for a
    // picture of it on a laptop-sized screen: start-up, login, that question. Throws
    // TourError when a step cannot be taken.
    void run_long_option();

  private:
    void splash_and_intro();
    void login_and_selection();
    void practice_exam();
    void simulation_exam();
    void real_exam();
    void my_progress();
    void study_mode();
    void goodbye();
    void long_option_question();
    // A picture of a screen on the way, unless this road takes only its own picture.
    void shot(QWidget* widget, const QString& name);

    // Answers the questions of the exam on screen from the first on: `letter_for(i)` gives
    // the letter to click for question i, or nothing to leave it unanswered; the exam stops
    // on question `stop_at`.
    void answer_questions(int stop_at, const std::function<QString(int)>& letter_for);
    // Waits for the exam window of a new exam and lets it settle full-screen.
    void wait_for_exam_window();
    // "Submit" in the exam window, then the scripted answers of the submission road.
    void submit_from_exam_window(std::deque<bool> answers);
    // Waits until the main window fills the screen and its layout has settled.
    void settle_full_screen();

    ShotAlbum& album_;
    std::shared_ptr<testing::ScriptedMessageBoxes> boxes_;
    std::function<void()> next_day_;
    QPointer<MainWindow> window_;
    QPointer<QUELVO_PRO> portal_;
    bool road_shots_ = true;
};

}  // namespace quelvo::tour
