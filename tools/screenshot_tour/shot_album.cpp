#include "shot_album.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quelvo::tour {

namespace {

int distance(QRgb a, QRgb b) {
    const int dr = qRed(a) - qRed(b);
    const int dg = qGreen(a) - qGreen(b);
    const int db = qBlue(a) - qBlue(b);
    return dr * dr + dg * dg + db * db;
}

// The image as 8-bit palette colours (all of its colours when it has at most 256). Otherwise
// the palette is the 192 most frequent colours, which keeps every flat background exact, and
// 64 colours added one by one, each time the colour whose pixels are worst served so far
// (count times squared distance to the nearest palette colour), which keeps small but
// distinct elements such as a yellow countdown in their own colour. Every other colour is
// drawn in the nearest palette colour. A palette PNG is a third of the size of an RGB one.
QImage to_palette(const QImage& rgb) {
    std::unordered_map<QRgb, int> counts;
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x)
            ++counts[rgb.pixel(x, y)];
    }
    std::vector<std::pair<int, QRgb>> ranked;
    ranked.reserve(counts.size());
    for (const auto& [colour, count] : counts)
        ranked.emplace_back(count, colour);
    // Most frequent first; equal counts by colour value, so every run gives the same palette.
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    QList<QRgb> table;
    std::unordered_map<QRgb, int> index;
    const auto add = [&](QRgb colour) {
        index[colour] = static_cast<int>(table.size());
        table.push_back(colour);
    };
    const std::size_t popular = ranked.size() <= 256 ? ranked.size() : 192;
    for (std::size_t i = 0; i < popular; ++i)
        add(ranked[i].second);
    if (ranked.size() > 256) {
        std::vector<long long> served(ranked.size() - popular);
        for (std::size_t i = popular; i < ranked.size(); ++i) {
            int d = std::numeric_limits<int>::max();
            for (QRgb p : table)
                d = std::min(d, distance(ranked[i].second, p));
            served[i - popular] = d;
        }
        while (table.size() < 256) {
            std::size_t worst = 0;
            long long worst_cost = -1;
            for (std::size_t i = 0; i < served.size(); ++i) {
                const long long cost = served[i] * ranked[popular + i].first;
                if (cost > worst_cost) {
                    worst_cost = cost;
                    worst = i;
                }
            }
            const QRgb chosen = ranked[popular + worst].second;
            add(chosen);
            for (std::size_t i = 0; i < served.size(); ++i)
                served[i] =
                    std::min<long long>(served[i], distance(ranked[popular + i].second, chosen));
        }
    }
    const auto nearest = [&](QRgb colour) {
        int best = 0;
        int best_distance = std::numeric_limits<int>::max();
        for (int i = 0; i < table.size(); ++i) {
            const int d = distance(colour, table[i]);
            if (d < best_distance) {
                best_distance = d;
                best = i;
            }
        }
        return best;
    };
    QImage out(rgb.size(), QImage::Format_Indexed8);
    out.setColorTable(table);
    for (int y = 0; y < rgb.height(); ++y) {
        uchar* line = out.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb colour = rgb.pixel(x, y);
            auto found = index.find(colour);
            if (found == index.end())
                found = index.emplace(colour, nearest(colour)).first;
            line[x] = static_cast<uchar>(found->second);
        }
    }
    return out;
}

}  // namespace

ShotAlbum::ShotAlbum(QString folder) : folder_(std::move(folder)) {}

bool ShotAlbum::save(QWidget* widget, const QString& name) {
    const QString path = QDir(folder_).filePath(name + QStringLiteral(".png"));
    if (!widget) {
        std::printf("[ERROR] screenshot %s: the window is not there\n", qPrintable(name));
        ++failed_;
        return false;
    }
    // A window larger than its screen cannot be seen whole by a student: the picture would
    // show what the screen does not.
    const QWidget* window = widget->window();
    const QSize frame = window->size();
    const QSize room = window->screen() ? window->screen()->geometry().size() : frame;
    if (frame.width() > room.width() || frame.height() > room.height()) {
        std::printf("[ERROR] screenshot %s: the window (%dx%d) is larger than its screen (%dx%d)\n",
                    qPrintable(name), frame.width(), frame.height(), room.width(), room.height());
        ++failed_;
        return false;
    }
    QImage image = widget->grab().toImage();
    if (image.isNull()) {
        std::printf("[ERROR] screenshot %s: nothing could be grabbed\n", qPrintable(name));
        ++failed_;
        return false;
    }
    const QSize grabbed = image.size();
    // Drawn with a device pixel ratio above 1 the grab is larger than the widget; the album
    // always works in device pixels.
    image.setDevicePixelRatio(1.0);
    // Opaque RGB first: the screens have no transparency.
    image = image.convertToFormat(QImage::Format_RGB888);
    image = to_palette(image);

    QImageWriter writer(path, "png");
    writer.setQuality(0);  // the PNG writer's strongest zlib compression
    if (!writer.write(image)) {
        std::printf("[ERROR] screenshot %s: %s\n", qPrintable(path),
                    qPrintable(writer.errorString()));
        ++failed_;
        return false;
    }
    ++saved_;
    std::printf("[INFO] screenshot %s: %dx%d grabbed, %dx%d saved, %lld bytes\n", qPrintable(path),
                grabbed.width(), grabbed.height(), image.width(), image.height(),
                static_cast<long long>(QFileInfo(path).size()));
    std::fflush(stdout);
    return true;
}

}  // namespace quelvo::tour
