#pragma once

// The table cells' line wrapping: paragraphs at line breaks, words at runs of white space,
// greedy filling against a measured width.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace quelvo::reports {

struct WrapRule {
    float column_width = 0;  // the cell's width in points
    float inner_margin = 0;  // left plus right inner margin subtracted from the width
    bool drop_carriage_returns = false;
    QString empty_text_line;  // the single line given by an empty text
};

// Width of a line of program text, in points.
using MeasureText = std::function<double(const QString&)>;

// Splits the text into paragraphs at line breaks (a final line break closes the last paragraph
// and opens no new one). A paragraph of white space only gives one empty line; any other is
// cut into words and filled greedily: a word joins the line after one space while the line
// with the space and the word is at most column_width - inner_margin wide. A word wider than
// the column stays whole on a line of its own.
QStringList wrap_text(const QString& text, const WrapRule& rule, const MeasureText& measure);

// The paragraphs of a text, split as wrap_text splits them.
QStringList split_paragraphs(const QString& text);

}  // namespace quelvo::reports
