#include "portal/screen_keys.h"
#include "portal/student_portal.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace quelvo {

namespace {

// The review screen's style sheet, set once on its frame. Cells take their background from
// their "shade" property: "odd", "even" (the row colours) or "selected"; recolouring a row is
// a property change.
const QString REVIEW_STYLE = QStringLiteral(
    "QFrame#review_frame, QWidget#review_table_area, QScrollArea#review_canvas,"
    " QWidget#review_table, QLabel#review_title, QLabel#review_counts {"
    " background-color: #f1f8e9; }"
    "QScrollArea#review_canvas { border: none; }"
    "QLabel#review_counts { color: #1b5e20; }"
    "QLabel[cell=\"header\"] { background-color: #c5e1a5; border: 1px solid black; padding: 4px; }"
    "QLabel[cell=\"body\"] { border: 1px solid black; padding: 3px 4px; }"
    "QLabel[status=\"answered\"] { color: #2e7d32; }"
    "QLabel[status=\"unanswered\"] { color: #c62828; }"
    "QFrame[cell=\"ring\"] { margin: 2px; border: 3px solid #0d47a1; }"
    "QFrame[cell=\"ring\"][focused=\"true\"] { border-color: black; }"
    "QPushButton[cell=\"go\"] { color: black; border: 2px outset #9e9e9e; padding: 2px 8px; }"
    "QPushButton[cell=\"go\"]:hover, QPushButton[cell=\"go\"]:pressed {"
    " background-color: #0d47a1; color: white; }"
    "QPushButton[cell=\"go\"]:pressed { border-style: inset; }"
    "[shade=\"odd\"] { background-color: #ffffff; }"
    "[shade=\"even\"] { background-color: #e8f5e9; }"
    "[shade=\"selected\"] { background-color: #fff59d; }"
    "QPushButton#return_to_exam { color: white; background-color: #1565c0; padding: 6px; }"
    "QPushButton#confirm_final_submit { color: white; background-color: #c62828; padding: 6px; }");

QString option_cell(const QuestionItem& item, int letter) {
    return QStringLiteral("%1. %2").arg(QLatin1String(OPTION_LETTERS[letter]),
                                        item.options[static_cast<std::size_t>(letter)]);
}

// The table's canvas is the focus widget of its window (keys reach only the active window).
bool canvas_focused(QScrollArea* canvas) {
    return canvas && canvas->window()->focusWidget() == canvas;
}

void restyle(QWidget* widget) {
    if (!widget->testAttribute(Qt::WA_WState_Polished))
        return;
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

// The wheel over the table scrolls the view by whole notches (Shift: horizontally); a click
// on the screen's background gives the table the keyboard focus; the GO ring follows focus.
class ReviewEvents : public QObject {
  public:
    ReviewEvents(QObject* parent, QScrollArea* canvas, QWidget* background)
        : QObject(parent), canvas_(canvas), background_(background) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Wheel:
                if (canvas_) {
                    const auto* wheel = static_cast<QWheelEvent*>(event);
                    const QPoint angle = wheel->angleDelta();
                    const int delta = angle.y() != 0 ? angle.y() : angle.x();
                    const int units = -(delta / 120);
                    const bool sideways = wheel->modifiers() & Qt::ShiftModifier;
                    QScrollBar* bar =
                        sideways ? canvas_->horizontalScrollBar() : canvas_->verticalScrollBar();
                    bar->setValue(bar->value() + units * bar->singleStep());
                    return true;
                }
                return false;
            case QEvent::MouseButtonPress:
                if (watched == background_ && canvas_)
                    canvas_->setFocus(Qt::MouseFocusReason);
                return false;
            case QEvent::FocusIn:
            case QEvent::FocusOut:
                if (auto* button = qobject_cast<QPushButton*>(watched)) {
                    if (QWidget* ring = button->parentWidget()) {
                        ring->setProperty("focused", event->type() == QEvent::FocusIn);
                        restyle(ring);
                    }
                }
                return false;
            default:
                return false;
        }
    }

  private:
    QPointer<QScrollArea> canvas_;
    QPointer<QWidget> background_;
};

}  // namespace

