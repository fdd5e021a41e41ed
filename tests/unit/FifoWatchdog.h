#pragma once
// For tests of code that must never wait on a FIFO: should it wait in open()
// after all, a writer comes after a generous delay, so that the test fails
// instead of hanging. Released, and its thread joined, when it goes.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace brv::test {

class FifoWatchdog {
public:
    explicit FifoWatchdog(std::string fifo, std::chrono::seconds patience = std::chrono::seconds(60))
        : thread_([fifo = std::move(fifo), patience, ended = done_.get_future()] {
              if (ended.wait_for(patience) != std::future_status::timeout) return;
              const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
              if (writer >= 0) ::close(writer);
          }) {}
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;
    ~FifoWatchdog() {
        done_.set_value();
        thread_.join();
    }

private:
    std::promise<void> done_;
    std::thread thread_;
};

}  // namespace brv::test
