#include "Progress.h"

#include <string>

#include "report/DecimalText.h"

namespace brv::report {

Progress::Progress(std::FILE* terminal, long total)
    : terminal_(terminal), total_(total), start_(std::chrono::steady_clock::now()), lastShown_(start_) {}

void Progress::Step() {
    ++done_;
    // Looking at the clock costs little, but not nothing at 100,000 batches a second.
    if (!terminal_ || (done_ & 255) != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ < std::chrono::seconds(1) || now - lastShown_ < std::chrono::milliseconds(250)) return;
    Show(now);
}

void Progress::Show(std::chrono::steady_clock::time_point now) {
    lastShown_ = now;
    shown_ = true;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::string line = "\rbrv-report: ";
    line += DecimalText(done_);
    if (total_ > 0) {
        line += '/';
        line += DecimalText(total_);
    }
    line.append(" batches, ");
    line += DecimalText(static_cast<long>(static_cast<double>(done_) / seconds));
    line.append(" batches/s\x1b[K");
    std::fputs(line.c_str(), terminal_);
    std::fflush(terminal_);
}

void Progress::Finish() {
    if (!terminal_ || !shown_) return;
    std::fputs("\r\x1b[K", terminal_);
    std::fflush(terminal_);
}

}  // namespace brv::report
