/*
 * Stores bank texts as reference-counted slices of UTF-8 blocks and converts them to and from
 * QString. encode writes the kept form and decode reads it back, using a vector path for runs of
 * ASCII and read_code_point for the rest. Copies and trimmed() share a block and differ only in
 * offset and size, so the block's bytes must not change once texts refer to it. Each text with a
 * block owns one reference, which its destructor or a move hands on.
 */
#include "bank/bank_text.h"

#include <QChar>

#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#define QUELVO_SSE2 1
#endif

namespace quelvo {
namespace {

bool is_continuation(unsigned char byte) {
    // Continuation bytes have the top bits 10, which is the range 0x80 to 0xBF.
    return (byte & 0xC0) == 0x80;
}

// The code point of the sequence at the start of `in` and its length in bytes. A byte that
// starts no well-formed sequence is read as U+FFFD, one byte long (the kept form is always
// well formed; this only keeps a damaged text from being read past its end).
char32_t read_code_point(const unsigned char* in, size_t size, size_t& length) {
    // The first byte is read unconditionally, so size must be at least 1.
    const unsigned char lead = in[0];
    length = 1;
    if (lead < 0x80)
        return lead;
    auto continuation = [&](size_t k) { return k < size && is_continuation(in[k]); };
    // Leads 0xC0 and 0xC1 are left out because they could only spell ASCII in two bytes. For
    // example C3 A9 gives (3 << 6) | 0x29 = 0xE9.
    if (lead >= 0xC2 && lead <= 0xDF && continuation(1)) {
        length = 2;
        return (char32_t(lead & 0x1F) << 6) | (in[1] & 0x3F);
    }
    if (lead >= 0xE0 && lead <= 0xEF && continuation(1) && continuation(2)) {
        // Surrogate code points are read too: they are how a lone surrogate is kept.
        const char32_t c =
            (char32_t(lead & 0x0F) << 12) | (char32_t(in[1] & 0x3F) << 6) | (in[2] & 0x3F);
        // A smaller value is an overlong form, such as E0 80 80. It falls through with length
        // still 1, so reading resumes at the next byte.
        if (c >= 0x800) {
            length = 3;
            return c;
        }
    }
    if (lead >= 0xF0 && lead <= 0xF4 && continuation(1) && continuation(2) && continuation(3)) {
        const char32_t c = (char32_t(lead & 0x07) << 18) | (char32_t(in[1] & 0x3F) << 12) |
                           (char32_t(in[2] & 0x3F) << 6) | (in[3] & 0x3F);
        // F4 90 80 80 would give 0x110000, one past the last code point, and is refused here.
        if (c >= 0x10000 && c <= 0x10FFFF) {
            length = 4;
            return c;
        }
    }
    return QChar::ReplacementCharacter;
}

// Widens the leading ASCII bytes of `in` into `out`; returns how many there were. Code units
// past them, up to the end of the text, may be written too.
size_t widen_ascii(const unsigned char* in, size_t size, char16_t* out) {
    size_t i = 0;
#ifdef QUELVO_SSE2
    const __m128i zero = _mm_setzero_si128();
    // Widens the 16 bytes at `at`; returns the bits of their non-ASCII bytes.
    auto widen16 = [&](size_t at) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
        // Interleaving with zero bytes turns each byte into a 16-bit unit. All 16 units are stored
        // even when some bytes are not ASCII, so out needs room for size units.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_unpacklo_epi8(chunk, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at + 8), _mm_unpackhi_epi8(chunk, zero));
        return static_cast<unsigned>(_mm_movemask_epi8(chunk));
    };
    for (; i + 16 <= size; i += 16) {
        // The lowest set bit marks the first non-ASCII byte: a mask of binary 1000 means three
        // ASCII bytes come before it.
        if (const unsigned mask = widen16(i))
            return i + static_cast<size_t>(std::countr_zero(mask));
    }
    if (i < size && size >= 16) {
        // The last 16 bytes, overlapping some already widened (written again alike).
        const size_t at = size - 16;
        // With size 20, i is 16 and at is 4, so shifting by 12 drops the bytes already checked and
        // bit 0 stands for byte 16.
        const unsigned mask = widen16(at) >> (i - at);
        return mask ? i + static_cast<size_t>(std::countr_zero(mask)) : size;
    }
#endif
    for (; i < size && in[i] < 0x80; ++i)
        out[i] = in[i];
    return i;
}

// Whether the kept bytes hold a lone surrogate (the sequences ED A0..BF xx, which valid UTF-8
// never holds).
bool holds_lone_surrogate(QByteArrayView kept) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(kept.data());
    const qsizetype size = kept.size();
    for (qsizetype at = 0; at + 1 < size; ++at) {
        // The last byte is left out of the search because a match needs a byte after it to test.
        const void* found = std::memchr(bytes + at, 0xED, static_cast<size_t>(size - at - 1));
        if (!found)
            return false;
        at = static_cast<const unsigned char*>(found) - bytes;
        // ED also starts ordinary characters, such as ED 95 9C, so the second byte decides and the
        // search goes on if it is below A0.
        if (bytes[at + 1] >= 0xA0 && bytes[at + 1] <= 0xBF)
            return true;
    }
    return false;
}

}  // namespace

