/*
 * Counts batches and redraws a single terminal line now and then. StartFile sets the current file,
 * Step counts and decides when Show draws, and Clear erases what Show has marked as shown. The
 * count and the clock run across files, so the rate is for the whole run while the percentage is
 * for the current file.
 */
#include "Progress.h"

#include <algorithm>
#include <string>

#include "common/Numerals.h"

namespace brv::report {

Progress::Progress(std::FILE* terminal, int files)
    : terminal_(terminal), files_(files), start_(std::chrono::steady_clock::now()), lastShown_(start_) {}

void Progress::StartFile(int index, std::optional<std::uint64_t> size) {
    file_ = index;
    size_ = size;
}

void Progress::Step(std::uint64_t bytesRead) {
    // Batches are counted even without a terminal. The clock is read at batch 256, 512 and so on.
    ++done_;
    // Looking at the clock costs little, but not nothing at 100,000 batches a second.
    if (!terminal_ || (done_ & 255) != 0) return;
    const auto now = std::chrono::steady_clock::now();
    // The first test also keeps Show from dividing by a time near zero.
    if (now - start_ < std::chrono::seconds(1) || now - lastShown_ < std::chrono::milliseconds(250)) return;
    Show(now, bytesRead);
}

void Progress::Show(std::chrono::steady_clock::time_point now, std::uint64_t bytesRead) {
    lastShown_ = now;
    shown_ = true;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::string line = "\rbrv-report: ";
    line += DecimalText(done_);
    line += " batches";
    if (size_ && *size_ > 0) {
        // Read ahead of the batches by at most a buffer: never past 100 %.
        line += ", ";
        // Multiplying first keeps the integer division useful: 50 of 200 bytes gives 25, where 50
        // / 200 would give 0.
        line += DecimalText(std::min<std::uint64_t>(bytesRead * 100 / *size_, 100));
        line += " %";
        if (files_ > 1) {
            line += " of file ";
            line += DecimalText(file_);
            line += '/';
            line += DecimalText(files_);
        }
    } else if (files_ > 1) {
        line += ", file ";
        line += DecimalText(file_);
        line += '/';
        line += DecimalText(files_);
    }
    line += ", ";
    line += DecimalText(static_cast<long>(static_cast<double>(done_) / seconds));
    // The escape erases the rest of the row, so a shorter line leaves no tail of a longer one.
    line += " batches/s\x1b[K";
    std::fputs(line.c_str(), terminal_);
    // The line has no newline, so it is flushed to appear at once.
    std::fflush(terminal_);
}

void Progress::Clear() {
    if (!terminal_ || !shown_) return;
    std::fputs("\r\x1b[K", terminal_);
    std::fflush(terminal_);
    shown_ = false;
}

void Progress::Finish() { Clear(); }

}  // namespace brv::report
