#include "bank/text_block.h"

#include <QVarLengthArray>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <utility>

namespace quelvo {

// A buffer up to this size is kept for the texts of the next file.
constexpr qsizetype KEPT_BUFFER_BYTES = qsizetype(8) * 1024 * 1024;

// The largest block made to hold the texts of several files.
constexpr qsizetype MAX_SHARED_BLOCK_BYTES = qsizetype(4) * 1024 * 1024;

TextBlockWriter::TextBlockWriter(qsizetype expected_bytes) {
    if (expected_bytes > 0)
        reserve(expected_bytes);
}

TextBlockWriter::~TextBlockWriter() {
    BankText::Block::release(block_);
}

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

SharedTextBlock::SharedTextBlock(TextBlockWriter& writer, qsizetype texts) : promised_(texts) {
    const qsizetype size = writer.size_;
    if (size == 0 || texts == 0)
        return;  // nothing to hand out
    if (!writer.block_ || writer.block_capacity_ - writer.block_used_ < size) {
        const qsizetype capacity =
            std::max(size, std::min(2 * writer.block_capacity_, MAX_SHARED_BLOCK_BYTES));
        // A text refers to its place by a 32-bit offset and size; each text takes a byte at
        // least, so the references to a block never outnumber its bytes.
        if (capacity > qsizetype(UINT32_MAX) || capacity > INT_MAX / 2)
            throw std::bad_alloc();
        BankText::Block::release(std::exchange(writer.block_, nullptr));
        writer.block_ = BankText::Block::make(capacity, 1);
        writer.block_capacity_ = capacity;
        writer.block_used_ = 0;
    }
    block_ = writer.block_;
    offset_ = writer.block_used_;
    std::memcpy(block_->bytes() + offset_, writer.data_.get(), static_cast<size_t>(size));
    writer.block_used_ += size;
    // One reference for every text to come and one held here until the end, added at once
    // rather than counted up text by text.
    block_->refs.fetch_add(static_cast<int>(texts) + 1, std::memory_order_relaxed);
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
    return BankText::adopt(block_, offset_ + span.begin, span.size);
}

}  // namespace quelvo