BankText::Block* BankText::Block::make(qsizetype size, int refs) {
    // Count and bytes share one allocation, with the bytes right behind the Block. They are
    // uninitialized, and the caller fills them.
    void* memory = std::malloc(sizeof(Block) + static_cast<size_t>(size));
    if (!memory)
        throw std::bad_alloc();
    return new (memory) Block{refs};
}

void BankText::Block::release(Block* block, int count) noexcept {
    // fetch_sub returns the count before the subtraction, so equality means these were the last
    // references. The acquire and release ordering makes other threads' use of the block finish
    // before it is freed.
    if (block && block->refs.fetch_sub(count, std::memory_order_acq_rel) == count) {
        block->~Block();
        std::free(block);
    }
}

BankText::BankText(const QString& text) {
    // A null text has no block, while an empty one gets a block of zero bytes; that is how
    // isNull() tells them apart.
    if (text.isNull())
        return;
    const QByteArray kept = encode(text);
    // Offsets and sizes are kept in 32 bits, so a longer text would be cut short by the cast
    // below.
    if (kept.size() > qsizetype(UINT32_MAX))
        throw std::bad_alloc();
    block_ = Block::make(kept.size(), 1);
    std::memcpy(block_->bytes(), kept.constData(), static_cast<size_t>(kept.size()));
    size_ = static_cast<std::uint32_t>(kept.size());
}

BankText::BankText(const char* utf8) : BankText(QString::fromUtf8(utf8)) {}

BankText::BankText(const BankText& other) noexcept
    : block_(other.block_), offset_(other.offset_), size_(other.size_) {
    // Relaxed order is enough, since other already holds a reference that keeps the block alive.
    if (block_)
        block_->refs.fetch_add(1, std::memory_order_relaxed);
}

BankText::BankText(BankText&& other) noexcept
    : block_(std::exchange(other.block_, nullptr)),
      offset_(std::exchange(other.offset_, 0)),
      size_(std::exchange(other.size_, 0)) {}

BankText& BankText::operator=(const BankText& other) noexcept {
    if (this != &other) {
        // The new reference is taken before the old one is released, and the move leaves copy
        // empty, so its destructor gives nothing back.
        BankText copy(other);
        *this = std::move(copy);
    }
    return *this;
}

