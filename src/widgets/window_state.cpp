#include "widgets/window_state.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QLibrary>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#if defined(Q_OS_LINUX)
#include <QtGui/qguiapplication_platform.h>
#endif

namespace quelvo {

void release_stay_on_top(QWidget* window) {
    if (!window || !(window->windowFlags() & Qt::WindowStaysOnTopHint))
        return;
    const Qt::WindowFlags flags = window->windowFlags() & ~Qt::WindowStaysOnTopHint;
    window->overrideWindowFlags(flags);
    if (QWindow* handle = window->windowHandle())
        handle->setFlags(flags);
}

void send_window_requests() {
#if defined(Q_OS_LINUX) && QT_CONFIG(xcb)
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    // libxcb is loaded already (the platform plugin uses it); it is not linked here, so that
    // the program starts without it where another platform is used.
    using Flush = int (*)(xcb_connection_t*);
    static const auto flush =
        reinterpret_cast<Flush>(QLibrary::resolve(QStringLiteral("xcb"), 1, "xcb_flush"));
    if (flush)
        flush(x11->connection());
#endif
}

namespace {

class PaintHold : public QObject {
  public:
    PaintHold(QWidget* window, int timeout_ms)
        : QObject(window), window_(window), held_size_(window->size()) {
        window->setUpdatesEnabled(false);
        window->installEventFilter(this);
        QTimer::singleShot(timeout_ms, this, [this] { release(); });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Resize &&
            static_cast<QResizeEvent*>(event)->size() != held_size_) {
            // After the widgets have had this event: their layout is at the new size by the
            // time the paint that this asks for runs.
            QTimer::singleShot(0, this, [this] { release(); });
        }
        return false;
    }

  private:
    void release() {
        if (released_)
            return;
        released_ = true;
        if (window_) {
            window_->removeEventFilter(this);
            window_->setUpdatesEnabled(true);
        }
        deleteLater();
    }

    QPointer<QWidget> window_;
    QSize held_size_;
    bool released_ = false;
};

}  // namespace

void hold_paints_until_resized(QWidget* window, int timeout_ms) {
    if (window && window->isVisible() && window->updatesEnabled())
        new PaintHold(window, timeout_ms);
}

namespace {

// The icons live as long as the application object: a pixmap must not outlive it.
class IconCache : public QObject {
  public:
    using QObject::QObject;
    QHash<QString, QIcon> icons;
};

IconCache* icon_cache() {
    static QPointer<IconCache> cache;
    if (!cache && QCoreApplication::instance())
        cache = new IconCache(QCoreApplication::instance());
    return cache;
}

}  // namespace

QIcon shared_icon(const QString& path) {
    IconCache* cache = icon_cache();
    if (!cache)
        return QIcon(path);
    auto found = cache->icons.find(path);
    if (found == cache->icons.end())
        found = cache->icons.insert(path, QIcon(path));
    return *found;
}

}  // namespace quelvo
