#pragma once
// A file's bytes as UTF-8 text, read once, front to back:
//  - a byte-order mark tells UTF-8, UTF-16 LE or UTF-16 BE, and is dropped;
//  - without one, the high bytes of UTF-16 characters (00 for ASCII, 04 for
//    Cyrillic) on one side of the pairs at the start tell UTF-16 BE or LE;
//  - otherwise the text is UTF-8 unless its first non-ASCII bytes say
//    Windows-1251: decided on up to 64 KiB from the first non-ASCII byte,
//    UTF-8 when it holds at least as many well-formed UTF-8 characters
//    (beyond ASCII) as bytes that are not UTF-8, and at least one, and read
//    as Windows-1251 its letters do not make more of Cyrillic words
//    (CyrillicWordLetters, in bytes) than read as UTF-8;
//  - in UTF-8 (or UTF-16) text, each byte (or code unit) that is not part of
//    a well-formed character becomes U+FFFD and a warning with its line, so
//    that every good character is kept and nothing is changed silently.
// Lines end at LF, CR LF or a lone CR, as the row scanner counts them.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "files/Batch.h"
#include "files/InputFile.h"
#include "files/TextEncoding.h"
#include "files/TextSource.h"

namespace brv::files {

struct TextWarning {
    Code Kind;
    long Line;
    std::int64_t Value;
};

class TextDecoder final : public TextSource {
public:
    explicit TextDecoder(InputFile& file) : file_(file) {}
    // Starts again on the file as it is now opened.
    void Reset();

    std::string_view Next() override;

    // Decided with the first non-ASCII byte; UTF-8 until then.
    Encoding encoding() const;
    bool ReadFailed() const { return readFailed_; }
    // Warnings in the order of the text, with their lines; the reader takes
    // them. While more than a bound wait to be taken, further ones are
    // counted in one MoreNotText warning, so that memory stays bounded.
    std::deque<TextWarning>& Warnings() { return warnings_; }

private:
    enum class Mode { Start, Undecided, Utf8, Windows1251, Utf16LE, Utf16BE };
    struct Pending {
        std::size_t Offset;  // in the piece being made
        Code Kind;
        std::int64_t Value;
    };

    bool Fill();
    void Begin();
    void Decide();
    std::string_view Convert();
    std::string_view FromUtf8();
    std::string_view FromUtf16(bool littleEndian);
    void Replace(Code kind, std::int64_t value);
    std::string_view Emit(std::string_view piece);
    void CountLines(std::string_view text);

    InputFile& file_;
    Mode mode_ = Mode::Start;
    std::vector<char> raw_;
    std::size_t begin_ = 0, end_ = 0;
    bool eof_ = false, readFailed_ = false;
    std::string out_;
    std::vector<Pending> pending_;
    std::deque<TextWarning> warnings_;
    long line_ = 1;
    bool afterCr_ = false;
};

}  // namespace brv::files