BankText& BankText::operator=(BankText&& other) noexcept {
    if (this != &other) {
        // If both texts share one block, other's own reference keeps it alive through this
        // release.
        Block::release(block_);
        block_ = std::exchange(other.block_, nullptr);
        offset_ = std::exchange(other.offset_, 0);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

BankText BankText::adopt(Block* block, qsizetype offset, qsizetype size) {
    BankText text;
    // The count is not raised here: the reference must already be included in the refs given to
    // Block::make.
    text.block_ = block;
    text.offset_ = static_cast<std::uint32_t>(offset);
    text.size_ = static_cast<std::uint32_t>(size);
    return text;
}

QByteArray BankText::toUtf8() const {
    const QByteArrayView kept = kept_bytes();
    // QString's own conversion treats a lone surrogate differently from the kept form, so such a
    // text takes the detour through QString.
    if (holds_lone_surrogate(kept))
        return text().toUtf8();
    return kept.isNull() ? QByteArray() : kept.toByteArray();
}

bool BankText::is_blank() const {
    const QByteArrayView kept = kept_bytes();
    if (kept.isEmpty())
        return true;
    // A text that starts with a character of one byte other than white space is not blank.
    const auto first = static_cast<unsigned char>(kept[0]);
    if (first < 0x80 && !QChar::isSpace(first))
        return false;
    qsizetype begin = 0;
    qsizetype end = kept.size();
    trim_kept(kept, begin, end);
    return begin == end;
}

BankText BankText::trimmed() const {
    qsizetype begin = 0;
    qsizetype end = size_;
    trim_kept(kept_bytes(), begin, end);
    BankText text(*this);
    // begin counts from the start of this text, not of the block. A text at offset 100 with size
    // 7, two leading spaces and one trailing space becomes offset 102, size 4.
    text.offset_ += static_cast<std::uint32_t>(begin);
    text.size_ = static_cast<std::uint32_t>(end - begin);
    return text;
}

QByteArray BankText::encode(QStringView text) {
    if (text.isNull())
        return QByteArray();
    QByteArray out(text.size() * 3, Qt::Uninitialized);  // at most three bytes per code unit
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    const char16_t* units = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = units[i];
        if (c < 0x80) {
            *o++ = static_cast<unsigned char>(c);
            continue;
        }
        if (c < 0x800) {
            *o++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
            // The increment consumes the low surrogate too. D83D DE00 becomes U+1F600, written as
            // F0 9F 98 80: four bytes for two units, within the six reserved.
            c = QChar::surrogateToUcs4(static_cast<char16_t>(c), units[++i]);
            *o++ = static_cast<unsigned char>(0xF0 | (c >> 18));
            *o++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
            continue;
        }
        // The rest of the basic plane, a lone surrogate included.
        *o++ = static_cast<unsigned char>(0xE0 | (c >> 12));
        *o++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
    out.truncate(reinterpret_cast<char*>(o) - out.constData());
    // A text of 100 ASCII characters reserves 300 bytes and uses 100, so the spare space is given
    // back; a small surplus is not worth a reallocation.
    if (out.capacity() > out.size() + 16)
        out.squeeze();
    return out;
}

QString BankText::decode(QByteArrayView kept) {
    if (kept.isNull())
        return QString();
    // UTF-16 never takes more code units than the kept form takes bytes.
    QString out(kept.size(), Qt::Uninitialized);
    auto* o = reinterpret_cast<char16_t*>(out.data());
    const auto* in = reinterpret_cast<const unsigned char*>(kept.data());
    const auto size = static_cast<size_t>(kept.size());
    size_t read = 0;
    size_t done = 0;
    while (read < size) {
        // done never exceeds read, so the size - read units that widen_ascii may write still fit
        // in out.
        const size_t ascii = widen_ascii(in + read, size - read, o + done);
        read += ascii;
        done += ascii;
        if (read == size)
            break;
        size_t length = 0;
        const char32_t c = read_code_point(in + read, size - read, length);
        read += length;
        if (c >= 0x10000) {
            o[done++] = QChar::highSurrogate(c);
            o[done++] = QChar::lowSurrogate(c);
        } else {
            o[done++] = static_cast<char16_t>(c);
        }
    }
    // Each multi-byte sequence yields fewer units than bytes, so the string is cut to what was
    // written.
    if (done < size)
        out.truncate(static_cast<qsizetype>(done));
    return out;
}

char32_t next_kept_code_point(QByteArrayView kept, qsizetype& at) {
    size_t length = 0;
    const char32_t c = read_code_point(reinterpret_cast<const unsigned char*>(kept.data()) + at,
                                       static_cast<size_t>(kept.size() - at), length);
    // at must lie before the end of kept on entry. It moves by at least one byte even on damaged
    // input, so a loop over a text ends.
    at += static_cast<qsizetype>(length);
    return c;
}

void trim_kept_edges(QByteArrayView kept, qsizetype& begin, qsizetype& end) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(kept.data());
    size_t length = 0;
    while (begin < end) {
        if (bytes[begin] < 0x80) {
            if (!QChar::isSpace(bytes[begin]))
                break;
            ++begin;
            continue;
        }
        const char32_t c = read_code_point(bytes + begin, static_cast<size_t>(end - begin), length);
        if (!QChar::isSpace(c))
            break;
        begin += static_cast<qsizetype>(length);
    }
    while (end > begin) {
        if (bytes[end - 1] < 0x80) {
            if (!QChar::isSpace(bytes[end - 1]))
                break;
            --end;
            continue;
        }
        qsizetype start = end - 1;
        // Steps back over at most three continuation bytes, the most a sequence has, to reach its
        // lead byte without passing begin.
        while (start > begin && end - start < 4 && is_continuation(bytes[start]))
            --start;
        const char32_t c = read_code_point(bytes + start, static_cast<size_t>(end - start), length);
        // The sequence must end exactly at end; otherwise the tail is damaged and is left alone.
        // For E3 80 80, the ideographic space, length is 3 and all three bytes go.
        if (start + static_cast<qsizetype>(length) != end || !QChar::isSpace(c))
            break;
        end = start;
    }
}

}  // namespace quelvo
