#pragma once
// A batch file opened for reading once, front to back: a regular file, a
// pipe, a FIFO, a device, or standard input ("-"). Nothing is read twice and
// nothing is copied aside; what is known of its length without reading it
// (a regular file's size) is kept for a progress display.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace brv::files {

class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    // Opens path, or standard input for "-". 0, or the errno value of why it
    // cannot be read (a directory gives EISDIR). With regularOnly, anything but
    // a regular file (a FIFO, a device, a socket) gives NotRegular without
    // waiting for a writer or a device, and Type() says what it is.
    static constexpr int NotRegular = -1;
    int Open(const std::string& path, bool regularOnly = false);
    // The file type bits of what was opened last (S_IFREG, S_IFIFO, ...).
    unsigned Type() const { return type_; }
    void Close();

    // Up to size bytes; 0 at the end of the file, -1 on a read error (see Error).
    long Read(char* into, std::size_t size);
    int Error() const { return error_; }

    // The size of a regular file; none for anything else.
    std::optional<std::uint64_t> Size() const { return size_; }
    std::uint64_t BytesRead() const { return bytesRead_; }

private:
    int fd_ = -1;
    bool owned_ = false;
    int error_ = 0;
    std::optional<std::uint64_t> size_;
    std::uint64_t bytesRead_ = 0;
    unsigned type_ = 0;
};

}  // namespace brv::files
