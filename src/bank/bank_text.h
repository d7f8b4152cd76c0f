#pragma once

// A text of the question bank (a question, an option, an explanation), kept as UTF-8.
//
// The loader keeps all texts of a file in one UTF-8 block, and a BankText refers to its place
// in that block: copies share the block, as copies of a QString share theirs, and the block is
// freed with the last text that refers to it. text() makes the QString when a screen, a report
// or a record needs one.
//
// Any QString is kept exactly and given back as it was, null or empty, a byte-order mark at its
// start and a lone surrogate included: a lone surrogate, which UTF-8 cannot hold, is kept as
// the three bytes of its code point. Texts read from a bank file are valid UTF-8 and so never
// hold such bytes.

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

#include <atomic>
#include <cstdint>

namespace quelvo {

class BankText {
  public:
    // A block of bytes shared by texts: a count of the texts that refer to it, then the bytes.
    struct Block {
        std::atomic<int> refs;

        char* bytes() { return reinterpret_cast<char*>(this + 1); }
        // A block for `size` bytes, referred to by `refs` texts.
        static Block* make(qsizetype size, int refs);
        // Gives back `count` references; the block is freed with the last one.
        static void release(Block* block, int count = 1) noexcept;
    };

    BankText() noexcept = default;
    BankText(const QString& text);  // NOLINT(google-explicit-constructor): a QString is a text
    BankText(const char* utf8);     // NOLINT(google-explicit-constructor): read as QString does
    BankText(const BankText& other) noexcept;
    BankText(BankText&& other) noexcept;
    BankText& operator=(const BankText& other) noexcept;
    BankText& operator=(BankText&& other) noexcept;
    ~BankText() { Block::release(block_); }

    // The text of `size` bytes at `offset` in `block`, taking over one of the block's
    // references. The bytes are in the kept form (valid UTF-8 is).
    static BankText adopt(Block* block, qsizetype offset, qsizetype size);

    QString text() const { return decode(kept_bytes()); }
    operator QString() const { return text(); }  // NOLINT(google-explicit-constructor)

    // The bytes QString::toUtf8() gives for text().
    QByteArray toUtf8() const;

    bool isEmpty() const { return size_ == 0; }
    bool isNull() const { return block_ == nullptr; }
    void clear() noexcept { *this = BankText(); }

    // Without leading and trailing white space, as QString::trimmed() counts it; it shares the
    // block of this text.
    BankText trimmed() const;
    // Whether trimmed() is empty.
    bool is_blank() const;

    // The kept form: UTF-8, a lone surrogate as the three bytes of its code point.
    QByteArrayView kept_bytes() const {
        return block_ ? QByteArrayView(block_->bytes() + offset_, size_) : QByteArrayView();
    }

    // The two ways between a QString and the kept form, exact both ways (a null text stays
    // null, an empty one empty).
    static QByteArray encode(QStringView text);
    static QString decode(QByteArrayView kept);

    friend bool operator==(const BankText& a, const BankText& b) noexcept {
        return a.kept_bytes() == b.kept_bytes();
    }
    friend bool operator==(const BankText& a, const QString& b) { return a.text() == b; }
    friend bool operator==(const BankText& a, const char* b) {
        return a.text() == QString::fromUtf8(b);
    }

  private:
    Block* block_ = nullptr;
    std::uint32_t offset_ = 0;
    std::uint32_t size_ = 0;
};

void trim_kept_edges(QByteArrayView kept, qsizetype& begin, qsizetype& end);

// The bytes [begin, end) of `kept` without leading and trailing white space, as
// QString::trimmed() counts it, as the new begin and end.
inline void trim_kept(QByteArrayView kept, qsizetype& begin, qsizetype& end) {
    // Most texts start and end with a character of one byte that is not white space.
    if (begin < end) {
        const auto first = static_cast<unsigned char>(kept[begin]);
        const auto last = static_cast<unsigned char>(kept[end - 1]);
        if (first < 0x80 && last < 0x80 && !QChar::isSpace(first) && !QChar::isSpace(last))
            return;
    }
    trim_kept_edges(kept, begin, end);
}

// The code point of the kept form at `at` (a lone surrogate is one of its own), moving `at`
// past it.
char32_t next_kept_code_point(QByteArrayView kept, qsizetype& at);

}  // namespace quelvo
