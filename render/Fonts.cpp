#include "Fonts.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QByteArray>
#include <QList>
#include <QResource>
#include <QStringList>
#include <cstdio>

#include "form/CaptionWidth.h"

namespace brv {
namespace {

// Open Sans, measured against the layout's caption widths, comes closest of
// the free fonts Debian ships (see README). The file is taken from the Debian
// package at build time and compiled in as a Qt resource.
constexpr const char* FontResource = ":/fonts/OpenSans-Regular.ttf";
QString g_fontFamily = QStringLiteral("Open Sans");
// DejaVu Sans draws what Open Sans lacks (⌀, ∅, many symbols an engineer may
// type in an identification); it is asked only for those characters, so the
// layout font's metrics and caption widths stay its own.
constexpr const char* FallbackResource = ":/fonts/DejaVuSans.ttf";
QString g_fallbackFamily = QStringLiteral("DejaVu Sans");

}  // namespace

void UseLayoutFontOnly() {
    FcConfig* config = FcConfigCreate();
    if (config && !FcConfigSetCurrent(config)) FcConfigDestroy(config);
}

int AddCompiledInFont(const char* resource) {
    const QResource file(QString::fromLatin1(resource));
    if (!file.isValid()) return -1;
    // Fonts are stored uncompressed (render/CMakeLists.txt); a compressed one would
    // still load, from a copy.
    const QByteArray data = file.compressionAlgorithm() == QResource::NoCompression
                                ? QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size()))
                                : file.uncompressedData();
    return QFontDatabase::addApplicationFontFromData(data);
}

bool LoadLayoutFont() {
    const int id = AddCompiledInFont(FontResource);
    if (id < 0) {
        std::fputs("brv: the compiled-in layout font could not be loaded; captions will be drawn without it\n", stderr);
        return false;
    }
    g_fontFamily = QFontDatabase::applicationFontFamilies(id).value(0, g_fontFamily);
    const int fallback = AddCompiledInFont(FallbackResource);
    if (fallback < 0)
        std::fputs("brv: the compiled-in fallback font could not be loaded; characters the layout font lacks will show as boxes\n", stderr);
    else
        g_fallbackFamily = QFontDatabase::applicationFontFamilies(fallback).value(0, g_fallbackFamily);
    return true;
}

QFont LayoutFont(FontClass size) {
    QFont font(g_fontFamily);
    font.setFamilies({g_fontFamily, g_fallbackFamily});
    font.setPixelSize(PixelSize(size));
    // Unhinted advances keep caption widths the same on every screen.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

int CaptionWidth(FontClass size, const QString& caption) {
    const QList<uint> chars = caption.toUcs4();
    return form::CaptionWidth(std::u32string(chars.begin(), chars.end()), size);
}

}  // namespace brv
