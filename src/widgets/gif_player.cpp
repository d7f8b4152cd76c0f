#include "widgets/gif_player.h"

#include <QImageReader>
#include <QPalette>
#include <QTimer>

#include <algorithm>

namespace quelvo {

GifPlayer::GifPlayer(QWidget* parent, const QString& path, int delay, const QString& background)
    : QLabel(parent), delay_(std::max(0, delay)), timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("gif_player"));
    setAlignment(Qt::AlignCenter);
    if (!background.isEmpty()) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, QColor(background));
        setPalette(palette);
        setAutoFillBackground(true);
    }
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);  // every frame the same fixed delay
    connect(timer_, &QTimer::timeout, this, [this] { _animate(delay_); });

    // Frames in file order until the first one that does not decode (the end of the file,
    // or a damaged or missing file).
    QImageReader reader(path);
    for (;;) {
        const QImage frame = reader.read();
        if (frame.isNull())
            break;
        _frames.push_back(QPixmap::fromImage(frame));
    }
    _idx = 0;
    if (!_frames.empty()) {
        setPixmap(_frames.front());
        timer_->start(delay_);
    }
}

void GifPlayer::_animate(int delay) {
    if (_frames.empty())
        return;
    _idx = (_idx + 1) % frame_count();
    setPixmap(_frames[static_cast<std::size_t>(_idx)]);
    timer_->start(std::max(0, delay));
}

}  // namespace quelvo
