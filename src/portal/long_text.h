#pragma once

// Texts of any length (a name typed at the login, a bank's subject) in places made for a line.

#include <QLabel>
#include <QString>

namespace quelvo {

// A one-line plain-text label for a place of fixed width: a text wider than the room it is
// given is drawn cut with "…", and the whole text stays its text(), its accessible name and,
// when cut, its tooltip. Its size hint is the whole text and its minimum a few characters, so a
// long text never widens the window around it.
class ElidedLabel : public QLabel {
  public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    // The text as drawn at the label's present width.
    QString shown_text() const;
    bool elided() const { return shown_text() != text(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QRect text_rect() const;
    void update_tooltip();
};

// How much of a bank text (a question, an option) a screen shows: real questions are a few
// hundred characters, and a text of 100,000 would take the toolkit seconds to lay out.
constexpr qsizetype MAX_SHOWN_TEXT = 2000;

// The text, or its first MAX_SHOWN_TEXT characters cut at a whole character and ended with
// "…" when it is longer.
QString shown_bank_text(const QString& text);

// The text with a zero-width break chance after every `run` characters of an unbroken run
// (a name typed without spaces), so that a word-wrapped label or message box can wrap it
// instead of growing as wide as the run. Texts without such runs come back unchanged.
QString with_break_chances(const QString& text, int run = 24);

}  // namespace quelvo
