/*
 * Keeps length-prefixed records as one growing run of bytes: the first written_ bytes lie in the
 * temporary file, the rest in tail_. Append adds to tail_, which WriteOut empties into the file
 * once the memory limit, or later a full piece, is reached. Read compares the offset with written_
 * to choose tail_ or the file, which it reads through window_. An error stays set and stops both.
 */
#include "SpillStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace brv::report {
namespace {

constexpr std::size_t Piece = std::size_t{1} << 20;

// An unnamed file in $TMPDIR (or /tmp): nothing is left behind, whatever ends the process.
int TemporaryFile() {
    const char* variable = std::getenv("TMPDIR");
    const std::string directory = variable && *variable ? variable : "/tmp";
#ifdef O_TMPFILE
    const int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC | O_EXCL, 0600);
    // Falls back to a named file only where O_TMPFILE itself is not supported; other errors go to
    // the caller.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != ENOENT)) return fd;
#endif
    std::string pattern = directory + "/brv-report-XXXXXX";
    const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (named >= 0) ::unlink(pattern.c_str());
    return named;
}

void PutLength(std::string& out, std::uint32_t length) {
    char bytes[4];
    // Copied as bytes because a record may start at any alignment; the byte order is the machine's
    // own, as the same process reads it back.
    std::memcpy(bytes, &length, 4);
    out.append(bytes, 4);
}

std::uint32_t LengthAt(const char* bytes) {
    std::uint32_t length = 0;
    std::memcpy(&length, bytes, 4);
    return length;
}

}  // namespace

SpillStore::SpillStore(std::size_t memoryLimit) : memoryLimit_(memoryLimit) {}

SpillStore::~SpillStore() {
    if (fd_ >= 0) ::close(fd_);
}

bool SpillStore::MoveToFile() {
    fd_ = TemporaryFile();
    if (fd_ < 0) {
        error_ = errno != 0 ? errno : EIO;
        return false;
    }
    return WriteOut();
}

bool SpillStore::WriteOut() {
    std::size_t done = 0;
    while (done < tail_.size()) {
        // A write may take only part of the bytes, so the loop goes on from done.
        const ssize_t wrote = ::pwrite(fd_, tail_.data() + done, tail_.size() - done, static_cast<off_t>(written_ + done));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            error_ = wrote < 0 ? errno : ENOSPC;
            tail_.clear();
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    written_ += tail_.size();
    tail_.clear();
    return true;
}

std::uint64_t SpillStore::Append(std::string_view record) {
    // Taken before the record is added: after a first record of 3 bytes at 0, the next one is at
    // 7.
    const std::uint64_t offset = written_ + tail_.size();
    if (Failed()) return offset;
    PutLength(tail_, static_cast<std::uint32_t>(record.size()));
    tail_.append(record);
    if (fd_ < 0) {
        if (tail_.size() > memoryLimit_) MoveToFile();
    } else if (tail_.size() >= Piece) {
        WriteOut();
    }
    return offset;
}

bool SpillStore::Fill(std::uint64_t offset, std::size_t size) {
    // Reads ahead up to one piece, but not past the file's end unless size demands it, which then
    // ends in EIO.
    window_.resize(std::max(size, std::min<std::uint64_t>(Piece, written_ - offset)));
    std::size_t done = 0;
    while (done < window_.size()) {
        const ssize_t got = ::pread(fd_, window_.data() + done, window_.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            error_ = got < 0 ? errno : EIO;
            window_.clear();
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    windowAt_ = offset;
    return true;
}

std::string_view SpillStore::Read(std::uint64_t offset) {
    if (Failed()) return {};
    if (offset >= written_) {
        const std::size_t at = static_cast<std::size_t>(offset - written_);
        return std::string_view(tail_).substr(at + 4, LengthAt(tail_.data() + at));
    }
    // Written bytes are not changed again, so the window stays valid while the file grows.
    const auto inWindow = [&](std::size_t size) { return offset >= windowAt_ && offset + size <= windowAt_ + window_.size(); };
    if (!inWindow(4) && !Fill(offset, 4)) return {};
    const std::uint32_t length = LengthAt(window_.data() + (offset - windowAt_));
    // A record that runs past the window's end is read again from its own start, so that the view
    // returned is contiguous.
    if (!inWindow(4 + std::size_t{length}) && !Fill(offset, 4 + std::size_t{length})) return {};
    return std::string_view(window_).substr(static_cast<std::size_t>(offset - windowAt_) + 4, length);
}

}  // namespace brv::report
