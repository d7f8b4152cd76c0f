// The My Progress screen's scores: the chart, the table beside it, the weakest subjects and
// the way into practising mistakes. The figures come from the storage client; this file only
// lays them out.

#include "portal/my_progress_screen.h"

#include "portal/student_portal.h"
#include "records/progress_client.h"
#include "widgets/event_hook.h"
#include "widgets/flat_button.h"
#include "widgets/label_metrics.h"
#include "widgets/line_chart.h"
#include "widgets/scroll_control.h"
#include "widgets/widget_colours.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <memory>

namespace quelvo {

namespace {

// Lays out the scores of MyProgressScreen in its constructor, top to bottom: a title, a scrolling
// canvas and a Back button that stays outside the scrolling part. The exam history is read at once
// and decides between the empty text and the chart, table, weakest subjects and mistakes row.
// Those last two parts ask the client for more and fill themselves in a callback. Most helpers
// build children of content_, so add_canvas has to run before them. Buttons hand the work back to
// the controller, which starts the practice exam or changes the screen.
const QColor SCREEN_BG(QStringLiteral("#f1f8e9"));
const QColor TEXT_COLOUR(QStringLiteral("#1b5e20"));
const QString ALL_EXAMS = QStringLiteral("All exams");
// The minimum height makes the canvas scroll on a low window instead of squeezing the chart flat.
constexpr int CHART_MIN_HEIGHT = 380;

const QString EMPTY_TEXT = QStringLiteral(
    "You have no finished exams yet.\n\nGo back to the subject selection, start a General "
    "Subject, your Profession, the Simulation Exam or the REAL EXAM, and submit it: your "
    "scores will appear here, with the questions to practise again.");

const QString LOADING_TEXT = QStringLiteral("Loading…");

const QString NO_WEAK_TEXT = QStringLiteral(
    "Your weakest subjects appear here once you have answered at least 10 questions of a "
    "subject in Simulation Exam or REAL EXAM attempts.");

// The background is a colour string that QColor can parse, such as "#00796b". The caller sets the
// object name and connects the click.
QPushButton* screen_button(const QString& text, const char* background, QWidget* parent) {
    FlatButton* button =
        action_button(text, QColor(QLatin1String(background)), BASE_FONT(), 16, 6, parent);
    button->set_focus_outline(2, Qt::black);
    return button;
}

// The line chart: one line per exam with a dot per attempt, a star on the best one, and the
// 50 % line across.
LineChart* progress_chart(const std::vector<ExamProgress>& exams, QWidget* parent) {
    auto* chart = new LineChart(parent);
    chart->setObjectName(QStringLiteral("my_progress_chart"));
    chart->setFont(BASE_FONT());
    chart->set_titles(QStringLiteral("Score of every attempt"), QStringLiteral("Date"),
                      QStringLiteral("Score (%)"));
    chart->set_reference_value(50);
    std::vector<LineChart::Series> series;
    series.reserve(exams.size());
    for (const ExamProgress& exam : exams) {
        LineChart::Series line;
        // The exam key serves as the line's name, and add_figures later passes the same key to
        // colour_of and show_only. The key must therefore be the same text here, in the colour map
        // and in the combo box.
        line.name = exam.exam_key;
        line.points.reserve(exam.points.size());
        for (const ScorePoint& point : exam.points)
            line.points.push_back({point.when, point.score});
        series.push_back(std::move(line));
    }
    chart->set_series(std::move(series));
    chart->setMinimumHeight(CHART_MIN_HEIGHT);
    // stack_when_narrow reads this minimum when it decides whether the chart and the table fit
    // side by side.
    chart->setMinimumWidth(420);
    chart->setAccessibleName(QStringLiteral("Chart of your scores over time"));
    chart->setAccessibleDescription(
        QStringLiteral("The table beside the chart gives the same figures."));
    return chart;
}

// The same figures as the chart, as a read-only table a screen reader and the keyboard reach.
// `colours` (exam key to its line's colour) gives each exam's name a swatch: the chart's key.
QTableWidget* progress_table(const std::vector<ExamProgress>& exams,
                             const std::map<QString, QColor>& colours, QWidget* parent) {
    const auto& headers = progress_table_headers();
    // Rows and columns are fixed here from the history and the headers, so progress_table_row has
    // to give its cells in the order of the headers.
    auto* table =
        new QTableWidget(static_cast<int>(exams.size()), static_cast<int>(headers.size()), parent);
    table->setObjectName(QStringLiteral("my_progress_table"));
    table->setAccessibleName(QStringLiteral("Your scores per exam"));
    table->setFont(BASE_FONT());
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the table for the next control instead of walking through every cell, while the
    // arrow keys still move inside it.
    table->setTabKeyNavigation(false);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->setVisible(false);
    QStringList header_texts;
    for (const QString& h : headers)
        header_texts << h;
    table->setHorizontalHeaderLabels(header_texts);
    for (std::size_t r = 0; r < exams.size(); ++r) {
        const std::vector<QString> cells = progress_table_row(exams[r]);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Leaving out Qt::ItemIsEditable keeps the cell read-only by itself, besides the
            // table's edit triggers.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // Column 0 holds the exam's name and stays left-aligned; the figures after it line up
            // on the right.
            if (c > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c == 0) {
                const auto colour = colours.find(exams[r].exam_key);
                // An exam without a colour in the map, or with an invalid one, gets its name
                // without a swatch.
                if (colour != colours.end() && colour->second.isValid()) {
                    QPixmap swatch(14, 14);
                    swatch.fill(colour->second);
                    item->setIcon(QIcon(swatch));
                }
            }
            table->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    }
    // Wide enough for every cell: the exam names are not cut short; extra room goes to them.
    table->resizeColumnsToContents();
    // Measured while the columns still have the width of their contents, before the stretch below
    // resizes the first one to the space it is given. Columns of 500 in all, a frame of 1 and a
    // scroll bar of 16 give 500 + 2 + 16 = 518, which beats the floor of 480; columns of 400 give
    // 418, so 480 is used. Counting the vertical scroll bar keeps it from covering the last column
    // when it appears.
    const int content_width = table->horizontalHeader()->length() + 2 * table->frameWidth() +
                              table->verticalScrollBar()->sizeHint().width();
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < static_cast<int>(headers.size()); ++c)
        table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    table->setMinimumWidth(std::max(480, content_width));
    return table;
}

// Side by side where both fit the width, else the second under the first: the screen never
// scrolls sideways.
void stack_when_narrow(QBoxLayout* pair, QWidget* room, QWidget* first, QWidget* second) {
    // The weak pointers let the callback do nothing once the layout or either widget is gone;
    // `room` is captured plainly because it is the widget whose resizing is watched.
    on_resize(room, room,
              [pair = QPointer<QBoxLayout>(pair), room, first = QPointer<QWidget>(first),
               second = QPointer<QWidget>(second)] {
                  if (!pair || !first || !second)
                      return;
                  // A widget's least width is the larger of the minimum set on it and the one it
                  // hints at, so neither is overlooked.
                  const auto least = [](const QWidget* w) {
                      return std::max(w->minimumWidth(), w->minimumSizeHint().width());
                  };
                  // With least widths of 420 and 518 and a spacing of 12 the pair needs 950: a
                  // room of 950 puts them side by side, one of 949 puts the second underneath.
                  const int needed = least(first) + least(second) + pair->spacing();
                  pair->setDirection(room->width() >= needed ? QBoxLayout::LeftToRight
                                                             : QBoxLayout::TopToBottom);
              });
}

}  // namespace

