#include "ChartPng.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <array>
#include <cstdint>
#include <cstring>

namespace brv {
namespace {

// PNG quality 80 is zlib level 1. The chart has a few hundred colours at
// most (four pen colours and the grey steps of antialiased captions), so an
// exact palette makes a quarter of the data of RGB; with the fastest level
// it writes in about a millisecond, where Qt's default (RGB, level 6) takes
// about 18.
constexpr int FastQuality = 80;

// An exact palette of at most 256 colours in a small open-addressed table.
class Palette {
public:
    // The index of `rgb`, added if new; -1 once a 257th colour turns up.
    int IndexOf(QRgb rgb) {
        const std::uint32_t key = rgb | 0xFF000000u;  // never 0, the empty slot
        for (std::uint32_t slot = Hash(key);; slot = (slot + 1) & (Slots - 1)) {
            if (keys_[slot] == key) return indices_[slot];
            if (keys_[slot] != 0) continue;
            if (colors_.size() == 256) return -1;
            keys_[slot] = key;
            indices_[slot] = static_cast<std::uint8_t>(colors_.size());
            colors_.push_back(key);
            return indices_[slot];
        }
    }
    const QList<QRgb>& Colors() const { return colors_; }

private:
    static constexpr std::uint32_t Slots = 1024;  // at most a quarter full
    static std::uint32_t Hash(std::uint32_t key) { return (key * 2654435761u) >> 22; }

    std::array<std::uint32_t, Slots> keys_{};
    std::array<std::uint8_t, Slots> indices_{};
    QList<QRgb> colors_;
};

// The image with an exact palette, or a null image when it has more than 256 colours.
QImage WithExactPalette(const QImage& rgb) {
    QImage indexed(rgb.size(), QImage::Format_Indexed8);
    Palette palette;
    const int width = rgb.width();
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* to = indexed.scanLine(y);
        // Run by run: one look-up per run of one colour.
        for (int x = 0, end = 0; x < width; x = end) {
            const QRgb color = from[x];
            for (end = x + 1; end < width && from[end] == color;) ++end;
            const int index = palette.IndexOf(color);
            if (index < 0) return QImage();
            std::memset(to + x, index, static_cast<std::size_t>(end - x));
        }
    }
    indexed.setColorTable(palette.Colors());
    return indexed;
}

}  // namespace

bool WriteChartPng(const QImage& image, const QString& path, QString* error) {
    const QImage rgb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    QImage png = WithExactPalette(rgb);
    if (png.isNull()) png = rgb;

    // Encoded in memory first, so that a file is either written whole or
    // removed. (QSaveFile would sync every file to disk, which costs more than
    // the encoding when a report writes thousands of them.)
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(FastQuality);
    QString reason;
    if (!writer.write(png)) {
        reason = writer.errorString();
    } else {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            reason = file.errorString();
        } else if (file.write(bytes) != bytes.size() || !file.flush()) {
            reason = file.errorString();
            file.remove();
        }
    }
    if (reason.isEmpty()) return true;
    if (error) *error = reason;
    return false;
}

}  // namespace brv
