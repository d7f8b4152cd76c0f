#pragma once

// Writes small animated GIF89a files by hand (Qt reads GIF but has no GIF writer): every frame
// is one flat colour, so a test can tell the frames apart by any pixel.

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QString>

#include <vector>

namespace quelvo::testing {

class LzwBits {
  public:
    void put(int code, int width) {
        for (int i = 0; i < width; ++i) {
            if (bit_ == 0)
                bytes_.append('\0');
            if (code & (1 << i))
                bytes_[bytes_.size() - 1] = static_cast<char>(bytes_.back() | (1 << bit_));
            bit_ = (bit_ + 1) % 8;
        }
    }
    const QByteArray& bytes() const { return bytes_; }

  private:
    QByteArray bytes_;
    int bit_ = 0;
};

inline void put_u16(QByteArray& out, int value) {
    out.append(static_cast<char>(value & 0xff));
    out.append(static_cast<char>((value >> 8) & 0xff));
}

// Up to 16 frames of `width` x `height`, frame i filled with colours[i]. Each frame records a
// duration of `recorded_delay_cs` hundredths of a second.
inline QByteArray make_gif(int width, int height, const std::vector<QColor>& colours,
                           int recorded_delay_cs = 50) {
    QByteArray out("GIF89a");
    put_u16(out, width);
    put_u16(out, height);
    out.append(static_cast<char>(0xF3));  // global table of 16 colours
    out.append('\0');
    out.append('\0');
    for (int i = 0; i < 16; ++i) {
        const QColor c = i < static_cast<int>(colours.size()) ? colours[i] : QColor(Qt::black);
        out.append(static_cast<char>(c.red()));
        out.append(static_cast<char>(c.green()));
        out.append(static_cast<char>(c.blue()));
    }
    for (int frame = 0; frame < static_cast<int>(colours.size()); ++frame) {
        out.append("\x21\xF9\x04\x04", 4);  // graphic control: keep the previous frame
        put_u16(out, recorded_delay_cs);
        out.append('\0');
        out.append('\0');
        out.append(static_cast<char>(0x2C));
        put_u16(out, 0);
        put_u16(out, 0);
        put_u16(out, width);
        put_u16(out, height);
        out.append('\0');
        // LZW with a minimum code size of 4 (clear 16, end 17, 5-bit codes); a clear code
        // before every pair of pixels keeps the code width at 5 bits.
        out.append(static_cast<char>(4));
        LzwBits bits;
        const int pixels = width * height;
        for (int p = 0; p < pixels; ++p) {
            if (p % 2 == 0)
                bits.put(16, 5);
            bits.put(frame, 5);
        }
        bits.put(17, 5);
        const QByteArray data = bits.bytes();
        for (qsizetype at = 0; at < data.size(); at += 255) {
            const QByteArray block = data.mid(at, 255);
            out.append(static_cast<char>(block.size()));
            out.append(block);
        }
        out.append('\0');
    }
    out.append(static_cast<char>(0x3B));
    return out;
}

// Distinct colours for up to 16 frames.
inline std::vector<QColor> frame_colours(int count) {
    std::vector<QColor> colours;
    for (int i = 0; i < count; ++i)
        colours.push_back(QColor(15 * i, 255 - 15 * i, (40 * i) % 256));
    return colours;
}

inline bool write_file(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

}  // namespace quelvo::testing