// Static, so that other screens can use it without a MyProgressScreen. The parent owns the label,
// and a null `name` leaves it without an object name.
QLabel* MyProgressScreen::text_line(const QString& text, const QFont& font, QWidget* parent,
                                    const char* name) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);  // subject names and the student's name as typed
    label->setFont(font);
    // A wrapped label can become narrower than its text, so long sentences don't force the canvas
    // wide. Callers with a short label in a row turn this off again.
    label->setWordWrap(true);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, TEXT_COLOUR);
    label->setPalette(p);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The caller has to take the label away or replace it when its figures arrive, as
// add_weakest_subjects does.
QLabel* MyProgressScreen::loading_label(QWidget* parent) {
    return text_line(LOADING_TEXT, BASE_FONT(), parent, "my_progress_loading");
}

// Works only after add_canvas, because both widgets are children of content_; `row` merely
// positions them and the caller still has to add it to a layout.
template <class Field>
Field* MyProgressScreen::labelled_field(const QString& text, const char* name, QHBoxLayout* row) {
    auto* label = text_line(text, BASE_FONT_BOLD(), content_);
    label->setWordWrap(false);
    auto* field = new Field(content_);
    field->setObjectName(QString::fromLatin1(name));
    field->setAccessibleName(text);
    // The buddy ties the label to its field, so a mnemonic in the label's text would move the
    // focus there.
    label->setBuddy(field);
    field->setFont(BASE_FONT());
    row->addWidget(label);
    row->addWidget(field);
    return field;
}

