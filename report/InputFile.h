#pragma once
// A batch file opened for reading twice: once whole, to decide its encoding,
// then again from the start. A regular file is read in place; standard input
// ("-") and anything else that cannot be rewound (a pipe, a device) are first
// copied to an unnamed temporary file.
#include <cstddef>
#include <string>

#include "report/TextEncoding.h"

namespace brv::report {

class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    // Opens path (or "-" for standard input) and decides its encoding. False
    // with the reason ("No such file or directory") when it cannot be read.
    bool Open(const std::string& path, std::string& reason);
    void Close();

    Encoding encoding() const { return encoding_; }

    // Back to the first byte, past a UTF-8 byte-order mark. False on a read error.
    bool Rewind();

    // Up to size bytes; 0 at the end of the file, -1 on a read error (see Failure).
    long Read(char* into, std::size_t size);
    const std::string& Failure() const { return failure_; }

private:
    bool CheckEncoding(std::string& reason);
    bool Spool(int source, std::string& reason);

    int fd_ = -1;
    Encoding encoding_ = Encoding::Utf8;
    std::string failure_;
};

// The reason for an errno value, in English whatever the locale.
std::string ErrorReason(int error);

}  // namespace brv::report
