/*
 * Opens a batch source, reads as much as it takes to choose between UTF-8 and Windows-1251, and
 * keeps a descriptor for the second reading. A regular file is checked in place by CheckEncoding;
 * other sources go through Spool, which checks and copies in one pass. Both leave the read
 * position where the check stopped, so Rewind has to come between Open and the first Read. Open
 * hands its error to the caller's string, while Rewind and Read leave theirs in failure_.
 */
#include "InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "report/DecimalText.h"

namespace brv::report {
namespace {

constexpr std::size_t ChunkSize = 1 << 16;

// read() that retries an interrupted call.
long ReadSome(int fd, char* into, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd, into, size);
        if (got >= 0 || errno != EINTR) return static_cast<long>(got);
    }
}

// write() may take fewer bytes than asked, so the pointer and the count move on by what it took:
// 40000 of 65536 leaves 25536 for the next turn.
bool WriteAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, bytes, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

// An unnamed temporary file in $TMPDIR (or /tmp); -1 with errno set on failure.
int OpenUnnamedTemporary() {
    const char* dir = std::getenv("TMPDIR");
    if (dir == nullptr || *dir == '\0') dir = "/tmp";
    const int fd = ::open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // These three are the answers of a kernel or file system that lacks O_TMPFILE. Another error,
    // such as EACCES, is returned at once with errno intact.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    // File systems without O_TMPFILE: create a named file and unlink it at once.
    std::string name = std::string(dir) + "/brv-report-XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    // mkostemp has put the real name in place of the X's. Once unlinked, the file lives until its
    // descriptor is closed, so nothing is left to delete.
    if (named >= 0) ::unlink(name.c_str());
    return named;
}

}  // namespace

std::string ErrorReason(int error) {
    // strerrordesc_np is never translated, unlike strerror.
    if (const char* text = ::strerrordesc_np(error)) return text;
    std::string text = "error ";
    text += DecimalText(error);
    return text;
}

InputFile::~InputFile() { Close(); }

void InputFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    encoding_ = Encoding::Utf8;
    failure_.clear();
}

bool InputFile::Open(const std::string& path, std::string& reason) {
    Close();
    if (path == "-") return Spool(STDIN_FILENO, reason);

    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = ErrorReason(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        reason = ErrorReason(errno);
        ::close(fd);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        reason = ErrorReason(EISDIR);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        const bool spooled = Spool(fd, reason);
        ::close(fd);
        return spooled;
    }
    // From here the object owns the descriptor, so a failed check is cleaned up by Close.
    fd_ = fd;
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    if (!CheckEncoding(reason)) {
        Close();
        return false;
    }
    return true;
}

bool InputFile::CheckEncoding(std::string& reason) {
    std::vector<char> chunk(ChunkSize);
    Utf8Check check;
    for (;;) {
        const long got = ReadSome(fd_, chunk.data(), chunk.size());
        if (got < 0) {
            reason = ErrorReason(errno);
            return false;
        }
        if (got == 0) break;
        check.Feed(chunk.data(), static_cast<std::size_t>(got));
        if (check.Failed()) break;  // decided: the rest need not be read now
    }
    encoding_ = check.Valid() ? Encoding::Utf8 : Encoding::Windows1251;
    return true;
}

bool InputFile::Spool(int source, std::string& reason) {
    fd_ = OpenUnnamedTemporary();
    if (fd_ < 0) {
        reason = std::string("cannot make a temporary file: ") + ErrorReason(errno);
        return false;
    }
    std::vector<char> chunk(ChunkSize);
    Utf8Check check;
    for (;;) {
        const long got = ReadSome(source, chunk.data(), chunk.size());
        if (got < 0) {
            // The reason is taken before Close, because closing can change errno.
            reason = ErrorReason(errno);
            Close();
            return false;
        }
        if (got == 0) break;
        // Copying goes on after the check has failed: the source may not be readable a second
        // time, so the copy must be whole. CheckEncoding can stop early because its file stays in
        // place.
        if (!check.Failed()) check.Feed(chunk.data(), static_cast<std::size_t>(got));
        if (!WriteAll(fd_, chunk.data(), static_cast<std::size_t>(got))) {
            reason = std::string("cannot keep a copy in a temporary file: ") + ErrorReason(errno);
            Close();
            return false;
        }
    }
    encoding_ = check.Valid() ? Encoding::Utf8 : Encoding::Windows1251;
    return true;
}

bool InputFile::Rewind() {
    failure_.clear();
    char start[3] = {};
    long got = 0;
    for (;;) {
        // pread leaves the file position alone, so the lseek below decides where Read starts. A
        // file shorter than three bytes gives a smaller count and is not compared with the mark.
        const ssize_t n = ::pread(fd_, start, sizeof start, 0);
        if (n >= 0 || errno != EINTR) {
            got = static_cast<long>(n);
            break;
        }
    }
    if (got < 0) {
        failure_ = ErrorReason(errno);
        return false;
    }
    const bool bom = got == 3 && std::memcmp(start, "\xEF\xBB\xBF", 3) == 0;
    if (::lseek(fd_, bom ? 3 : 0, SEEK_SET) < 0) {
        failure_ = ErrorReason(errno);
        return false;
    }
    return true;
}

long InputFile::Read(char* into, std::size_t size) {
    // Without an open file this looks like the end of the file, and failure_ is not set.
    if (fd_ < 0) return 0;
    const long got = ReadSome(fd_, into, size);
    if (got < 0) failure_ = ErrorReason(errno);
    return got;
}

}  // namespace brv::report