void QUELVO_PRO::show_review_answers() {
    _bind_close_to_default();
    disable_all_buttons();
    clear_widgets();

    const QString subject = current_subject.value_or(QString());
    static const QuestionList no_questions;
    const auto q_it = questions.find(subject);
    const QuestionList& list = q_it == questions.end() ? no_questions : q_it->second;
    const auto a_it = answers.find(subject);
    auto answer_of = [&](std::size_t i) -> QString {
        if (a_it == answers.end() || i >= a_it->second.size())
            return {};
        return a_it->second[i];
    };
    auto letter_of = [](const QString& answer) {
        if (answer.size() == 1 && answer[0] >= QLatin1Char('A') && answer[0] <= QLatin1Char('D'))
            return answer[0].unicode() - u'A';
        return -1;
    };

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 20);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("review_frame"));
    frame->setStyleSheet(REVIEW_STYLE);
    outer->addWidget(frame);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* title =
        new QLabel(QStringLiteral("Review Answers – %1 (%2)").arg(student_name, subject), frame);
    title->setObjectName(QStringLiteral("review_title"));
    title->setFont(BASE_FONT_LARGE());
    column->addWidget(title, 0, Qt::AlignLeft);
    column->addSpacing(10);

    const int total = static_cast<int>(list.size());
    int answered = 0;
    for (std::size_t i = 0; i < list.size(); ++i)
        answered += answer_of(i).isEmpty() ? 0 : 1;
    auto* counts =
        new QLabel(QStringLiteral("Total Questions: %1   |   Answered: %2   |   Unanswered: %3")
                       .arg(total)
                       .arg(answered)
                       .arg(total - answered),
                   frame);
    counts->setObjectName(QStringLiteral("review_counts"));
    counts->setFont(BASE_FONT_BOLD());
    column->addWidget(counts, 0, Qt::AlignLeft);
    column->addSpacing(10);

    // The table area: a scrollable canvas with both scroll bars.
    auto* canvas = new QScrollArea(frame);
    canvas->setObjectName(QStringLiteral("review_canvas"));
    canvas->setWidgetResizable(false);
    canvas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    canvas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    canvas->setFocusPolicy(Qt::StrongFocus);
    canvas->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    _review_canvas = canvas;
    auto* table = new QWidget;
    table->setObjectName(QStringLiteral("review_table"));
    table->setAttribute(Qt::WA_StyledBackground);
    _review_table = table;
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The table always has the size of its contents; the canvas scrolls over all of it.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    static const std::array<const char*, 7> headers = {
        "Q No.",          "Selected Option", "Other Option 1", "Other Option 2",
        "Other Option 3", "Go to Question",  "Status"};
    for (int c = 0; c < 7; ++c) {
        auto* label = new QLabel(QString::fromLatin1(headers[c]), table);
        label->setProperty("cell", QStringLiteral("header"));
        label->setFont(BASE_FONT_BOLD());
        label->setAlignment(Qt::AlignCenter);
        grid->addWidget(label, 0, c);
    }

    auto* events = new ReviewEvents(frame, canvas, frame);
    review_row_widgets.clear();
    review_row_buttons.clear();
    _review_row_colours.clear();
    review_row_widgets.reserve(list.size());
    const QFont base = BASE_FONT();
    const QFont bold = BASE_FONT_BOLD();
    for (int i = 0; i < total; ++i) {
        const QuestionItem& item = list[static_cast<std::size_t>(i)];
        const int row = i + 1;
        const bool odd = row % 2 == 1;
        const QString shade = odd ? QStringLiteral("odd") : QStringLiteral("even");
        const int selected = letter_of(answer_of(static_cast<std::size_t>(i)));

        QStringList texts;
        texts << QString::number(row)
              << (selected >= 0 ? option_cell(item, selected) : QStringLiteral("Not answered"));
        for (int l = 0; l < 4 && texts.size() < 5; ++l) {
            if (l == selected)
                continue;
            texts << (item.options[static_cast<std::size_t>(l)].isEmpty() ? QString()
                                                                          : option_cell(item, l));
        }
        std::vector<QPointer<QWidget>> cells;
        cells.reserve(7);
        for (int c = 0; c < 5; ++c) {
            auto* label = new QLabel(texts[c], table);
            label->setProperty("cell", QStringLiteral("body"));
            label->setProperty("shade", shade);
            label->setFont(base);
            if (c == 0) {
                label->setAlignment(Qt::AlignCenter);
            } else {
                label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                label->setWordWrap(true);
                label->setMaximumWidth(260 + 10);
            }
            grid->addWidget(label, row, c);
            cells.emplace_back(label);
        }
        auto* ring = new QFrame(table);
        ring->setProperty("cell", QStringLiteral("ring"));
        auto* ring_box = new QVBoxLayout(ring);
        ring_box->setContentsMargins(5, 5, 5, 5);
        auto* go = new QPushButton(QStringLiteral("GO"), ring);
        go->setProperty("cell", QStringLiteral("go"));
        go->setProperty("shade", shade);
        go->setFont(bold);
        go->installEventFilter(events);
        connect(go, &QPushButton::clicked, this, [this, i] { go_to_question_from_review(i); });
        ring_box->addWidget(go);
        grid->addWidget(ring, row, 5);
        review_row_buttons.emplace_back(go);

        const bool is_answered = !answer_of(static_cast<std::size_t>(i)).isEmpty();
        auto* status = new QLabel(
            is_answered ? QStringLiteral("Answered") : QStringLiteral("Unanswered"), table);
        status->setProperty("cell", QStringLiteral("body"));
        status->setProperty("shade", shade);
        status->setProperty(
            "status", is_answered ? QStringLiteral("answered") : QStringLiteral("unanswered"));
        status->setFont(bold);
        status->setAlignment(Qt::AlignCenter);
        grid->addWidget(status, row, 6);

        cells.insert(cells.end(), {go, status});
        // Cell order: the five labels, the GO button, the status.
        review_row_widgets.push_back(std::move(cells));
        _review_row_colours.push_back(odd ? QStringLiteral("#ffffff") : QStringLiteral("#e8f5e9"));
    }
    canvas->setWidget(table);
    canvas->viewport()->installEventFilter(events);
    frame->installEventFilter(events);
    column->addWidget(canvas, 1);

    review_selected_row_index = total >= 1 ? std::optional<int>(0) : std::nullopt;
    _highlight_review_rows();

    auto* keys = new ScreenKeys(frame, master);
    keys->on(Qt::Key_Up, [this] {
        if (canvas_focused(_review_canvas))
            _review_canvas->verticalScrollBar()->triggerAction(QScrollBar::SliderSingleStepSub);
        _move_review_selection(-1);
    });
    keys->on(Qt::Key_Down, [this] {
        if (canvas_focused(_review_canvas))
            _review_canvas->verticalScrollBar()->triggerAction(QScrollBar::SliderSingleStepAdd);
        _move_review_selection(+1);
    });
    auto open_selected = [this] {
        if (review_selected_row_index)
            go_to_question_from_review(*review_selected_row_index);
    };
    keys->on(Qt::Key_Return, open_selected);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 15, 0, 15);
    buttons->setSpacing(20);
    buttons->addStretch(1);
    const int wide =
        std::max(200, QFontMetrics(bold).horizontalAdvance(QLatin1Char('0')) * 18 + 16);
    auto* back = new QPushButton(QStringLiteral("Return to Exam"), frame);
    back->setObjectName(QStringLiteral("return_to_exam"));
    back->setFont(bold);
    back->setMinimumWidth(wide);
    connect(back, &QPushButton::clicked, this, [this] { show_exam_window(); });
    auto* confirm = new QPushButton(QStringLiteral("Confirm Final Submit"), frame);
    confirm->setObjectName(QStringLiteral("confirm_final_submit"));
    confirm->setFont(bold);
    confirm->setMinimumWidth(wide);
    connect(confirm, &QPushButton::clicked, this, [this] { final_submit_confirmation(); });
    buttons->addWidget(back);
    buttons->addWidget(confirm);
    buttons->addStretch(1);
    column->addLayout(buttons);

    canvas->setFocus(Qt::OtherFocusReason);
    enable_all_buttons();
}

