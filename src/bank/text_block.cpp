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

TextSpan TextBlockWriter::append_utf8(std::string_view utf8) {
    // QString::fromUtf8 drops a byte-order mark at the start of a text (and keeps any other).
    if (utf8.size() >= 3 && utf8.compare(0, 3, "\xEF\xBB\xBF") == 0)
        utf8.remove_prefix(3);
    const auto size = static_cast<qsizetype>(utf8.size());
    reserve(size_ + size + 1);
    const TextSpan span{size_, size};
    if (size > 0)
        std::memcpy(data_.get() + size_, utf8.data(), utf8.size());
    data_[size_ + size] = 0;
    size_ += size + 1;
    return span;
}

TextSpan TextBlockWriter::append(QStringView text) {
    const QByteArray kept = BankText::encode(text);
    reserve(size_ + kept.size() + 1);
    const TextSpan span{size_, kept.size()};
    if (!kept.isEmpty())
        std::memcpy(data_.get() + size_, kept.constData(), static_cast<size_t>(kept.size()));
    data_[size_ + kept.size()] = 0;
    size_ += kept.size() + 1;
    return span;
}

TextSpan TextBlockWriter::trimmed(TextSpan span) const {
    qsizetype begin = span.begin;
    qsizetype end = span.begin + span.size;
    trim_kept(QByteArrayView(data_.get(), size_), begin, end);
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
            std::memmove(data_.get() + write, data_.get() + s.begin, static_cast<size_t>(s.size));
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

SharedTextBlock::SharedTextBlock(const TextBlockWriter& writer, qsizetype texts)
    : promised_(texts) {
    if (writer.size_ == 0 || texts == 0)
        return;  // nothing to hand out
    if (texts > INT_MAX / 2)
        throw std::bad_alloc();
    QPair<Data*, char*> block = Data::allocate(writer.size_, QArrayData::KeepSize);
    if (!block.first)
        throw std::bad_alloc();
    std::memcpy(block.second, writer.data_.get(), static_cast<size_t>(writer.size_));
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
