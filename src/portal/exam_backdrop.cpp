#include "imaging/scaled_picture.h"
#include "portal/student_portal.h"
#include "widgets/widget_colours.h"

#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QResizeEvent>
#include <QScreen>

#include <utility>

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

// The first backdrop file that exists, or none.
QString backdrop_file() {
    for (const QString& name : BACKDROP_NAMES) {
        const QString candidate = portal_asset_path(name);
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return QString();
}

}  // namespace

QSize QUELVO_PRO::_exam_frame_size() const {
    // The exam window is the main window in full screen: the screen, less the main window's
    // layout margins around this frame.
    const QScreen* screen =
        master && master->screen() ? master->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return size();
    QSize frame = screen->geometry().size();
    if (master && master->layout())
        frame = frame.shrunkBy(master->layout()->contentsMargins());
    return frame.expandedTo(QSize(1, 1));
}

void QUELVO_PRO::_prepare_exam_backdrop() {
    const QString path = backdrop_file();
    const QSize size = _exam_frame_size();
    if (path.isEmpty() || (_bg_scaled_cache && _bg_src_path == path && _bg_scaled_size == size))
        return;
    _bg_ahead->prepare(path, size);
}

void QUELVO_PRO::_setup_exam_background() {
    // The size handling is attached once and follows the frame for every later showing.
    if (!_bg_bind_id) {
        installEventFilter(new BackdropResizer(this));
        _bg_bind_id = true;
    }
    const QString path = backdrop_file();
    if (path.isEmpty()) {
        drop_backdrop(this);
        return;
    }
    // Scaled once, for the size the frame has in full screen (it may not have it yet), and
    // kept for the next showing at that size; made ahead on a worker thread when it could be.
    const QSize size = _exam_frame_size();
    if (!_bg_scaled_cache || _bg_src_path != path || _bg_scaled_size != size) {
        QImage scaled = _bg_ahead->take(path, size);
        if (scaled.isNull()) {
            drop_backdrop(this);
            return;
        }
        _bg_scaled_cache = QPixmap::fromImage(std::move(scaled));
        _bg_scaled_size = size;
        _bg_src_path = path;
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
    if (!_bg_label || _bg_src_path.isEmpty())
        return;
    _bg_label->setGeometry(0, 0, size.width(), size.height());
    if (size.width() <= 1 || size.height() <= 1 || size == _bg_scaled_size)
        return;
    // A frame that is not the full screen (a window manager that keeps a panel, a window
    // left full screen): the file is decoded and scaled again for the size it has.
    QImage scaled = _bg_ahead->take(_bg_src_path, size);
    if (scaled.isNull())
        return;
    _bg_scaled_cache = QPixmap::fromImage(std::move(scaled));
    _bg_scaled_size = size;
    _apply_backdrop_pixmap();
}

}  // namespace quelvo

#include "exam_backdrop.moc"
