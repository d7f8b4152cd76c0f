#pragma once

#include "tests/support/portal_fixture.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace quelvo::testing {

// `count` questions: question i has the options "<i> a" to "<i> d" and the correct letter "A"
// to "D" in turn.
inline QuestionList exam_questions(int count) {
    QuestionList list;
    for (int i = 0; i < count; ++i) {
        QuestionItem item;
        item.question = QStringLiteral("Question text %1?").arg(i + 1);
        for (int l = 0; l < 4; ++l)
            item.options[l] = QStringLiteral("%1 %2").arg(i + 1).arg(QChar(u'a' + l));
        item.correct = QString(QChar(u'A' + i % 4));
        list.push_back(item);
    }
    return list;
}

// Begins a sitting the way a set-up does, without showing it: `count` questions of
// exam_questions() under `key`, none answered, attempt 2, the student "Ada".
inline void set_exam(QUELVO_PRO* portal, const QString& key, int count,
                     const QString& mode = QStringLiteral("practice")) {
    SittingStart start{key, mode, exam_questions(count)};
    start.attempt_number = 2;
    portal->sitting().begin(std::move(start));
    portal->student_name = QStringLiteral("Ada");
}

// A REAL EXAM of `count` questions, begun as set_exam does, with its chosen subjects.
inline void set_real_exam(QUELVO_PRO* portal, int count, const QStringList& general,
                          const QString& profession) {
    SittingStart start{QStringLiteral("REAL EXAM"), QStringLiteral("real"), exam_questions(count)};
    start.attempt_number = 2;
    start.real_exam_general_subjects = general;
    start.real_exam_profession_subject = profession;
    portal->sitting().begin(std::move(start));
    portal->student_name = QStringLiteral("Ada");
}

// The colour a widget's style gives to `role` once it is polished.
inline QString colour_of(QWidget* widget, QPalette::ColorRole role) {
    widget->ensurePolished();
    return widget->palette().color(role).name();
}

// The colour filling a widget inside its border, left of a centred text, as drawn.
inline QString fill_of(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    return image.pixelColor(4, image.height() / 2).name();
}

// Moves the portal's steady clock to `seconds` before the attempt's deadline and runs a tick.
inline void set_time_left(PortalFixture& f, QUELVO_PRO* portal, int seconds) {
    f.steady_ms =
        portal->sitting()._exam_deadline_ms.value_or(0) - static_cast<qint64>(seconds) * 1000;
    portal->update_timer();
}

// Lets `ms` of exam time pass and runs the tick that is due, as the event loop would.
inline void pass_time(PortalFixture& f, QUELVO_PRO* portal, qint64 ms) {
    f.steady_ms += ms;
    if (portal->timer_id)
        QMetaObject::invokeMethod(portal->timer_id, "timeout");
}

// A left click on the middle of `widget`, delivered through its window like real input.
inline void click_in_window(QWidget* widget) {
    QVERIFY(widget && widget->window()->windowHandle());
    // The screen was just built: its widgets are shown and placed once the loop runs.
    QCoreApplication::processEvents();
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {},
                      widget->mapTo(widget->window(), widget->rect().center()));
}

// A key pressed in the window that holds `widget`, delivered through the window system.
inline void key_in_window(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(widget->window()->windowHandle(), key, modifiers);
}

inline QStringList titles(const ScriptedMessageBoxes& boxes) {
    QStringList list;
    for (const auto& shown : boxes.shown)
        list << shown.title;
    return list;
}

}  // namespace quelvo::testing
