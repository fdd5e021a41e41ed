// Characters the layout font lacks (⌀, ∅, typed into an identification) are
// drawn from the compiled-in fallback font: not as the empty box a font draws
// for a character it has no glyph for, which is what an unassigned code point
// gives. Checked where they are drawn: a caption (window labels, the chart,
// PNG and PDF pages paint captions alike) and the identification field.
#include <QPainter>
#include <functional>

#include "GuiFixture.h"
#include "render/Caption.h"

namespace brv::gui {
namespace {

const QString Unassigned = QString(QChar(0x0378));  // no font has a glyph for it

QImage DrawnCaption(const QString& text) {
    QImage image(40, 20, QImage::Format_RGB32);
    QPainter painter(&image);
    DrawCaption(painter, image.rect(), text, FontClass::Large, Qt::white);
    return image;
}

int Ink(const QImage& image) {
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ink += qGray(image.pixel(x, y)) < 160;
    return ink;
}

TEST_F(GuiTest, GlyphsTheLayoutFontLacksComeFromTheFallbackFont) {
    const auto field = [this](const QString& text) {
        Edit(26)->setText(text);
        Edit(26)->deselect();
        return Edit(26)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const struct {
        const char* Where;
        std::function<QImage(const QString&)> Draw;
    } places[] = {{"caption", DrawnCaption}, {"identification field", field}};
    for (const auto& place : places)
        for (const char32_t c : {U'\u2300', U'\u2205', U'\u2194'}) {
            const QString glyph = QString::fromUcs4(&c, 1);
            SCOPED_TRACE(std::string(place.Where) + " " + glyph.toStdString());
            const QImage drawn = place.Draw(glyph), box = place.Draw(Unassigned);
            EXPECT_GT(Ink(drawn), 10);
            EXPECT_TRUE(drawn != box) << "drawn as the missing-glyph box";
        }
    // What the layout font has stays its own: a caption's width is Open Sans's.
    EXPECT_EQ(CaptionWidth(FontClass::Large, "D    ="), 37);
}

}  // namespace
}  // namespace brv::gui
