#include "imaging/scaled_picture.h"

#include "imaging/resample.h"
#include "system/freed_heap.h"

#include <QImageReader>

#include <chrono>
#include <system_error>
#include <utility>

namespace quelvo {

int jpeg_reduction(QSize source, QSize target) {
    if (source.isEmpty() || target.isEmpty())
        return 1;
    int reduction = 1;
    while (reduction < 8 && source.width() >= target.width() * reduction * 2 &&
           source.height() >= target.height() * reduction * 2)
        reduction *= 2;
    return reduction;
}

namespace {

QImage decode_for(const QString& path, QSize target) {
    QImageReader reader(path);
    const QSize source = reader.size();
    const QByteArray format = reader.format();
    if (format == "jpeg" || format == "jpg") {
        if (const int reduction = jpeg_reduction(source, target); reduction > 1) {
            // The decoder reduces by 1/2, 1/4 or 1/8 in its transform, to exactly this size
            // (its own at that reduction, rounded up), so nothing is resampled twice; half the
            // decoding time at 1/2.
            reader.setScaledSize(QSize((source.width() + reduction - 1) / reduction,
                                       (source.height() + reduction - 1) / reduction));
        }
    }
    return reader.read();
}

}  // namespace

QImage load_scaled_picture(const QString& path, QSize target) {
    QImage source = decode_for(path, target);
    if (source.isNull() || target.isEmpty())
        return source;
    source = std::move(source).convertToFormat(QImage::Format_RGBA8888);
    QImage scaled = RESAMPLE_FILTER(source, target);
    return scaled.isNull() ? source : scaled;
}

ScaledPictureAhead::~ScaledPictureAhead() {
    if (job_ && job_->result.valid())
        job_->result.wait();
}

bool ScaledPictureAhead::holds(const QString& path, QSize size) const {
    return job_ && job_->path == path && job_->size == size;
}

bool ScaledPictureAhead::ready() const {
    return job_ && job_->result.valid() &&
           job_->result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void ScaledPictureAhead::prepare(const QString& path, QSize size) {
    if (holds(path, size) || size.isEmpty())
        return;
    if (job_ && job_->result.valid())
        job_->result.wait();  // one at a time: the old one is not wanted any more
    Job job{path, size, {}};
    try {
        job.result = std::async(std::launch::async, [path, size] {
            QImage picture = load_scaled_picture(path, size);
            // The decoded source and the scaler's buffers were freed on this thread's arena.
            return_freed_heap();
            return picture;
        });
    } catch (const std::system_error&) {
        job_.reset();  // no thread to be had: take() makes it then
        return;
    }
    job_ = std::move(job);
}

QImage ScaledPictureAhead::take(const QString& path, QSize size) {
    if (!holds(path, size)) {
        if (job_ && job_->result.valid())
            job_->result.wait();
        job_.reset();
        return load_scaled_picture(path, size);
    }
    QImage picture = job_->result.valid() ? job_->result.get() : QImage();
    job_.reset();
    return picture;
}

}  // namespace quelvo
