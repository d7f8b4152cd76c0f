#include "widgets/window_state.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace quelvo {

void release_stay_on_top(QWidget* window) {
    if (!window || !(window->windowFlags() & Qt::WindowStaysOnTopHint))
        return;
    const Qt::WindowFlags flags = window->windowFlags() & ~Qt::WindowStaysOnTopHint;
    window->overrideWindowFlags(flags);
    if (QWindow* handle = window->windowHandle())
        handle->setFlags(flags);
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
