#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <future>
#include <optional>

namespace quelvo {

// The picture file `path` decoded for showing at exactly `target` and scaled there with
// RESAMPLE_FILTER. A JPEG of at least twice the target in both directions is decoded already
// reduced (1/2, 1/4 or 1/8, by the decoder) to the smallest of those sizes that still covers the
// target; the decoded source is gone when this returns. Null when the file does not decode;
// the unscaled picture when the memory for scaling cannot be had.
QImage load_scaled_picture(const QString& path, QSize target);

// The decoder's reduction (1, 2, 4 or 8) for a JPEG of `source` size shown at `target`.
int jpeg_reduction(QSize source, QSize target);

// One picture file at one size, made ahead on a worker thread: the exam window's backdrop is
// scaled before the student starts the exam, not between the click and the first paint.
class ScaledPictureAhead {
  public:
    ScaledPictureAhead() = default;
    ScaledPictureAhead(const ScaledPictureAhead&) = delete;
    ScaledPictureAhead& operator=(const ScaledPictureAhead&) = delete;
    ~ScaledPictureAhead();  // waits for a picture still being made

    // Starts making `path` at `size` on a worker thread, unless that one is made or being made.
    void prepare(const QString& path, QSize size);

    // Whether `path` at `size` is the picture made or being made.
    bool holds(const QString& path, QSize size) const;

    // Whether the picture being made is finished (false when none is held).
    bool ready() const;

    // The picture of `path` at `size`, handed over and forgotten here: the one made ahead
    // (waiting for it when it is not finished yet), else made now, on this thread.
    QImage take(const QString& path, QSize size);

  private:
    struct Job {
        QString path;
        QSize size;
        std::future<QImage> result;
    };
    std::optional<Job> job_;
};

}  // namespace quelvo
