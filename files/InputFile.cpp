#include "InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace brv::files {

InputFile::~InputFile() { Close(); }

void InputFile::Close() {
    if (fd_ >= 0 && owned_) ::close(fd_);
    fd_ = -1;
    owned_ = false;
    error_ = 0;
    size_.reset();
    bytesRead_ = 0;
    type_ = 0;
}

int InputFile::Open(const std::string& path, bool regularOnly) {
    Close();
    int fd = STDIN_FILENO;
    if (path != "-") {
        // A FIFO waits here for its writer, as a reader of one must, unless
        // only a regular file will do: then nothing waits, and a FIFO or a
        // device is turned away once it is seen to be one.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK | O_NOCTTY : 0));
        if (fd < 0) return errno;
    }
    struct stat info {};
    int error = 0;
    if (::fstat(fd, &info) != 0) {
        error = errno;
    } else {
        type_ = static_cast<unsigned>(info.st_mode & S_IFMT);
        if (S_ISDIR(info.st_mode))
            error = EISDIR;
        else if (regularOnly && !S_ISREG(info.st_mode))
            error = NotRegular;
        else if (regularOnly && fd != STDIN_FILENO)
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    if (error != 0) {
        if (fd != STDIN_FILENO) ::close(fd);
        return error;
    }
    fd_ = fd;
    owned_ = fd != STDIN_FILENO;
    if (S_ISREG(info.st_mode)) {
        size_ = static_cast<std::uint64_t>(info.st_size);
        ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    return 0;
}

long InputFile::Read(char* into, std::size_t size) {
    if (fd_ < 0) return 0;
    for (;;) {
        const ssize_t got = ::read(fd_, into, size);
        if (got >= 0) {
            bytesRead_ += static_cast<std::uint64_t>(got);
            return static_cast<long>(got);
        }
        if (errno != EINTR) {
            error_ = errno;
            return -1;
        }
    }
}

}  // namespace brv::files
