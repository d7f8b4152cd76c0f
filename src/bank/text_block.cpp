#include "bank/text_block.h"

#include <QVarLengthArray>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace quelvo {

// A buffer up to this size is kept for the texts of the next file.
constexpr qsizetype KEPT_BUFFER_BYTES = qsizetype(8) * 1024 * 1024;

TextBlockWriter::TextBlockWriter(qsizetype expected_bytes) {
    if (expected_bytes > 0)
        reserve(expected_bytes);
}

TextBlockWriter::~TextBlockWriter() = default;

void TextBlockWriter::clear() {
    size_ = 0;
    if (capacity_ > KEPT_BUFFER_BYTES) {
        data_.reset();
        capacity_ = 0;
    }
}

void TextBlockWriter::reserve(qsizetype bytes) {
    if (bytes <= capacity_)
        return;
    const qsizetype wanted = std::max(bytes, capacity_ + capacity_ / 2);
    auto bigger = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(wanted));
    if (size_ > 0)
        std::memcpy(bigger.get(), data_.get(), static_cast<size_t>(size_));
    data_ = std::move(bigger);
    capacity_ = wanted;
}

TextSpan TextBlockWriter::append_kept(std::string_view kept) {
    const auto size = static_cast<qsizetype>(kept.size());
    reserve(size_ + size);
    const TextSpan span{size_, size};
    if (size > 0)
        std::memcpy(data_.get() + size_, kept.data(), kept.size());
    size_ += size;
    return span;
}

TextSpan TextBlockWriter::append(QStringView text) {
    const QByteArray kept = BankText::encode(text);
    reserve(size_ + kept.size());
    const TextSpan span{size_, kept.size()};
    if (!kept.isEmpty())
        std::memcpy(data_.get() + size_, kept.constData(), static_cast<size_t>(kept.size()));
    size_ += kept.size();
    return span;
}

TextSpan TextBlockWriter::trimmed(TextSpan span) const {
    qsizetype begin = span.begin;
    qsizetype end = span.begin + span.size;
    trim_kept(QByteArrayView(data_.get(), size_), begin, end);
    return {begin, end - begin};
}

void TextBlockWriter::keep(qsizetype from, TextSpan* spans, qsizetype count) {
    // The texts are apart from each other, so moving the kept ones down in the order they
    // were written never overwrites one that is still to move.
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
            std::memmove(data_.get() + write, data_.get() + s.begin, static_cast<size_t>(s.size));
        s.begin = write;
        write += s.size;
    }
    for (qsizetype i = 0; i < count; ++i) {
        if (spans[i].size == 0)
            spans[i].begin = 0;
    }
    size_ = write;
}

SharedTextBlock::SharedTextBlock(const TextBlockWriter& writer, qsizetype texts)
    : promised_(texts) {
    if (writer.size_ == 0 || texts == 0)
        return;  // nothing to hand out
    // A text refers to its place by a 32-bit offset and size.
    if (texts > INT_MAX / 2 || writer.size_ > qsizetype(UINT32_MAX))
        throw std::bad_alloc();
    // One reference for every text to come and one held here until the end, set at once
    // rather than counted up text by text.
    block_ = BankText::Block::make(writer.size_, static_cast<int>(texts) + 1);
    std::memcpy(block_->bytes(), writer.data_.get(), static_cast<size_t>(writer.size_));
}

SharedTextBlock::~SharedTextBlock() {
    if (!block_)
        return;
    BankText::Block::release(block_, static_cast<int>(promised_ - handed_out_) + 1);
}

BankText SharedTextBlock::text(TextSpan span) {
    if (span.size == 0)
        return BankText();
    Q_ASSERT(block_);
    if (!block_)
        return BankText();
    if (handed_out_ >= promised_)  // more texts than promised: a reference of its own
        block_->refs.fetch_add(1, std::memory_order_relaxed);
    else
        ++handed_out_;
    return BankText::adopt(block_, span.begin, span.size);
}

}  // namespace quelvo
