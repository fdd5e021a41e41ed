// The formula pictures on a scaled display: each is painted at the display's
// resolution, not as its 100 % bitmap scaled up. Run once per scale, with
// QT_SCALE_FACTOR set and the scale in percent as the argument.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "app/Platform.h"
#include "app/Unit_main.h"
#include "resources/Pictures.h"

namespace {

int g_percent = 0;

struct Picture {
    const char* Name;
    brv::Formula Kind;
    QColor Background;
};

int DifferingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height();
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

TEST(PictureScaleTest, EveryPictureIsPaintedAtTheDisplaysResolution) {
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const qreal ratio = form.devicePixelRatioF();
    // The scale really applies: the test proves nothing at 100 %.
    ASSERT_EQ(qRound(ratio * 100), g_percent);

    const Picture pictures[] = {
        {"Image1", brv::Formula::Mean, brv::FormulaBackground()},
        {"Image2", brv::Formula::StdDev, brv::FormulaBackground()},
        {"Image5", brv::Formula::ScatterSymbol, brv::FormulaBackground()},
        {"Image4", brv::Formula::ScatterSymbol, Qt::white},
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.Name);
        auto* widget = form.findChild<QLabel*>(p.Name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->size(), brv::FormulaSize(p.Kind));  // layout pixels, whatever the scale

        const QImage shown = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage direct = brv::FormulaImage(p.Kind, p.Background, ratio);
        ASSERT_EQ(shown.size(), brv::FormulaSize(p.Kind) * ratio);
        EXPECT_EQ(DifferingPixels(shown, direct), 0);

        // What a blurred or blocky picture would be: the 100 % picture scaled up.
        const QImage natural = brv::FormulaImage(p.Kind, p.Background);
        for (auto mode : {Qt::FastTransformation, Qt::SmoothTransformation})
            EXPECT_GT(DifferingPixels(shown, natural.scaled(shown.size(), Qt::IgnoreAspectRatio, mode)), 20) << mode;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    const char* percent = argc > 1 ? argv[1] : "";
    if (std::from_chars(percent, percent + std::strlen(percent), g_percent).ec != std::errc() || g_percent <= 100) {
        std::fputs("usage: gui_hidpi_tests PERCENT (over 100, matching QT_SCALE_FACTOR)\n", stderr);
        return 2;
    }
    brv::UseLayoutFontOnly();
    QApplication app(argc, argv);
    brv::SetUpApplication(app);
    return RUN_ALL_TESTS();
}
