// Fuzzes the batch file reader with arbitrary bytes as a file. The first byte
// chooses the options: bit 0 gives --dmin and --dmax (bit 4: a bad --dmax),
// bit 1 an empty --id, bits 2-3 the row limit (the default, or 64, 300 or
// 4096 bytes so that small inputs reach it). The reader must not crash or
// hang, and:
//  - opening fails only without --dmin/--dmax, for a column of sizes or for
//    lines of words that are neither rows nor a column;
//  - there are at most as many batches and refusals as lines + 1, and every
//    refusal or warning names a line between 1 and the number of lines + 1,
//    a cell >= 0 and a one-line UTF-8 message;
//  - every batch has 15..25 sizes, each with its place, a non-empty
//    identification, UTF-8 texts, places on the file's lines, and row numbers
//    that count up;
//  - the window's reading of the batch fails exactly when GateRefusal gives
//    a refusal, and that refusal is one line naming a place in the file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <variant>

#include "FuzzSupport.h"
#include "common/FloatError.h"
#include "files/BatchFields.h"
#include "files/BatchReader.h"
#include "files/TextEncoding.h"
#include "input/ReadInputs.h"
#include "report/Messages.h"

namespace {

using namespace brv;
using namespace brv::files;
using brv::report::MessageLine;
using brv::report::NoticeText;

bool IsUtf8(const std::string& text) { return ValidUtf8Prefix(text) == text.size(); }

bool OneLine(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return IsUtf8(text);
}

// One in-memory file for the whole run, reached by a path as users give one.
const std::string& FilePath(int& fd) {
    static int memory = ::memfd_create("batches", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(memory);
    fd = memory;
    return path;
}

std::string Printable(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::u32string characters;
    for (const char c : text) characters += static_cast<unsigned char>(c);
    return brv::fuzz::Show(characters);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t mode = data[0];
    const std::uint8_t* bytes = data + 1;
    const std::size_t length = size - 1;

    int fd = -1;
    const std::string& path = FilePath(fd);
    BRV_FUZZ_CHECK(fd >= 0, "memfd_create");
    BRV_FUZZ_CHECK(::ftruncate(fd, 0) == 0 && ::pwrite(fd, bytes, length, 0) == static_cast<ssize_t>(length), "writing the file");

    // Lines end at LF, CR LF or a lone CR; UTF-16 text has at most half as many.
    long lines = 0;
    for (std::size_t i = 0; i < length; ++i) lines += bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == length || bytes[i + 1] != '\n'));
    if (length > 0 && bytes[length - 1] != '\n' && bytes[length - 1] != '\r') ++lines;

    ColumnOptions column;
    if (mode & 1) {
        column.LowerLimit = "20,00";
        column.UpperLimit = mode & 16 ? "20,7o" : "20,70";
    }
    if (mode & 2) column.Identification = "";
    constexpr std::size_t Limits[] = {BatchReader::DefaultRowLimit, 64, 300, 4096};
    BatchReader reader(Limits[(mode >> 2) & 3]);

    // The input for a failure report, made only when one is due.
    const auto input = [&] { return Printable(bytes, length); };
    const bool opened = reader.Open(path, column);
    if (reader.encoding() == Encoding::Utf16LE || reader.encoding() == Encoding::Utf16BE) lines = static_cast<long>(length);
    if (!opened) {
        BRV_FUZZ_CHECK(
            !(mode & 1) && ((reader.failure() == Failure::Usage && reader.form() == Form::Column) ||
                            (reader.failure() == Failure::NotBatches && reader.error().Line >= 1 && reader.error().Line <= lines)),
            input() + "\n" + MessageLine(reader.error()));
        return 0;
    }

    Item item;
    long items = 0, lastRow = 0, lastWarningLine = 0;
    const auto onALine = [lines](long line) { return line >= 1 && line <= lines; };
    while (reader.Next(item)) {
        if (const auto* warning = std::get_if<Warning>(&item)) {
            const std::string text = MessageLine(*warning);
            BRV_FUZZ_CHECK(IsWarning(warning->Kind) && warning->Line >= std::max(lastWarningLine, 1L) && warning->Line <= lines + 1,
                           input() + "\n" + text);
            BRV_FUZZ_CHECK(OneLine(NoticeText(*warning)), input() + "\n" + text);
            lastWarningLine = warning->Line;
            continue;
        }
        ++items;
        BRV_FUZZ_CHECK(items <= lines + 1, input() + "\nmore items than lines");
        if (const auto* refusal = std::get_if<Refusal>(&item)) {
            const std::string text = MessageLine(*refusal);
            BRV_FUZZ_CHECK(refusal->Line >= 1 && refusal->Line <= lines + 1 && refusal->Cell >= 0, input() + "\n" + text);
            BRV_FUZZ_CHECK(!IsWarning(refusal->Kind) && OneLine(NoticeText(*refusal)), input() + "\n" + text);
            continue;
        }
        const BatchInput& batch = std::get<BatchInput>(item);
        const std::size_t n = batch.Sizes.size();
        BRV_FUZZ_CHECK(n >= FewestSizes && n <= MostSizes && batch.SizesAt.size() == n, input());
        BRV_FUZZ_CHECK(!batch.Identification.empty() && IsUtf8(batch.Identification), input());
        BRV_FUZZ_CHECK(IsUtf8(batch.LowerLimit) && IsUtf8(batch.UpperLimit), input());
        BRV_FUZZ_CHECK(onALine(batch.Line) && batch.RowNumber > lastRow, input());
        lastRow = batch.RowNumber;
        for (std::size_t k = 0; k < n; ++k)
            BRV_FUZZ_CHECK(IsUtf8(batch.Sizes[k]) && onALine(batch.SizesAt[k].Line) && batch.SizesAt[k].Cell >= 1, input());

        BatchFields fields(batch);
        CalcState state;
        bool passed = false;
        try {
            state.SampleSize = SampleSizeRule(fields);
            BRV_FUZZ_CHECK(state.SampleSize == static_cast<std::int32_t>(n), input());
            passed = ReadInputs(state, fields);
        } catch (const FloatError&) {
            continue;  // a size beyond the double range; the calculation reports it
        }
        const std::optional<Refusal> refusal = GateRefusal(fields, state.ParseCodes);
        BRV_FUZZ_CHECK(passed == !refusal.has_value(), input());
        if (refusal) {
            BRV_FUZZ_CHECK(onALine(refusal->Line) && refusal->Cell >= 0 && OneLine(NoticeText(*refusal)),
                           input() + "\n" + MessageLine(*refusal));
        }
    }
    BRV_FUZZ_CHECK(reader.failure() == Failure::None, input() + "\n" + MessageLine(reader.error()));
    return 0;
}