// The template's body is in this source file while the header only declares it, so uses in other
// source files link against these explicit instantiations. A further field type used elsewhere
// needs its own line here, or the link fails.
template QComboBox* MyProgressScreen::labelled_field<QComboBox>(const QString&, const char*,
                                                                QHBoxLayout*);
template QDateEdit* MyProgressScreen::labelled_field<QDateEdit>(const QString&, const char*,
                                                                QHBoxLayout*);

// The old widgets are cleared before the new layout is made, since a QWidget accepts a layout only
// while it has none.
void QUELVO_PRO::show_my_progress() {
    _bind_close_x_to([this] { on_result_exit(); });
    clear_widgets();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new MyProgressScreen(*this, this));
}

// Looks only among the frame's direct children, where show_my_progress puts the screen. Visibility
// is judged relative to the window, so a minimised window doesn't count as the screen being gone.
// practise_mistakes takes nullptr as a sign to use the controller itself as the asker.
QWidget* QUELVO_PRO::_my_progress_shown() const {
    auto* screen = findChild<MyProgressScreen*>(QString(), Qt::FindDirectChildrenOnly);
    return screen && screen->isVisibleTo(window()) ? screen : nullptr;
}

// client_ is a reference made from the controller's pointer, so that pointer must not be null here
// and the client has to outlive the screen. student_ is the derived key used for the later
// requests, whereas history takes the name as it stands.
MyProgressScreen::MyProgressScreen(QUELVO_PRO& portal, QWidget* parent)
    : QFrame(parent),
      portal_(portal),
      client_(*portal._progress_client()),
      student_(ProgressClient::student_key(portal.student_name)) {
    setObjectName(QStringLiteral("my_progress_screen"));
    setAccessibleName(QStringLiteral("My Progress"));
    fill_background(this, SCREEN_BG);
    // This vector ends with the constructor, so callbacks connected by the steps below must copy
    // what they need from it.
    const std::vector<ExamProgress> exams = client_.history(portal.student_name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    add_title(column);
    QVBoxLayout* body = add_canvas(column);
    if (exams.empty()) {
        add_empty_text(body);
    } else {
        // The inner call is evaluated first, which puts the "Show:" row into the body above the
        // chart and hands its combo box to add_figures.
        add_figures(body, exams, add_exam_choice(body, exams));
        add_weakest_subjects(body);
        add_mistakes_row(body);
    }
    add_study_sections(body);
    // With no figures to take up the height, the stretch keeps the text and the study parts at the
    // top.
    if (exams.empty())
        body->addStretch(1);
    bind_scroll_keys();
    add_back_button(column);
    focus_first_control();
}

void MyProgressScreen::add_title(QVBoxLayout* column) {
    // A child of the screen and not of content_, which doesn't exist yet; this also keeps the
    // title in view while the canvas scrolls.
    auto* title =
        text_line(QStringLiteral("My Progress for ") + portal_.student_name,
                  QFont(QStringLiteral("Montserrat"), 20, QFont::Bold), this, "my_progress_title");
    column->addWidget(title);
    column->addSpacing(12);
}

QVBoxLayout* MyProgressScreen::add_canvas(QVBoxLayout* column) {
    canvas_ = new QScrollArea(this);
    canvas_->setObjectName(QStringLiteral("my_progress_canvas"));
    canvas_->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width and height but doesn't go below its own minimum,
    // and that is when scrolling starts.
    canvas_->setWidgetResizable(true);
    canvas_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The stretch gives the canvas all the spare height, leaving the title and the Back button at
    // their own heights.
    column->addWidget(canvas_, 1);
    // Made without a parent because setWidget below takes ownership. Its layout is installed
    // before that call, so the scroll area can size it correctly.
    content_ = new QWidget;
    fill_background(content_, SCREEN_BG);
    auto* body = new QVBoxLayout(content_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(10);
    canvas_->setWidget(content_);
    return body;
}

// Nothing to show yet: the text says how the screen fills, and is where the focus starts.
void MyProgressScreen::add_empty_text(QVBoxLayout* body) {
    auto* empty = text_line(EMPTY_TEXT, BASE_FONT_LARGE(), content_, "my_progress_empty");
    empty->setFocusPolicy(Qt::StrongFocus);
    empty->setContentsMargins(4, 3, 4, 3);  // room for the focus ring around the text
    body->addWidget(empty);
    first_control_ = empty;
}

// Which exam the chart shows.
QComboBox* MyProgressScreen::add_exam_choice(QVBoxLayout* body,
                                             const std::vector<ExamProgress>& exams) {
    auto* pick_row = new QHBoxLayout;
    auto* pick =
        labelled_field<QComboBox>(QStringLiteral("Show:"), "my_progress_exam_combobox", pick_row);
    // This entry has to stay at index 0: the chart's handler in add_figures takes that index to
    // mean no single exam.
    pick->addItem(ALL_EXAMS);
    for (const ExamProgress& exam : exams)
        pick->addItem(exam.exam_key);
    pick->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    pick_row->addStretch(1);
    body->addLayout(pick_row);
    first_control_ = pick;
    return pick;
}

// The chart, and the table beside it; the choice above picks the chart's exam.
void MyProgressScreen::add_figures(QVBoxLayout* body, const std::vector<ExamProgress>& exams,
                                   QComboBox* pick) {
    auto* figures = new QBoxLayout(QBoxLayout::LeftToRight);
    figures->setSpacing(12);
    // The chart is built before the table, because the table's swatches use the colours the chart
    // has given its lines.
    LineChart* chart = progress_chart(exams, content_);
    // Stretch factors of 3 and 2 share the width: 1262 less the spacing of 12 leaves 1250, so 750
    // for the chart and 500 for the table, as long as their minimum widths allow it.
    figures->addWidget(chart, 3);
    std::map<QString, QColor> colours;
    for (const ExamProgress& exam : exams)
        colours[exam.exam_key] = chart->colour_of(exam.exam_key);
    QTableWidget* table = progress_table(exams, colours, content_);
    figures->addWidget(table, 2);
    body->addLayout(figures, 1);  // the chart and the table take the room there is
    // The viewport is watched rather than content_, because content_ never becomes narrower than
    // the pair's minimum while they are side by side, and the switch to stacking would not come.
    stack_when_narrow(figures, canvas_->viewport(), chart, table);
    auto* key = text_line(
        QStringLiteral("Each exam’s line has the colour shown by its name in the table. A star "
                       "marks your best score in each exam; the dashed red line is 50 %."),
        BASE_FONT(), content_, "my_progress_chart_key");
    body->addWidget(key);
    connect(pick, &QComboBox::currentIndexChanged, chart,
            [chart = QPointer<LineChart>(chart), pick = QPointer<QComboBox>(pick)](int index) {
                // Index 0 is the "All exams" entry and -1 means nothing is selected, so neither
                // passes its text on as an exam key. Index 2 passes the key of the second exam in
                // the history.
                if (chart && pick)
                    chart->show_only(index <= 0 ? QString() : pick->itemText(index));
            });
}

// The weakest subjects, from the database: filled in when they come.
void MyProgressScreen::add_weakest_subjects(QVBoxLayout* body) {
    body->addSpacing(6);
    body->addWidget(text_line(QStringLiteral("Weakest subjects (Simulation Exam and REAL EXAM):"),
                              BASE_FONT_BOLD(), content_));
    // The box holds this part's place in the body, so rows that arrive after the later sections
    // were added still appear under their heading.
    auto* weak_box = new QWidget(content_);
    weak_box->setObjectName(QStringLiteral("weak_subjects"));
    auto* weak_rows = new QVBoxLayout(weak_box);
    weak_rows->setContentsMargins(0, 0, 0, 0);
    weak_rows->setSpacing(4);
    auto* weak_loading = loading_label(weak_box);
    weak_rows->addWidget(weak_loading);
    body->addWidget(weak_box);
    client_.weakest_subjects(
        student_, weak_box,
        [this, weak_box, weak_rows, weak_loading](std::optional<std::vector<WeakSubject>> got) {
            // The callback uses the captured pointers without checking them, so weak_box, handed
            // over with the request, and the screen must still exist when it runs. It must also
            // run only once, since the label is deleted here.
            delete weak_loading;
            // No value and an empty list are treated alike: both lead to the explanatory text
            // instead of rows.
            const std::vector<WeakSubject> weak = got.value_or(std::vector<WeakSubject>());
            if (weak.empty())
                weak_rows->addWidget(text_line(NO_WEAK_TEXT, BASE_FONT(), weak_box));
            // Rows keep the client's order, with no sorting here; the numbers in the text and in
            // the object names start at 1.
            for (std::size_t i = 0; i < weak.size(); ++i) {
                const WeakSubject& w = weak[i];
                auto* row = new QHBoxLayout;
                auto* line = text_line(QStringLiteral("%1. %2: %3 right of %4 answered")
                                           .arg(i + 1)
                                           .arg(w.subject, percent_text(w.share))
                                           .arg(w.answered),
                                       BASE_FONT(), weak_box);
                line->setObjectName(QStringLiteral("weak_subject_%1").arg(i + 1));
                row->addWidget(line, 1);
                auto* practise =
                    screen_button(QStringLiteral("Practise my mistakes"), "#6a1b9a", weak_box);
                practise->setObjectName(QStringLiteral("practise_weak_%1").arg(i + 1));
                // All these buttons show the same text, so the subject is added to the accessible
                // name to tell them apart for a screen reader.
                practise->setAccessibleName(QStringLiteral("Practise my mistakes: ") + w.subject);
                // The subject is copied into the handler because `weak` is gone by the time of a
                // click.
                connect(practise, &QPushButton::clicked, this,
                        [this, subject = w.subject] { portal_.practise_mistakes(subject); });
                row->addWidget(practise);
                weak_rows->addLayout(row);
            }
        });
}

// Practising the mistakes of any subject: a list of the subjects, the button beside it, the
// count of questions to practise again under them.
void MyProgressScreen::add_mistakes_row(QVBoxLayout* body) {
    body->addSpacing(6);
    auto* mistakes_row = new QHBoxLayout;
    mistakes_row->setSpacing(8);
    auto* subjects = labelled_field<QComboBox>(QStringLiteral("Practise my mistakes:"),
                                               "mistakes_subject_combobox", mistakes_row);
    // The subjects that have questions; once the questions to practise again are known, the
    // first one that has some is chosen (unless the student has chosen one by then).
    for (const auto& [subject, list] : portal_.full_question_bank) {
        // Subjects with an empty question list are left out.
        if (!list.empty())
            subjects->addItem(subject);
    }
    // 40 characters where the row has the room; narrower on a small screen.
    subjects->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    subjects->setMinimumContentsLength(40);
    // An explicit minimum width takes precedence over the one the combo box derives from its 40
    // characters, which is what lets the row shrink.
    subjects->setMinimumWidth(char_width(subjects->font(), 14));
    auto* count = text_line(QString(), BASE_FONT(), content_, "mistakes_count_label");
    count->setWordWrap(false);
    auto* practise = screen_button(QStringLiteral("Practise my mistakes"), "#1565c0", content_);
    practise->setObjectName(QStringLiteral("practise_mistakes_button"));
    mistakes_row->addWidget(practise);
    mistakes_row->addStretch(1);
    body->addLayout(mistakes_row);
    body->addWidget(count);

    // Shared by the lambdas below, which outlive this method. The optional stays empty until the
    // answer comes, which differs from an answer with no questions in it; `**ids` goes through the
    // pointer and then the optional.
    auto ids = std::make_shared<std::optional<QSet<QString>>>();
    // The lambdas keep a reference to the controller's bank, not a copy, so the bank has to
    // outlive this row.
    const QuestionBank& bank = portal_.full_question_bank;
    // Once the list is read, the button works only for a subject with something to practise
    // again (a click while it is read waits for it).
    const auto show_count = [&bank, ids, count = QPointer<QLabel>(count),
                             subjects = QPointer<QComboBox>(subjects),
                             practise = QPointer<QPushButton>(practise)] {
        if (!count || !subjects || !practise)
            return;
        // Returns before the button is touched, which leaves it enabled during loading. A click
        // then goes to practise_mistakes, which makes its own request and doesn't use `ids`.
        if (!ids->has_value()) {
            count->setText(LOADING_TEXT);
            return;
        }
        // A subject not found in the bank, such as the empty text of an empty list, counts as 0
        // and disables the button. A count of 1 gives "1 question to practise again", 0 gives "0
        // questions to practise again".
        const QuestionList* list = find_subject(bank, subjects->currentText());
        const int n = list ? count_to_practise(*list, **ids) : 0;
        count->setText(n == 1 ? QStringLiteral("1 question to practise again")
                              : QStringLiteral("%1 questions to practise again").arg(n));
        practise->setEnabled(n > 0);
    };
    show_count();
    auto chosen = std::make_shared<bool>(false);
    // QComboBox emits activated only when the user picks an entry, even the current one, while
    // currentIndexChanged also follows changes made by code. Selecting an entry in the callback
    // below therefore doesn't count as the student's choice.
    connect(subjects, &QComboBox::activated, count, [chosen] { *chosen = true; });
    connect(subjects, &QComboBox::currentIndexChanged, count, show_count);
    client_.questions_to_practise(
        student_, count,
        [&bank, ids, chosen, show_count,
         subjects = QPointer<QComboBox>(subjects)](std::optional<QSet<QString>> got) {
            *ids = got.value_or(QSet<QString>());
            // Moves on only from the untouched first entry. If the subjects have 0, 0 and 3
            // questions to practise, the loop stops at index 2; if none has any, index 0 stays
            // selected.
            if (subjects && !*chosen && subjects->currentIndex() == 0) {
                for (int i = 0; i < subjects->count(); ++i) {
                    const QuestionList* list = find_subject(bank, subjects->itemText(i));
                    if (list && count_to_practise(*list, **ids) > 0) {
                        subjects->setCurrentIndex(i);
                        break;
                    }
                }
            }
            // Still needed after the loop: if the index hasn't changed, no currentIndexChanged
            // comes and the loading text would remain. When it has changed, the second run just
            // sets the same text again.
            show_count();
        });
    connect(practise, &QPushButton::clicked, this,
            [this, subjects = QPointer<QComboBox>(subjects)] {
                if (subjects)
                    portal_.practise_mistakes(subjects->currentText());
            });
}

// The screen's scroll keys, except while a list, the table or the chart has the focus: those
// keep their arrow keys for choosing.
void MyProgressScreen::bind_scroll_keys() {
    // The function given here is asked whether the keys may scroll; it says no while the screen is
    // hidden, so keys meant for another screen don't move this canvas.
    new WindowScrollKeys(
        portal_.master, canvas_,
        [this] {
            if (!isVisible())
                return false;
            QWidget* focus = QApplication::focusWidget();
            // The table counts as a QAbstractItemView, being a QTableWidget. With no focus widget
            // each cast gives null, and the keys scroll.
            return !qobject_cast<QAbstractItemView*>(focus) && !qobject_cast<QComboBox*>(focus) &&
                   !qobject_cast<LineChart*>(focus);
        },
        this);
}

void MyProgressScreen::add_back_button(QVBoxLayout* column) {
    // Equal stretches on both sides keep the button in the middle.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* back = screen_button(QStringLiteral("Back"), "#00796b", this);
    back->setObjectName(QStringLiteral("my_progress_back_button"));
    buttons->addWidget(back);
    buttons->addStretch(1);
    column->addSpacing(12);
    column->addLayout(buttons);
    connect(back, &QPushButton::clicked, this, [this] { portal_.show_subject_selection(); });
}

void MyProgressScreen::focus_first_control() {
    // Either add_empty_text or add_exam_choice has set first_control_ by now, so this must come
    // after the body is built.
    if (first_control_)
        first_control_->setFocus(Qt::OtherFocusReason);
}

}  // namespace quelvo
