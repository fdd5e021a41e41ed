// BRV: total machining error of a batch of parts.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/Platform.h"
#include "app/Unit_main.h"

int main(int argc, char* argv[]) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if ((!platform || !*platform) && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "brv: no display found (DISPLAY is not set); to try it without one: xvfb-run -s '-screen 0 1400x760x24' build/brv\n");
        return 1;
    }
    brv::UseLayoutFontOnly();
    QApplication application(argc, argv);
    brv::SetUpApplication(application);
    TForm1 Form1;
    Form1.show();
    return application.exec();
}
