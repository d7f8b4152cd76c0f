#pragma once

// The texts of a subject file in one block of UTF-8.
//
// Loading writes every text of a file into one growing buffer; the buffer is kept for the next
// file read on the same thread. The texts kept are then copied into a reference-counted block,
// and BankTexts handed out that all refer to that block, each at its own place in it. The
// block never moves or changes while a text refers to it, and is freed with the last text that
// refers to it.
//
// The texts of the files loaded one after the other with one writer share larger blocks: the
// first takes the size of the first file's texts, and each next one twice the one before (up
// to a limit), so that loading a single file takes what it needs and loading a bank takes a few
// heap blocks per thread instead of one per file or per text.

#include "bank/bank_text.h"

#include <memory>
#include <string_view>

namespace quelvo {

// A text inside a TextBlockWriter: its first byte and its length.
struct TextSpan {
    qsizetype begin = 0;
    qsizetype size = 0;
};

class SharedTextBlock;

// A text of valid UTF-8 as QString::fromUtf8 reads it, and so as it is kept: without a
// byte-order mark at its start (any other is kept).
inline std::string_view without_leading_bom(std::string_view utf8) {
    if (utf8.size() >= 3 && utf8.compare(0, 3, "\xEF\xBB\xBF") == 0)
        utf8.remove_prefix(3);
    return utf8;
}

class TextBlockWriter {
  public:
    explicit TextBlockWriter(qsizetype expected_bytes = 0);
    ~TextBlockWriter();
    TextBlockWriter(const TextBlockWriter&) = delete;
    TextBlockWriter& operator=(const TextBlockWriter&) = delete;

    qsizetype size() const { return size_; }

    // Forgets everything written, keeping the buffer for the next texts unless it is large.
    void clear();

    // Appends a text of valid UTF-8 (as the JSON parser hands it out) without a byte-order
    // mark at its start, as QString::fromUtf8 reads it.
    TextSpan append_utf8(std::string_view utf8) { return append_kept(without_leading_bom(utf8)); }
    // Appends bytes already in the kept form of BankText, as they are.
    TextSpan append_kept(std::string_view kept);
    // Appends a text in the kept form of BankText.
    TextSpan append(QStringView text);

    std::string_view view(TextSpan span) const {
        return std::string_view(data_.get() + span.begin, static_cast<size_t>(span.size));
    }

    // The span without leading and trailing white space, as QString::trimmed() counts it.
    TextSpan trimmed(TextSpan span) const {
        qsizetype begin = span.begin;
        qsizetype end = span.begin + span.size;
        trim_kept(QByteArrayView(data_.get(), size_), begin, end);
        return {begin, end - begin};
    }

    // Forgets everything written from `size` on.
    void truncate(qsizetype size) { size_ = size; }

    // Moves the texts of `spans` (in order, all written at or after `from`) to `from`, one
    // after the other, and forgets the rest written after `from`. Empty spans stay empty and
    // take no room.
    void keep(qsizetype from, TextSpan* spans, qsizetype count);

  private:
    friend class SharedTextBlock;
    void reserve(qsizetype bytes);

    std::unique_ptr<char[]> data_;
    qsizetype capacity_ = 0;
    qsizetype size_ = 0;

    // The block that the finished texts go into, with a reference held here, and how much of
    // it is taken.
    BankText::Block* block_ = nullptr;
    qsizetype block_capacity_ = 0;
    qsizetype block_used_ = 0;
};

// The finished block of a writer: hands out a given number of BankTexts into it.
class SharedTextBlock {
  public:
    // A copy of what the writer holds, for `texts` BankTexts to come from text().
    SharedTextBlock(TextBlockWriter& writer, qsizetype texts);
    ~SharedTextBlock();
    SharedTextBlock(const SharedTextBlock&) = delete;
    SharedTextBlock& operator=(const SharedTextBlock&) = delete;

    // A BankText referring to the text of `span` in the block (a null text when the span is
    // empty, which does not count as one of the texts handed out).
    BankText text(TextSpan span);

  private:
    BankText::Block* block_ = nullptr;
    qsizetype offset_ = 0;
    qsizetype promised_ = 0;
    qsizetype handed_out_ = 0;
};

}  // namespace quelvo
