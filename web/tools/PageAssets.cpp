// Writes what the page takes from the desktop's rendering at build time: the
// advance widths of the layout font as the window's labels sum them, and the
// formula pictures as PNG data. Stops with a message when a caption measured
// from the table would not be exactly as wide as the window's label.
#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "render/Fonts.h"
#include "resources/Pictures.h"

namespace {

using brv::FontClass;

constexpr FontClass Sizes[] = {FontClass::Small, FontClass::Medium, FontClass::Large};

std::vector<char32_t> Characters() {
    std::vector<char32_t> list;
    for (char32_t c = 0x20; c < 0x7F; ++c) list.push_back(c);
    for (char32_t c = 0x400; c < 0x460; ++c) list.push_back(c);
    for (char32_t c :
         {U'\u00B1', U'\u00AB', U'\u00BB', U'\u0490', U'\u0491', U'\u03B5', U'\u03C9', U'\u2013', U'\u2014', U'\u2212', U'\u221E'})
        list.push_back(c);
    std::sort(list.begin(), list.end());
    return list;
}

long Advance64(FontClass size, char32_t c) {
    const double advance = QFontMetricsF(brv::LayoutFont(size)).horizontalAdvance(QString::fromUcs4(&c, 1));
    return std::lround(advance * 64);
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "brv-page-assets: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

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
    const QString out = QString::fromLocal8Bit(argv[1]);

    QByteArray table;
    for (char32_t c : Characters()) {
        table += "{" + QByteArray::number(static_cast<unsigned>(c));
        for (FontClass size : Sizes) table += ", " + QByteArray::number(static_cast<qlonglong>(Advance64(size, c)));
        table += "},\n";
    }
    if (!WriteFile(out + "/CaptionAdvances.inc", table)) return 1;

    // The window's captions and the kinds of text a calculation puts into them.
    const char* samples[] = {"D    =",
                             "мм",
                             "= ± 3S",
                             "T = D      - D",
                             "(поле розсіювання)",
                             "max",
                             "min",
                             "D      =",
                             ", мм",
                             "T",
                             "ε",
                             "виправний брак",
                             "невиправний брак",
                             "придатні деталі",
                             "= 0,700 мм",
                             "= 20,3520 мм",
                             "= 0,17889 мм",
                             "= 1,07331 мм",
                             "19,6",
                             "-0,0001",
                             "20,35",
                             "21,1",
                             "1000000",
                             "-12345,678",
                             "0,00000001",
                             "25",
                             "z10"};
    int wrong = 0;
    for (FontClass size : Sizes)
        for (const char* sample : samples) {
            const QString text = QString::fromUtf8(sample);
            long total = 0;
            for (char32_t c : text.toUcs4()) total += Advance64(size, c);
            const long fromTable = (total + 32) / 64;
            const int window = brv::CaptionWidth(size, text);
            if (fromTable != window) {
                std::fprintf(stderr, "brv-page-assets: \"%s\" at size %d: the table gives %ld px, the window %d px\n", sample,
                             static_cast<int>(size), fromTable, window);
                ++wrong;
            }
        }
    if (wrong) return 1;

    const QColor face = brv::FormulaBackground();
    QByteArray pictures = "{\n";
    pictures += "\"Mean\": \"" + PngDataUrl(brv::Formula::Mean, face) + "\",\n";
    pictures += "\"StdDev\": \"" + PngDataUrl(brv::Formula::StdDev, face) + "\",\n";
    pictures += "\"ScatterSymbol\": \"" + PngDataUrl(brv::Formula::ScatterSymbol, face) + "\",\n";
    pictures += "\"ScatterSymbolWhite\": \"" + PngDataUrl(brv::Formula::ScatterSymbol, Qt::white) + "\"\n}\n";
    return WriteFile(out + "/pictures.json", pictures) ? 0 : 1;
}
