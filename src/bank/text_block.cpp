#include "bank/text_block.h"

#include <QStringDecoder>
#include <QVarLengthArray>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#define QUELVO_SSE2 1
#endif

namespace quelvo {
namespace {

using Data = QTypedArrayData<char16_t>;

Data* typed(QArrayData* header) {
    return static_cast<Data*>(header);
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
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_unpacklo_epi8(chunk, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at + 8), _mm_unpackhi_epi8(chunk, zero));
        return static_cast<unsigned>(_mm_movemask_epi8(chunk));
    };
    for (; i + 16 <= size; i += 16) {
        if (const unsigned mask = widen16(i))
            return i + static_cast<size_t>(std::countr_zero(mask));
    }
    if (i < size && size >= 16) {
        // The last 16 bytes, overlapping some already widened (written again alike).
        const size_t at = size - 16;
        const unsigned mask = widen16(at) >> (i - at);
        return mask ? i + static_cast<size_t>(std::countr_zero(mask)) : size;
    }
#endif
    for (; i < size && in[i] < 0x80; ++i)
        out[i] = in[i];
    return i;
}

// Decodes one multi-byte UTF-8 sequence at `in` (the first byte is not ASCII) into `out`.
// Returns the bytes read and sets `units` to the UTF-16 code units written, or returns 0 when
// the bytes are not a well-formed sequence.
size_t decode_sequence(const unsigned char* in, size_t size, char16_t* out, size_t& units) {
    const unsigned char lead = in[0];
    auto continuation = [&](size_t k) { return k < size && (in[k] & 0xC0) == 0x80; };
    if (lead >= 0xC2 && lead <= 0xDF && continuation(1)) {
        out[0] = static_cast<char16_t>(((lead & 0x1F) << 6) | (in[1] & 0x3F));
        units = 1;
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF && continuation(1) && continuation(2)) {
        const char32_t c = ((lead & 0x0F) << 12) | ((in[1] & 0x3F) << 6) | (in[2] & 0x3F);
        if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))
            return 0;
        out[0] = static_cast<char16_t>(c);
        units = 1;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4 && continuation(1) && continuation(2) && continuation(3)) {
        const char32_t c =
            ((lead & 0x07) << 18) | ((in[1] & 0x3F) << 12) | ((in[2] & 0x3F) << 6) | (in[3] & 0x3F);
        if (c < 0x10000 || c > 0x10FFFF)
            return 0;
        out[0] = QChar::highSurrogate(c);
        out[1] = QChar::lowSurrogate(c);
        units = 2;
        return 4;
    }
    return 0;
}

}  // namespace

TextBlockWriter::TextBlockWriter(qsizetype expected_units) {
    if (expected_units > 0)
        reserve(expected_units);
}

TextBlockWriter::~TextBlockWriter() {
    if (header_)
        Data::deallocate(header_);
}

void TextBlockWriter::reserve(qsizetype units) {
    if (units <= capacity_)
        return;
    const qsizetype wanted = std::max(units, capacity_ + capacity_ / 2);
    QPair<Data*, char16_t*> block =
        header_ ? Data::reallocateUnaligned(typed(header_), data_, wanted, QArrayData::Grow)
                : Data::allocate(wanted, QArrayData::Grow);
    if (!block.first)
        throw std::bad_alloc();
    header_ = block.first;
    data_ = block.second;
    capacity_ = block.first->allocatedCapacity();
}

