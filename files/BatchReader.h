#pragma once
// Reads the batches of one file, one at a time, reading the file once with
// memory that does not grow with it. Two forms, told apart by the first
// data lines:
//  - rows: one batch per row, cells identification;Dmin;Dmax;D1;...;Dn
//    separated by ';' or, when the first data line holds a tab outside
//    quotes, by tabs; a first row whose Dmin is words (not a number, no
//    digit in it) is a header. A first line "sep=;" or "sep=<tab>" (as
//    spreadsheets write it) names the separator, and a first line without
//    any separator above rows that have one is a title; both are skipped;
//  - column: one size per line (no separator in the first two data lines),
//    Dmin and Dmax given as options and the identification as an option or
//    else the file's name ("stdin" for standard input); a first line of
//    words (not a number, no digit in it) is a header. Without the limits,
//    a file whose first two data lines are both words is not taken for a
//    column of sizes but refused as text (NotBatches).
// The form never depends on how long the first rows are: they are read
// whole, and a row too long to keep a copy of is refused whatever its cells
// are, with reading going on after it.
// Stage lines (files/StageLine.h) give the batches after them their stage.
// The encoding is found as TextDecoder says; texts are handed on as UTF-8.
// Numbers are not converted here: the batch goes to the window's own reading
// through BatchFields.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "common/CalcState.h"
#include "files/Batch.h"
#include "files/InputFile.h"
#include "files/RowScanner.h"
#include "files/TextDecoder.h"
#include "files/TextEncoding.h"
#include "files/TextSource.h"

namespace brv::files {

enum class Form { Rows, Column, Empty };  // Empty: no data line at all

enum class Failure {
    None,
    Unreadable,  // missing, a directory, no permission, a read error; not a regular file when one is asked for
    Usage,       // a column of sizes without --dmin and --dmax
    NotBatches,  // words without numbers and without separators: neither rows nor a column
};

// What Open takes: anything that can be read (pipes, FIFOs and devices
// included, waiting for them), or regular files only, so that nothing waits.
enum class Accept { Anything, RegularFile };

// A batch, a refusal, or a warning that comes before the batch of its line.
using Item = std::variant<BatchInput, Refusal, Warning>;

class BatchReader {
public:
    static constexpr std::size_t DefaultRowLimit = std::size_t{1} << 20;

    // rowLimit bounds the bytes of one row (one line of a column), line breaks
    // inside quotes included; a longer row is refused and skipped.
    explicit BatchReader(std::size_t rowLimit = DefaultRowLimit);

    // Opens path ("-" for standard input), decides its form from its first
    // lines. False when it cannot be read at all (or, with Accept::RegularFile,
    // is not a regular file) or, for a column, when --dmin or --dmax is
    // missing; failure() and error() tell which.
    bool Open(const std::string& path, const ColumnOptions& column, Accept accept = Accept::Anything);

    // The next item; false at the end of the file, or on a read error
    // (failure() is then Unreadable and error() says why).
    bool Next(Item& item);

    Encoding encoding() const { return decoder_.encoding(); }
    Form form() const { return form_; }
    Failure failure() const { return failure_; }
    const Refusal& error() const { return error_; }
    // For a progress display: the file's size when known without reading it, and the bytes read.
    std::optional<std::uint64_t> Size() const { return file_.Size(); }
    std::uint64_t BytesRead() const { return file_.BytesRead(); }

private:
    bool Probe(RowScanner::Separator& separator);
    void WatchStages();
    bool NextScanned();
    bool NextRow(Item& item);
    bool NextColumn(Item& item);
    bool Fail(Code code, std::int64_t value = 0);
    bool TakeWarning(Item& item, long beforeLine);
    bool IsNumber(std::string_view bytes);
    bool IsHeading(std::string_view bytes);
    Refusal& Refuse(Item& item, Code code, long line, int cell, std::int64_t value = 0);
    void RefuseProblem(Item& item, const RowScanner& row, bool column);

    std::size_t rowLimit_;
    std::string path_;
    ColumnOptions column_;
    InputFile file_;
    TextDecoder decoder_{file_};
    std::optional<Prefixed> again_;  // the first rows, read again after the look at them
    std::optional<RowScanner> scanner_;
    bool handCurrent_ = false;  // the scanner's current row is the next one
    long heldLine_ = 0;         // a column's first line, looked at before the form was known
    std::string heldText_;
    Form form_ = Form::Empty;
    Failure failure_ = Failure::None;
    Refusal error_;
    bool headerPossible_ = true;
    bool columnDone_ = false;
    long skipLine_ = 0;  // a title or "sep=" line
    long rows_ = 0;
    std::string stage_;  // the label of the last stage line read
    Item held_;          // an item held back while warnings of its lines go first
    bool holding_ = false;
    long heldUntil_ = 0;
    std::u32string characters_;  // a cell as characters, for the header check
};

}  // namespace brv::files
