// Caption widths from the compiled-in fonts' advance table are the widths Qt
// measures with the layout font: for every label of the layout, every caption
// the chart and the results get from a calculation, every pair of the
// characters captions are written in (kerning), and characters drawn from the
// fallback font or from neither.
#include <QFontMetrics>

#include "Fakes.h"
#include "GuiFixture.h"
#include "calc/Calculate.h"
#include "form/CaptionWidth.h"
#include "form/Layout.h"
#include "render/ChartView.h"

namespace brv::gui {
namespace {

constexpr FontClass Sizes[] = {FontClass::Small, FontClass::Medium, FontClass::Large};

std::u32string Ucs4(const QString& text) {
    const QList<uint> chars = text.toUcs4();
    return std::u32string(chars.begin(), chars.end());
}

// The first few texts whose widths differ, or success.
::testing::AssertionResult SameWidths(const QStringList& texts, FontClass size) {
    const QFontMetrics metrics(LayoutFont(size));
    QString differ;
    int count = 0;
    for (const QString& text : texts) {
        const int qt = metrics.horizontalAdvance(text), table = form::CaptionWidth(Ucs4(text), size);
        if (qt != table && ++count <= 10) differ += QStringLiteral("«%1» Qt %2, table %3; ").arg(text).arg(qt).arg(table);
    }
    if (count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " of " << texts.size() << " differ at " << PixelSize(size)
                                         << " px: " << differ.toStdString();
}

TEST(CaptionWidth, EveryLabelOfTheLayout) {
    for (FontClass size : Sizes) {
        QStringList captions;
        for (const form::Control& c : form::Controls)
            if (c.Kind == form::ControlKind::Label) captions.append(QString::fromUtf8(c.Caption.data(), qsizetype(c.Caption.size())));
        EXPECT_TRUE(SameWidths(captions, size));
    }
    // The window's labels are as wide as their captions measure.
    EXPECT_EQ(form::CaptionWidth(std::string_view("D    ="), FontClass::Large), 37);
}

TEST(CaptionWidth, EveryCaptionACalculationGives) {
    struct Batch {
        int Sizes;
        const char *Lower, *Upper;
    };
    // The window's sample batch at 25, 20 and 15 sizes, and limits that move the ticks and zones.
    for (const Batch& b : {Batch{25, "20,00", "20,70"}, Batch{20, "20,00", "20,70"}, Batch{15, "20,00", "20,70"}, Batch{25, "20,2", "20,5"},
                           Batch{25, "19,95", "21,05"}}) {
        test::FakeFields fields;
        fields.UseSizes(b.Sizes);
        fields.Text8(26) = "Іванов";
        fields.Text8(27) = b.Lower;
        fields.Text8(28) = b.Upper;
        CalcState state;
        Canvas chart(ChartImageWidth, ChartImageHeight);
        ChartView view;
        Calculate(state, fields, chart, view, ",");
        for (const ChartView::Control& c : view.Controls()) {
            if (c.Picture) continue;
            SCOPED_TRACE(std::string(c.Name) + " " + c.Caption);
            EXPECT_EQ(c.Width, QFontMetrics(LayoutFont(c.Size)).horizontalAdvance(QString::fromStdString(c.Caption)));
        }
    }
}

TEST(CaptionWidth, EveryPairOfTheCaptionsCharacters) {
    QString alphabet;
    for (char32_t c = 0x20; c < 0x7F; ++c) alphabet += QChar(c);
    for (char32_t c = 0x410; c < 0x450; ++c) alphabet += QChar(c);
    alphabet += QStringLiteral("ІіЇїЄєҐґ’±−–—«»…°×εΔσ");
    QStringList pairs;
    for (QChar a : alphabet)
        for (QChar b : alphabet) pairs.append(QString(a) + b);
    for (FontClass size : Sizes) EXPECT_TRUE(SameWidths(pairs, size));
}

TEST(CaptionWidth, CharactersFromTheFallbackFontOrFromNeither) {
    const QStringList texts{QStringLiteral("⌀20,5 мм"), QStringLiteral("∅"), QStringLiteral("D↔T"), QStringLiteral("T⌀o"),
                            QString(QChar(0x0378)) + QStringLiteral("To")};
    for (FontClass size : Sizes) EXPECT_TRUE(SameWidths(texts, size));
}

}  // namespace
}  // namespace brv::gui
