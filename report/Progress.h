#pragma once
// A progress line on standard error for long runs: batches done, how far
// into the file reading has come when its size is known without reading it
// (a regular file), and the rate. Shown only on a terminal, and only once the
// work has taken more than a second; erased before any message is printed.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace brv::report {

class Progress {
public:
    Progress(std::FILE* terminal, int files);  // terminal null: no progress
    // Reading goes on with file `index` (1-based) of `size` bytes, if known.
    void StartFile(int index, std::optional<std::uint64_t> size);
    // One batch more, with bytesRead of the current file read so far.
    void Step(std::uint64_t bytesRead);
    // Erases the line so that a message can be printed; it is shown again at the next update.
    void Clear();
    void Finish();  // erases the line for good

private:
    void Show(std::chrono::steady_clock::time_point now, std::uint64_t bytesRead);

    std::FILE* terminal_;
    int files_;
    int file_ = 0;
    std::optional<std::uint64_t> size_;
    long done_ = 0;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_, lastShown_;
};

}  // namespace brv::report
