// BRV: total machining error of a batch of parts.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/Platform.h"
#include "app/Unit_main.h"

namespace {

// Qt's own arguments that choose where the window goes (-platform offscreen,
// -display :1); with one of them there is no need to look for a display.
bool ChoosesPlatform(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] == '-' && arg[1] == '-') ++arg;  // Qt accepts --platform as -platform
        if (std::strcmp(arg, "-platform") == 0 || std::strcmp(arg, "-display") == 0) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if ((!platform || !*platform) && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !ChoosesPlatform(argc, argv)) {
        std::fputs("brv: no display found (DISPLAY is not set); to try it without one: xvfb-run -s '-screen 0 1400x760x24' build/brv\n",
                   stderr);
        return 1;
    }
    brv::UseLayoutFontOnly();
    QApplication application(argc, argv);
    brv::SetUpApplication(application);
    TForm1 Form1;
    Form1.show();
    return application.exec();
}
