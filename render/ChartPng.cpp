#include "ChartPng.h"

#include "PngEncoder.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brv {
namespace {

// Above 256 colours (never in a chart) Qt writes RGB; quality 80 is zlib
// level 1.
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
    const std::vector<std::uint32_t>& Colors() const { return colors_; }

private:
    static constexpr std::uint32_t Slots = 1024;  // at most a quarter full
    static std::uint32_t Hash(std::uint32_t key) { return (key * 2654435761u) >> 22; }

    std::array<std::uint32_t, Slots> keys_{};
    std::array<std::uint8_t, Slots> indices_{};
    std::vector<std::uint32_t> colors_;
};

// The PNG of `rgb` with an exact palette, or nothing when it has more than 256 colours.
std::optional<std::string> PalettePng(const QImage& rgb) {
    const int width = rgb.width();
    std::vector<std::uint8_t> indices(std::size_t(width) * std::size_t(rgb.height()));
    Palette palette;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        std::uint8_t* to = indices.data() + std::size_t(y) * std::size_t(width);
        // Run by run: one look-up per run of one colour.
        for (int x = 0, end = 0; x < width; x = end) {
            const QRgb color = from[x];
            for (end = x + 1; end < width && from[end] == color;) ++end;
            const int index = palette.IndexOf(color);
            if (index < 0) return std::nullopt;
            std::memset(to + x, index, static_cast<std::size_t>(end - x));
        }
    }
    return EncodePalettePng(width, rgb.height(), indices, palette.Colors());
}

QByteArray QtPng(const QImage& rgb, QString& reason) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(FastQuality);
    if (!writer.write(rgb)) reason = writer.errorString();
    return bytes;
}

}  // namespace

bool WriteChartPng(const QImage& image, const QString& path, SaveError* error, SaveOptions options) {
    return WriteChartPng(image, QFile::encodeName(path).toStdString(), error, options);
}

bool WriteChartPng(const QImage& image, const std::string& path, SaveError* error, SaveOptions options) {
    const QImage rgb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    // Encoded in memory first: the file is written in one piece.
    QString reason;
    QByteArray bytes;
    if (const std::optional<std::string> png = rgb.isNull() ? std::nullopt : PalettePng(rgb))
        bytes = QByteArray(png->data(), qsizetype(png->size()));
    else
        bytes = QtPng(rgb, reason);
    SaveError failure;
    if (!reason.isEmpty())
        failure.What = reason.toStdString();
    else if (SaveBytes(path, std::string_view(bytes.constData(), std::size_t(bytes.size())), failure, options))
        return true;
    if (error) *error = failure;
    return false;
}

}  // namespace brv
