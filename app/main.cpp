// BRV: total machining error of a batch of parts.
#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/Platform.h"
#include "app/Unit_main.h"
#include "app/WindowCommands.h"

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

const char* const Usage =
    "Usage: brv [Qt options] [FILE]\n"
    "The window of BRV: the total machining error of a batch of parts.\n"
    "FILE, a measurements file (identification;Dmin;Dmax;D1;...;Dn), opens as\n"
    "Ctrl+O opens it.\n"
    "  --help            print this text and exit\n"
    "  --version         print the version and exit\n"
    "  -platform NAME    Qt's options for where the window opens,\n"
    "  -display DISPLAY  such as -platform xcb or -display :1\n";

// --help and --version answer on standard output without a window; -1 when neither is asked.
int AnswerWithoutWindow(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs("brv " BRV_VERSION "\n", stdout);
            return 0;
        }
    }
    return -1;
}

// A display named but not answering (DISPLAY=:99 with no X server there)
// makes Qt end the program with abort(); while the application starts, its
// fatal message ends it with status 1 and a line that says what to do. Qt's
// notes before it (which display could not be reached) still go out.
QtMessageHandler qtNotes = nullptr;
std::string noDisplay;  // the line that says so

void NoDisplayEnds(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (qtNotes) qtNotes(type, context, message);
        return;
    }
    std::fputs(noDisplay.c_str(), stderr);
    std::_Exit(1);
}

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// "brv: no display answers (DISPLAY=:99); to try it without one: xvfb-run ... PROGRAM"
std::string NoDisplayLine(const char* program) {
    std::string where;
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"})
        if (Set(name)) where.append(where.empty() ? "" : ", ").append(name).append("=").append(std::getenv(name));
    std::string line = "brv: the window cannot be opened: no display answers";
    if (!where.empty()) line.append(" (").append(where).append(")");
    return line.append("; to try it without one: xvfb-run -s '-screen 0 1400x760x24' ").append(program).append("\n");
}

}  // namespace

int main(int argc, char* argv[]) {
    if (const int status = AnswerWithoutWindow(argc, argv); status >= 0) return status;
    if (!Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !ChoosesPlatform(argc, argv)) {
        // The suggestion names the program as it was started: build/brv in a clone, brv when installed.
        std::fputs("brv: no display found (DISPLAY is not set); to try it without one: xvfb-run -s '-screen 0 1400x760x24' ", stderr);
        std::fputs(argv[0], stderr);
        std::fputc('\n', stderr);
        return 1;
    }
    brv::UseLayoutFontOnly();
    noDisplay = NoDisplayLine(argv[0]);
    qtNotes = qInstallMessageHandler(NoDisplayEnds);
    QApplication application(argc, argv);
    qInstallMessageHandler(qtNotes);
    QApplication::setApplicationVersion(QStringLiteral(BRV_VERSION));
    // The desktop entry the window belongs to, for its icon and name in the desktop's task bar.
    QGuiApplication::setDesktopFileName(QStringLiteral(BRV_APP_ID));
    // What Qt leaves of the command line after taking its own options.
    const QStringList files = QApplication::arguments().mid(1);
    if (files.size() > 1) {
        std::fputs("brv: one measurements file at a time\n", stderr);
        std::fputs(Usage, stderr);
        return 2;
    }
    brv::SetUpApplication(application);
    TForm1 Form1;
    Form1.show();
    // Opened once the window is up, so that a message about a bad file stands over it.
    if (!files.isEmpty()) QTimer::singleShot(0, &Form1, [&Form1, file = files.front()] { Form1.Commands().OpenMeasurementsFile(file); });
    return application.exec();
}
