#include "bank/text_block.h"

#include <QVarLengthArray>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace quelvo {
namespace {

using Data = QTypedArrayData<char>;

Data* typed(QArrayData* header) {
    return static_cast<Data*>(header);
}

}  // namespace

TextBlockWriter::TextBlockWriter(qsizetype expected_bytes) {
    if (expected_bytes > 0)
        reserve(expected_bytes);
}

TextBlockWriter::~TextBlockWriter() {
    if (header_)
        Data::deallocate(header_);
}

void TextBlockWriter::reserve(qsizetype bytes) {
    if (bytes <= capacity_)
        return;
    const qsizetype wanted = std::max(bytes, capacity_ + capacity_ / 2);
    QPair<Data*, char*> block =
        header_ ? Data::reallocateUnaligned(typed(header_), data_, wanted, QArrayData::Grow)
                : Data::allocate(wanted, QArrayData::Grow);
    if (!block.first)
        throw std::bad_alloc();
    header_ = block.first;
    data_ = block.second;
    capacity_ = block.first->allocatedCapacity();
}

TextSpan TextBlockWriter::append_utf8(std::string_view utf8) {
    // QString::fromUtf8 drops a byte-order mark at the start of a text (and keeps any other).
    if (utf8.size() >= 3 && utf8.compare(0, 3, "\xEF\xBB\xBF") == 0)
        utf8.remove_prefix(3);
    const auto size = static_cast<qsizetype>(utf8.size());
    reserve(size_ + size + 1);
    const TextSpan span{size_, size};
    if (size > 0)
        std::memcpy(data_ + size_, utf8.data(), utf8.size());
    data_[size_ + size] = 0;
    size_ += size + 1;
    return span;
}

TextSpan TextBlockWriter::append(QStringView text) {
    const QByteArray kept = BankText::encode(text);
    reserve(size_ + kept.size() + 1);
    const TextSpan span{size_, kept.size()};
    if (!kept.isEmpty())
        std::memcpy(data_ + size_, kept.constData(), static_cast<size_t>(kept.size()));
    data_[size_ + kept.size()] = 0;
    size_ += kept.size() + 1;
    return span;
}

TextSpan TextBlockWriter::trimmed(TextSpan span) const {
    qsizetype begin = span.begin;
    qsizetype end = span.begin + span.size;
    trim_kept(QByteArrayView(data_, size_), begin, end);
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
            std::memmove(data_ + write, data_ + s.begin, static_cast<size_t>(s.size));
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
    QPair<Data*, char*> block =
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

BankText SharedTextBlock::text(TextSpan span) {
    if (span.size == 0)
        return BankText();
    if (!header_ || handed_out_ >= promised_)
        return BankText::adopt(QByteArray(data_ + span.begin, span.size));
    ++handed_out_;
    return BankText::adopt(
        QByteArray(QByteArray::DataPointer(typed(header_), data_ + span.begin, span.size)));
}

}  // namespace quelvo
