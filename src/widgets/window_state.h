#pragma once

#include <QIcon>
#include <QString>

class QWidget;

namespace quelvo {

// Clears the stay-on-top hint of a shown top-level window in place, on its native window.
// QWidget::setWindowFlag() on a shown window destroys the native window and makes a new one
// (the window disappears, is mapped again and repaints from nothing): a flicker, and the
// window's modality is not re-applied until it is shown again.
void release_stay_on_top(QWidget* window);

// The icon of an icon file (.ico, .png), decoded once for the whole run and shared by every
// window that shows it: constructing a QIcon from a file decodes every image in it again.
// A null icon when the file does not decode. Call from the event thread only.
QIcon shared_icon(const QString& path);

}  // namespace quelvo
