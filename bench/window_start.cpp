// Measures a program from outside: the time from starting it to its first
// top-level window being mapped on the X display, and its peak resident
// memory a moment later. Runs the program the given number of times and
// prints the medians.
//
//   brv_window_start RUNS PROGRAM [ARGS...]
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

long PeakResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

template <class T>
T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s RUNS PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);

    std::vector<double> startMs;
    std::vector<long> peakKiB;
    for (int run = 0; run < runs; ++run) {
        XSync(display, True);  // drop events of the previous run
        const auto started = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child == 0) {
            execv(argv[2], argv + 2);
            _exit(127);
        }
        bool mapped = false;
        while (!mapped) {
            XEvent event;
            XNextEvent(display, &event);
            // The first window of real size mapped on the root (a program may map 1x1 helpers).
            if (event.type == MapNotify) {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(display, event.xmap.window, &attributes) && attributes.width > 100) mapped = true;
            }
        }
        startMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let the first paint finish
        peakKiB.push_back(PeakResidentKiB(child));
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
    }
    std::printf("start_to_window_ms %.1f\npeak_rss_kib %ld\n", Median(startMs), Median(peakKiB));
    XCloseDisplay(display);
    return 0;
}