void QUELVO_PRO::_highlight_review_rows() {
    if (!review_selected_row_index || !_review_table)
        return;
    for (std::size_t r = 0; r < review_row_widgets.size(); ++r) {
        const bool selected = static_cast<int>(r) == *review_selected_row_index;
        const QString shade = selected       ? QStringLiteral("selected")
                              : (r % 2 == 0) ? QStringLiteral("odd")
                                             : QStringLiteral("even");
        for (const auto& cell : review_row_widgets[r]) {
            if (!cell || cell->property("shade").toString() == shade)
                continue;
            cell->setProperty("shade", shade);
            restyle(cell);
        }
    }
}

void QUELVO_PRO::_move_review_selection(int delta) {
    if (!review_selected_row_index || !_review_table || !_review_canvas)
        return;
    const int next = *review_selected_row_index + delta;
    if (next < 0 || next >= static_cast<int>(review_row_widgets.size()))
        return;
    review_selected_row_index = next;
    _highlight_review_rows();
    const auto& cells = review_row_widgets[static_cast<std::size_t>(next)];
    if (cells.empty() || !cells.front())
        return;
    if (auto* table_layout = _review_table->layout())
        table_layout->activate();
    const int h = std::max(1, _review_table->height());
    const int y = std::clamp(cells.front()->y(), 0, h);
    _review_canvas->verticalScrollBar()->setValue(y);
}

}  // namespace quelvo
