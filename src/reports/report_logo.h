#pragma once

#include <QByteArray>
#include <QString>

namespace quelvo::reports {

// The image file re-encoded as an 8-bit, non-interlaced PNG (RGBA when it has transparency,
// RGB otherwise): the only PNG form libharu draws reliably. Empty when the file is missing or
// cannot be decoded.
QByteArray logo_png_bytes(const QString& path);

}  // namespace quelvo::reports
