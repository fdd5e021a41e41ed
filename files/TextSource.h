#pragma once
// Text handed on in pieces: the decoded file, and the same file with a copy
// of some of its text put back in front, so that the reader can look at the
// first rows before it knows how to read them, without reading the file twice.
#include <cstddef>
#include <string>
#include <string_view>

namespace brv::files {

class TextSource {
public:
    virtual ~TextSource() = default;
    // The next piece of UTF-8 text; empty at the end (or after a read
    // error). The piece stays valid until the next call.
    virtual std::string_view Next() = 0;
};

// Hands on a text, then the rest of a source.
class Prefixed final : public TextSource {
public:
    Prefixed(std::string text, TextSource& rest) : text_(std::move(text)), rest_(rest) {}
    std::string_view Next() override;

private:
    std::string text_;
    TextSource& rest_;
    bool given_ = false;
};

}  // namespace brv::files