TextSpan TextBlockWriter::append_utf8(std::string_view utf8) {
    // UTF-16 never takes more code units than UTF-8 takes bytes; one more for the zero.
    reserve(size_ + static_cast<qsizetype>(utf8.size()) + 1);
    // QString::fromUtf8 drops a byte-order mark at the start of a text (and keeps any other).
    if (utf8.size() >= 3 && utf8.compare(0, 3, "\xEF\xBB\xBF") == 0)
        utf8.remove_prefix(3);
    const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
    char16_t* out = data_ + size_;
    const size_t size = utf8.size();
    size_t read = 0;
    size_t done = 0;
    while (read < size) {
        const size_t ascii = widen_ascii(in + read, size - read, out + done);
        read += ascii;
        done += ascii;
        if (read == size)
            break;
        size_t units = 0;
        const size_t used = decode_sequence(in + read, size - read, out + done, units);
        if (used == 0) {
            // Not well-formed (the parser lets none through): the rest is decoded exactly as
            // QString::fromUtf8 decodes it (past the start, a byte-order mark is a character).
            QStringDecoder decoder(
                QStringDecoder::Utf8,
                QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
            QChar* end = decoder.appendToBuffer(
                reinterpret_cast<QChar*>(out + done),
                QByteArrayView(in + read, static_cast<qsizetype>(size - read)));
            done = static_cast<size_t>(reinterpret_cast<char16_t*>(end) - out);
            break;
        }
        read += used;
        done += units;
    }
    const TextSpan span{size_, static_cast<qsizetype>(done)};
    out[done] = 0;
    size_ += span.size + 1;
    return span;
}

TextSpan TextBlockWriter::append(QStringView text) {
    reserve(size_ + text.size() + 1);
    const TextSpan span{size_, text.size()};
    if (!text.isEmpty())
        std::memcpy(data_ + size_, text.utf16(), static_cast<size_t>(text.size()) * 2);
    data_[size_ + text.size()] = 0;
    size_ += text.size() + 1;
    return span;
}

TextSpan TextBlockWriter::trimmed(TextSpan span) const {
    qsizetype begin = span.begin;
    qsizetype end = span.begin + span.size;
    while (begin < end && QChar::isSpace(data_[begin]))
        ++begin;
    while (end > begin && QChar::isSpace(data_[end - 1]))
        --end;
    return {begin, end - begin};
}

void TextBlockWriter::keep(qsizetype from, TextSpan* spans, qsizetype count) {
    // Every text was written with a zero after it, so moving the kept ones down in the order
    // they were written never overwrites one that is still to move.
    QVarLengthArray<TextSpan*, 8> order;
    for (qsizetype i = 0; i < count; ++i) {
        if (spans[i].size > 0)
            order.push_back(&spans[i]);
    }
    std::sort(order.begin(), order.end(),
              [](const TextSpan* a, const TextSpan* b) { return a->begin < b->begin; });
    qsizetype write = from;
    for (TextSpan* kept : order) {
        TextSpan& s = *kept;
        if (s.begin != write)
            std::memmove(data_ + write, data_ + s.begin, static_cast<size_t>(s.size) * 2);
        s.begin = write;
        write += s.size;
        data_[write++] = 0;
    }
    for (qsizetype i = 0; i < count; ++i) {
        if (spans[i].size == 0)
            spans[i].begin = 0;
    }
    size_ = write;
}

SharedTextBlock::SharedTextBlock(TextBlockWriter& writer, qsizetype texts) : promised_(texts) {
    if (!writer.header_ || texts == 0)
        return;  // nothing to hand out: the writer frees its buffer
    if (texts > INT_MAX / 2)
        throw std::bad_alloc();
    // No text refers to the buffer yet, so it may still move while it shrinks.
    QPair<Data*, char16_t*> block =
        Data::reallocateUnaligned(typed(writer.header_), writer.data_,
                                  std::max<qsizetype>(writer.size_, 1), QArrayData::KeepSize);
    if (!block.first)
        throw std::bad_alloc();
    writer.header_ = nullptr;
    writer.data_ = nullptr;
    writer.capacity_ = 0;
    writer.size_ = 0;
    header_ = block.first;
    data_ = block.second;
    // One reference for every text to come and one held here until the end, set at once
    // rather than counted up text by text.
    header_->ref_.storeRelaxed(static_cast<int>(texts) + 1);
}

SharedTextBlock::~SharedTextBlock() {
    if (!header_)
        return;
    const int unused = static_cast<int>(promised_ - handed_out_) + 1;
    if (header_->ref_.fetchAndSubOrdered(unused) == unused)
        Data::deallocate(header_);
}

QString SharedTextBlock::text(TextSpan span) {
    if (span.size == 0 || !header_ || handed_out_ >= promised_)
        return span.size == 0
                   ? QString()
                   : QString(reinterpret_cast<const QChar*>(data_ + span.begin), span.size);
    ++handed_out_;
    return QString(QString::DataPointer(typed(header_), data_ + span.begin, span.size));
}

}  // namespace quelvo
