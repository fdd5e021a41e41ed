// Writes the formula pictures as the desktop draws them, as PNG data for the
// page to inline: pictures.json in the given directory. The results' pictures
// have no background of their own (they show the page's, on screen grey and
// white on paper); the chart's symbol is white as in the window. Each also at
// two and three times the pixels, for screens of those ratios ("Mean@2").
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "render/Fonts.h"
#include "resources/Pictures.h"

namespace {

QByteArray PngDataUrl(brv::Formula formula, const QColor& background, int ratio) {
    QImage image;
    if (background.alpha() == 255) {
        image = brv::FormulaImage(formula, background, ratio);
    } else {
        image = QImage(brv::FormulaSize(formula) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        brv::DrawFormula(painter, formula, Qt::transparent);
    }
    image.setDevicePixelRatio(1);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "data:image/png;base64," + png.toBase64();
}

// "Name": the picture at the layout's pixels, "Name@2" and "Name@3" at two and three times as many.
QByteArray Entries(const char* name, brv::Formula formula, const QColor& background) {
    QByteArray entries;
    for (int ratio = 1; ratio <= 3; ++ratio) {
        entries += QByteArray("\"") + name + (ratio == 1 ? QByteArray() : "@" + QByteArray::number(ratio)) + "\": \"" +
                   PngDataUrl(formula, background, ratio) + "\"";
        entries += ratio == 3 ? "" : ",\n";
    }
    return entries;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: brv-page-assets OUTPUT-DIRECTORY\n", stderr);
        return 2;
    }
    brv::UseLayoutFontOnly();
    QGuiApplication app(argc, argv);
    if (!brv::LoadLayoutFont()) return 1;
    const QColor none = Qt::transparent;
    QByteArray pictures = "{\n";
    pictures += Entries("Mean", brv::Formula::Mean, none) + ",\n";
    pictures += Entries("StdDev", brv::Formula::StdDev, none) + ",\n";
    pictures += Entries("ScatterSymbol", brv::Formula::ScatterSymbol, none) + ",\n";
    pictures += Entries("ScatterSymbolWhite", brv::Formula::ScatterSymbol, Qt::white) + "\n}\n";
    QFile file(QString::fromLocal8Bit(argv[1]) + "/pictures.json");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(pictures) != pictures.size()) {
        std::fprintf(stderr, "brv-page-assets: cannot write %s\n", qPrintable(file.fileName()));
        return 1;
    }
    return 0;
}
