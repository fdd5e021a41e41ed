#pragma once
// Reads the batches of one file, one at a time, with memory that does not
// grow with the file. Two forms, told apart by the first data line:
//  - rows: one batch per row, cells identification;Dmin;Dmax;D1;...;Dn
//    separated by ';' or, when the first data line holds a tab outside
//    quotes, by tabs; a first row whose Dmin is words (not a number, no
//    digit in it) is a header;
//  - column: one size per line (the first data line holds no separator),
//    Dmin and Dmax given as options and the identification as an option or
//    else the file's name ("stdin" for standard input); a first line of
//    words (not a number, no digit in it) is a header.
// A file that is not UTF-8 as a whole is read as Windows-1251; texts are
// handed on as UTF-8. Numbers are not converted here: the batch goes to the
// window's own reading through BatchFields.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "report/Batch.h"
#include "report/InputFile.h"
#include "report/RowScanner.h"
#include "report/TextEncoding.h"

namespace brv::report {

enum class Form { Rows, Column, Empty };  // Empty: no data line at all

enum class Failure {
    None,
    Unreadable,  // missing, a directory, no permission, a read error
    Usage,       // a column of sizes without --dmin and --dmax
};

constexpr int FewestSizes = 15;
constexpr int MostSizes = 25;

class BatchReader {
public:
    static constexpr std::size_t DefaultRowLimit = std::size_t{1} << 20;

    // rowLimit bounds the bytes of one row (one line of a column), line breaks
    // inside quotes included; a longer row is refused and skipped.
    explicit BatchReader(std::size_t rowLimit = DefaultRowLimit);

    // Opens path ("-" for standard input), decides its encoding and form.
    // False with error set ("FILE: reason") when it cannot be read at all or,
    // for a column, when --dmin or --dmax is missing; failure() tells which.
    bool Open(const std::string& path, const ColumnOptions& column, std::string& error);

    // The next batch or refusal; false at the end of the file, or on a read
    // error (failure() is then Unreadable and error() says why).
    bool Next(std::variant<BatchInput, Refusal>& item);

    Encoding encoding() const { return file_.encoding(); }
    Form form() const { return form_; }
    Failure failure() const { return failure_; }
    const std::string& error() const { return error_; }

private:
    bool NextRow(std::variant<BatchInput, Refusal>& item);
    bool NextColumn(std::variant<BatchInput, Refusal>& item);
    bool Fail(Failure failure, std::string_view reason);
    void Put(std::string_view bytes, std::string& out);
    bool IsNumber(std::string_view bytes);
    bool IsHeading(std::string_view bytes);
    void Refuse(std::variant<BatchInput, Refusal>& item, long line, int cell, std::string message);
    std::string ProblemMessage(RowScanner::Problem problem, const char* unit) const;

    std::size_t rowLimit_;
    std::string path_;
    ColumnOptions column_;
    InputFile file_;
    std::optional<RowScanner> scanner_;
    Form form_ = Form::Empty;
    Failure failure_ = Failure::None;
    std::string error_;
    bool headerPossible_ = true;
    bool columnDone_ = false;
    long rows_ = 0;
    std::string converted_;      // a cell in UTF-8, for the header check
    std::u32string characters_;  // the same as characters
};

}  // namespace brv::report
