#pragma once
// Text handed on in pieces: the decoded file, and a replay of its start so
// that the reader can look at the first rows before it knows how to read
// them, without reading the file twice.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brv::files {

class TextSource {
public:
    virtual ~TextSource() = default;
    // The next piece of UTF-8 text; empty at the end (or after a read
    // error). The piece stays valid until the next call.
    virtual std::string_view Next() = 0;
};

// Keeps a copy of what it hands on, up to a bound, until Rewind; then hands
// the copy on again and goes on with the rest of the source. Past the bound
// it ends early while recording, so that a look ahead stays small.
class Replay final : public TextSource {
public:
    Replay(TextSource& source, std::size_t bound) : source_(source), bound_(bound) {}
    std::string_view Next() override;
    void Rewind();

private:
    TextSource& source_;
    std::size_t bound_;
    bool recording_ = true;
    std::size_t recorded_ = 0;
    std::vector<std::string> pieces_;
    std::size_t replayed_ = 0;
};

}  // namespace brv::files
