// Writes the formula pictures as the desktop draws them, as PNG data for the
// page to inline: pictures.json in the given directory.
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "render/Fonts.h"
#include "resources/Pictures.h"

namespace {

QByteArray PngDataUrl(brv::Formula formula, const QColor& background) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    brv::FormulaImage(formula, background).save(&buffer, "PNG");
    return "data:image/png;base64," + png.toBase64();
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
    const QColor face = brv::FormulaBackground();
    QByteArray pictures = "{\n";
    pictures += "\"Mean\": \"" + PngDataUrl(brv::Formula::Mean, face) + "\",\n";
    pictures += "\"StdDev\": \"" + PngDataUrl(brv::Formula::StdDev, face) + "\",\n";
    pictures += "\"ScatterSymbol\": \"" + PngDataUrl(brv::Formula::ScatterSymbol, face) + "\",\n";
    pictures += "\"ScatterSymbolWhite\": \"" + PngDataUrl(brv::Formula::ScatterSymbol, Qt::white) + "\"\n}\n";
    QFile file(QString::fromLocal8Bit(argv[1]) + "/pictures.json");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(pictures) != pictures.size()) {
        std::fprintf(stderr, "brv-page-assets: cannot write %s\n", qPrintable(file.fileName()));
        return 1;
    }
    return 0;
}
