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

namespace quelvo {

class BankText {
  public:
    BankText() = default;
    BankText(const QString& text);  // NOLINT(google-explicit-constructor): a QString is a text
    BankText(const char* utf8);     // NOLINT(google-explicit-constructor): read as QString does

    // A text whose bytes are already in the kept form (valid UTF-8 is).
    static BankText adopt(QByteArray kept);

    QString text() const { return decode(bytes_); }
    operator QString() const { return text(); }  // NOLINT(google-explicit-constructor)

    // The bytes QString::toUtf8() gives for text(); shared with this text when it holds no
    // lone surrogate.
    QByteArray toUtf8() const;

    bool isEmpty() const { return bytes_.isEmpty(); }
    bool isNull() const { return bytes_.isNull(); }
    void clear() { bytes_.clear(); }

    // Without leading and trailing white space, as QString::trimmed() counts it.
    BankText trimmed() const;

    // The kept form: UTF-8, a lone surrogate as the three bytes of its code point.
    QByteArrayView kept_bytes() const { return bytes_; }

    // The two ways between a QString and the kept form, exact both ways (a null text stays
    // null, an empty one empty).
    static QByteArray encode(QStringView text);
    static QString decode(QByteArrayView kept);

    friend bool operator==(const BankText& a, const BankText& b) noexcept {
        return a.bytes_ == b.bytes_;
    }
    friend bool operator==(const BankText& a, const QString& b) { return a.text() == b; }
    friend bool operator==(const BankText& a, const char* b) {
        return a.text() == QString::fromUtf8(b);
    }

  private:
    QByteArray bytes_;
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
