// Runs the GUI tests on Qt's offscreen platform (unless another is chosen)
// under Ukrainian regional settings, with the error box recorded, not shown.
// The tests assume those settings and a screen of scale 1 at 96 dpi, so both
// are set before the application exists and checked once it does: a machine
// without uk_UA.UTF-8 would otherwise run them in "C" without a word.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <QScreen>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "GuiFixture.h"

namespace brv::gui {
std::vector<QString>& RecordedErrors() {
    static std::vector<QString> errors;
    return errors;
}
}  // namespace brv::gui

namespace {

// The regional settings and the display scale the tests assume. The offscreen
// platform's own screen (800 x 800) is smaller than the window: it is given a
// 1920 x 1080 screen, as users have.
void ChooseEnvironment() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || std::strcmp(platform, "offscreen") == 0) setenv("QT_QPA_PLATFORM", "offscreen:configfile=" BRV_OFFSCREEN_SCREEN, 1);
    setenv("LC_ALL", "uk_UA.UTF-8", 1);
    setenv("QT_SCALE_FACTOR", "1", 1);
    setenv("QT_FONT_DPI", "96", 1);
    unsetenv("QT_SCREEN_SCALE_FACTORS");
    unsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
    unsetenv("QT_ENABLE_HIGHDPI_SCALING");
}

// Empty when the application really runs under them; otherwise why not.
std::string EnvironmentProblem() {
    const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
    if (!numeric || std::strcmp(numeric, "uk_UA.UTF-8") != 0)
        return "the C library's numeric locale is \"" + std::string(numeric ? numeric : "?") +
               "\", not uk_UA.UTF-8: uk_UA.UTF-8 is not generated on this machine: run scripts/setup";
    if (std::strcmp(std::localeconv()->decimal_point, ",") != 0)
        return std::string("uk_UA.UTF-8 gives the decimal point \"") + std::localeconv()->decimal_point + "\", expected \",\"";
    if (QLocale::system().decimalPoint() != QStringLiteral(","))
        return "Qt's regional settings give the decimal point \"" + QLocale::system().decimalPoint().toStdString() + "\", expected \",\"";
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return "there is no screen";
    if (screen->availableGeometry().width() < 1364 || screen->availableGeometry().height() < 721)
        return "the screen offers " + std::to_string(screen->availableGeometry().width()) + " x " +
               std::to_string(screen->availableGeometry().height()) + " pixels, less than the window's 1362 x 719 at 2, 2";
    if (screen->devicePixelRatio() != 1.0 || screen->logicalDotsPerInch() != 96.0)
        return "the screen has device pixel ratio " + std::to_string(static_cast<int>(screen->devicePixelRatio() * 100)) + "% and " +
               std::to_string(static_cast<int>(screen->logicalDotsPerInch())) + " logical dpi; the tests need 100% and 96";
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    ChooseEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    brv::UseLayoutFontOnly();
    QApplication app(argc, argv);  // takes the locale from the environment
    if (!GTEST_FLAG_GET(list_tests)) {
        const std::string problem = EnvironmentProblem();
        if (!problem.empty()) {
            std::fprintf(stderr, "gui_tests: refusing to run: %s\n", problem.c_str());
            return 2;
        }
        // Once per test process; the test command's log gathers these lines.
        const std::string report = std::string("gui_tests: numeric locale: ") + std::setlocale(LC_NUMERIC, nullptr) + " (decimal point \"" +
                                   std::localeconv()->decimal_point + "\"); screen: device pixel ratio 1, 96 logical dpi\n";
        std::fputs(report.c_str(), stdout);
    }
    brv::SetUpApplication(app);
    brv::SetErrorReporter([](const QString& message) { brv::gui::RecordedErrors().push_back(message); });
    return RUN_ALL_TESTS();
}
