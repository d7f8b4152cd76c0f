#include "imaging/resample.h"
#include "portal/student_portal.h"
#include "widgets/widget_colours.h"

#include <QEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QResizeEvent>

namespace quelvo {

namespace {

const QString MARGIN_FILL = QStringLiteral("exam_margin_fill");
const QStringList BACKDROP_NAMES = {"exam_bg.jpg", "exam_bg.png", "cbt_bg.jpg",
                                    "cbt_bg.png",  "bg.jpg",      "bg.png"};

// Follows the controller frame's size changes for the backdrop. It stays installed after the
// exam window is left and does nothing while no backdrop label exists.
class BackdropResizer : public QObject {
    Q_OBJECT
  public:
    explicit BackdropResizer(QUELVO_PRO* portal) : QObject(portal), portal_(portal) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != portal_ || event->type() != QEvent::Resize)
            return false;
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        if (auto* fill = portal_->findChild<QWidget*>(MARGIN_FILL, Qt::FindDirectChildrenOnly))
            fill->setGeometry(QRect(QPoint(0, 0), size));
        portal_->_rescale_backdrop(size);
        return false;
    }

  private:
    QUELVO_PRO* portal_;
};

void drop_backdrop(QUELVO_PRO* portal) {
    if (portal->_bg_label)
        portal->_bg_label->deleteLater();
    portal->_bg_label.clear();
    portal->_bg_src.reset();
    portal->_bg_src_path.clear();
    portal->_bg_tk.reset();
    portal->_bg_scaled_cache.reset();
    portal->_bg_scaled_size = QSize();
    // The margins show #e9f3ff: a plain fill behind the screen, gone with the screen, so the
    // colour does not leak into the palettes of later screens.
    auto* fill = portal->findChild<QWidget*>(MARGIN_FILL, Qt::FindDirectChildrenOnly);
    if (!fill) {
        fill = new QWidget(portal);
        fill->setObjectName(MARGIN_FILL);
        set_colours(fill, QColor("#e9f3ff"), QColor());
    }
    fill->setGeometry(portal->rect());
    fill->show();
    fill->lower();
}

}  // namespace

void QUELVO_PRO::_setup_exam_background() {
    // The size handling is attached once and follows the frame for every later showing.
    if (!_bg_bind_id) {
        installEventFilter(new BackdropResizer(this));
        _bg_bind_id = true;
    }
    QString path;
    for (const QString& name : BACKDROP_NAMES) {
        const QString candidate = portal_asset_path(name);
        if (QFileInfo::exists(candidate)) {
            path = candidate;
            break;
        }
    }
    if (path.isEmpty()) {
        drop_backdrop(this);
        return;
    }
    // Decoded once: a later showing with the same file keeps the decoded source.
    if (!_bg_src || _bg_src_path != path) {
        QImageReader reader(path);
        QImage image = reader.read();
        if (image.isNull()) {
            drop_backdrop(this);
            return;
        }
        _bg_src = image.convertToFormat(QImage::Format_RGBA8888);
        _bg_src_path = path;
        _bg_scaled_cache.reset();
        _bg_scaled_size = QSize();
    }
    if (auto* fill = findChild<QWidget*>(MARGIN_FILL, Qt::FindDirectChildrenOnly))
        fill->deleteLater();
    if (!_bg_label) {
        _bg_label = new QLabel(this);
        _bg_label->setObjectName(QStringLiteral("exam_backdrop"));
        _bg_label->setFrameShape(QFrame::NoFrame);
        _bg_label->setFocusPolicy(Qt::NoFocus);
    }
    _bg_label->setGeometry(rect());
    const QSize size(std::max(1, width()), std::max(1, height()));
    if (!_bg_scaled_cache || _bg_scaled_size != size) {
        const QImage scaled = RESAMPLE_FILTER(*_bg_src, size);
        _bg_scaled_cache = QPixmap::fromImage(scaled.isNull() ? *_bg_src : scaled);
        _bg_scaled_size = size;
    }
    _apply_backdrop_pixmap();
}

void QUELVO_PRO::_apply_backdrop_pixmap() {
    if (!_bg_label || !_bg_scaled_cache)
        return;
    _bg_tk = _bg_scaled_cache;
    _bg_label->setPixmap(*_bg_tk);
    _bg_label->show();
    _bg_label->lower();
}

void QUELVO_PRO::_rescale_backdrop(QSize size) {
    if (!_bg_label || !_bg_src)
        return;
    _bg_label->setGeometry(0, 0, size.width(), size.height());
    if (size.width() <= 1 || size.height() <= 1 || size == _bg_scaled_size)
        return;
    const QImage scaled = RESAMPLE_FILTER(*_bg_src, size);
    if (scaled.isNull())
        return;
    _bg_scaled_cache = QPixmap::fromImage(scaled);
    _bg_scaled_size = size;
    _apply_backdrop_pixmap();
}

}  // namespace quelvo

#include "exam_backdrop.moc"
