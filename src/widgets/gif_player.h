#pragma once

#include <QLabel>
#include <QPixmap>
#include <QString>

#include <vector>

class QTimer;

namespace quelvo {

// A label that plays an animated GIF at a fixed delay per frame, whatever frame durations and
// loop count the file records, for as long as the label exists. Every frame is decoded when
// the player is built; a file that cannot be decoded leaves the label empty.
class GifPlayer : public QLabel {
    Q_OBJECT
  public:
    // `background`: the label's background colour (empty: the parent's).
    GifPlayer(QWidget* parent, const QString& path, int delay = 60,
              const QString& background = QString());

    // Shows the next frame and schedules itself again after `delay` ms.
    void _animate(int delay);

    int frame_count() const { return static_cast<int>(_frames.size()); }
    int current_index() const { return _idx; }
    // The one-shot timer of the next frame (inactive when nothing is scheduled).
    QTimer* animation_timer() const { return timer_; }

  private:
    std::vector<QPixmap> _frames;
    int _idx = 0;
    int delay_;
    QTimer* timer_;
};

}  // namespace quelvo
