#pragma once
// A progress line on standard error for long runs: batches done, the total
// when it is known, and the rate. Shown only on a terminal, and only once the
// work has taken more than a second.
#include <chrono>
#include <cstdio>

namespace brv::report {

class Progress {
public:
    Progress(std::FILE* terminal, long total);  // terminal null: no progress; total 0: unknown
    void Step();                                // one batch more
    void Finish();                              // removes the line

private:
    void Show(std::chrono::steady_clock::time_point now);

    std::FILE* terminal_;
    long total_;
    long done_ = 0;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_, lastShown_;
};

}  // namespace brv::report
