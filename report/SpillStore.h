#pragma once
// Records that a run needs again at its end but must not hold in memory all
// at once (a million batches' identifications): kept in memory up to a
// bound, then in an unnamed temporary file that disappears with the process.
// Records are read back by the offset Append gave; offsets visited in
// increasing order are read from the file in large sequential pieces.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace brv::report {

class SpillStore {
public:
    explicit SpillStore(std::size_t memoryLimit = std::size_t{8} << 20);
    ~SpillStore();
    SpillStore(const SpillStore&) = delete;
    SpillStore& operator=(const SpillStore&) = delete;

    // Appends a record and gives its offset. Once anything failed, records
    // are no longer kept and Failed() says why.
    std::uint64_t Append(std::string_view record);
    // The record at `offset`, valid until the next call; empty after a failure.
    std::string_view Read(std::uint64_t offset);

    // The offset the next record will have; each record takes its size and Overhead.
    std::uint64_t End() const { return written_ + tail_.size(); }
    static constexpr std::size_t Overhead = 4;

    bool Failed() const { return error_ != 0; }
    int Error() const { return error_; }  // the system's error number
    bool InFile() const { return fd_ >= 0; }

private:
    bool MoveToFile();
    bool WriteOut();
    bool Fill(std::uint64_t offset, std::size_t size);

    std::size_t memoryLimit_;
    int fd_ = -1;
    int error_ = 0;
    std::uint64_t written_ = 0;  // bytes in the file; the rest are in tail_
    std::string tail_;
    std::string window_;  // a piece of the file read back
    std::uint64_t windowAt_ = 0;
};

}  // namespace brv::report
