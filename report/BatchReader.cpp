/*
 * Reads batches from a text file that holds either one batch per row or a single batch as a column
 * of sizes. Open probes the first data line to choose the form and the separator, rewinds, and
 * sets up the scanner that Next then draws from. Next yields a batch or a refusal and returns true
 * for both, so a caller can go on after a bad row; false means the end or a read failure, which
 * Fail records.
 */
#include "BatchReader.h"

#include <algorithm>

#include "input/NumberRule.h"
#include "report/DecimalText.h"

namespace brv::report {
namespace {

// Reuses the batch already in the item, so its strings and vectors can keep their memory. Old
// values stay in it too, so NextRow and NextColumn must set every field before they hand it out.
BatchInput& BatchOf(std::variant<BatchInput, Refusal>& item) {
    if (!std::holds_alternative<BatchInput>(item)) item.emplace<BatchInput>();
    return std::get<BatchInput>(item);
}

// "14 sizes; a batch needs 15 to 25"
std::string CountMessage(std::size_t count) {
    return DecimalText(count) + (count == 1 ? " size" : " sizes") + "; a batch needs " + DecimalText(FewestSizes) + " to " + DecimalText(MostSizes);
}

// The identification of a column without --id: the file's name.
std::string FileName(const std::string& path) {
    // "data/a.csv" gives "a.csv"; a path without a slash is used whole.
    if (path == "-") return "stdin";
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

BatchReader::BatchReader(std::size_t rowLimit) : rowLimit_(rowLimit) {}

// Returns false so that a caller can record the failure and pass on the result in one statement.
bool BatchReader::Fail(Failure failure, std::string_view reason) {
    failure_ = failure;
    error_ = path_ + ": ";
    error_ += reason;
    return false;
}

bool BatchReader::Open(const std::string& path, const ColumnOptions& column, std::string& error) {
    // Dropped before file_ is opened again, since the old scanner reads from it. If Open fails it
    // stays empty, and Next then returns false.
    scanner_.reset();
    path_ = path;
    column_ = column;
    form_ = Form::Empty;
    failure_ = Failure::None;
    error_.clear();
    headerPossible_ = true;
    columnDone_ = false;
    rows_ = 0;

    std::string reason;
    bool opened = file_.Open(path, reason);
    if (!opened) Fail(Failure::Unreadable, reason);
    if (opened && !file_.Rewind()) opened = Fail(Failure::Unreadable, file_.Failure());

    // The first data line decides the form and the separator.
    RowScanner::Separator separator = RowScanner::Separator::None;
    if (opened) {
        RowScanner probe(file_, RowScanner::Separator::Either, rowLimit_);
        // A file without a data line is no error: the form stays Empty, Open succeeds and Next
        // returns false at once.
        if (probe.Next()) {
            // A quote that never closes hides everything after it; its line then decides.
            const bool unclosed =
                probe.problem() == RowScanner::Problem::QuoteNotClosed || probe.problem() == RowScanner::Problem::QuoteTooLong;
            const bool tab = unclosed ? probe.FirstLineHasTab() : probe.SawTab();
            const bool semicolon = unclosed ? probe.FirstLineHasSemicolon() : probe.SawSemicolon();
            // A tab wins over a semicolon, so a line with both is split at its tabs and the
            // semicolons remain in the cells.
            form_ = tab || semicolon ? Form::Rows : Form::Column;
            separator = tab ? RowScanner::Separator::Tab : semicolon ? RowScanner::Separator::Semicolon : RowScanner::Separator::None;
        } else if (probe.ReadFailed()) {
            opened = Fail(Failure::Unreadable, file_.Failure());
        }
    }
    // Can be tested only now that the form is known; rows carry their own limits and do not need
    // the options.
    if (opened && form_ == Form::Column && (!column_.LowerLimit || !column_.UpperLimit))
        opened = Fail(Failure::Usage, "a column of sizes needs --dmin and --dmax");
    // The probe has consumed the first data line, which the real scanner must see again.
    if (opened && !file_.Rewind()) opened = Fail(Failure::Unreadable, file_.Failure());
    if (!opened) {
        file_.Close();
        error = error_;
        return false;
    }
    scanner_.emplace(file_, separator, rowLimit_);
    return true;
}

bool BatchReader::Next(std::variant<BatchInput, Refusal>& item) {
    if (!scanner_) return false;
    switch (form_) {
        case Form::Rows:
            return NextRow(item);
        case Form::Column:
            return NextColumn(item);
        case Form::Empty:
            return false;
    }
    return false;
}

void BatchReader::Put(std::string_view bytes, std::string& out) {
    if (file_.encoding() == Encoding::Windows1251) {
        out.clear();
        AppendWindows1251AsUtf8(bytes, out);
    } else {
        out.assign(bytes);
    }
}

bool BatchReader::IsHeading(std::string_view bytes) {
    // A heading is words ("Dmin", "D, мм"): a mistyped number such as "20,0a"
    // or an empty cell is a data row to refuse with its reason, not to skip.
    if (bytes.empty() || std::any_of(bytes.begin(), bytes.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    // A text without digits may still be one the number parser accepts; it is then data.
    return !IsNumber(bytes);
}

// A decimal comma is turned into a point before parsing, so "20,5" is tested as "20.5". Position 0
// means that the parser found no fault. The two member buffers are scratch space, overwritten by
// the next call.
bool BatchReader::IsNumber(std::string_view bytes) {
    Put(bytes, converted_);
    DecodeUtf8(converted_, characters_);
    std::replace(characters_.begin(), characters_.end(), U',', U'.');
    return ParseNumber(characters_).Position == 0;
}

// Switching the item to a Refusal destroys the batch it held, so a reference from BatchOf must not
// be used after this call.
void BatchReader::Refuse(std::variant<BatchInput, Refusal>& item, long line, int cell, std::string message) {
    if (!std::holds_alternative<Refusal>(item)) item.emplace<Refusal>();
    Refusal& refusal = std::get<Refusal>(item);
    refusal.File = path_;
    refusal.Line = line;
    refusal.Cell = cell;
    refusal.Message = std::move(message);
}

std::string BatchReader::ProblemMessage(RowScanner::Problem problem, const char* unit) const {
    switch (problem) {
        case RowScanner::Problem::TooLong:
            return std::string("the ") + unit + " is longer than " + DecimalText(scanner_->RowLimit()) + " bytes";
        case RowScanner::Problem::QuoteNotClosed:
            return "the quoted cell is not closed by the end of the file";
        case RowScanner::Problem::QuoteTooLong:
            return std::string("the quoted cell is not closed within ") + DecimalText(scanner_->RowLimit()) + " bytes";
        case RowScanner::Problem::TextAfterQuote:
            return "text after a closing quote: cells cannot be told apart";
        case RowScanner::Problem::None:
            break;
    }
    return {};
}

bool BatchReader::NextRow(std::variant<BatchInput, Refusal>& item) {
    RowScanner& row = *scanner_;
    for (;;) {
        if (!row.Next()) {
            if (row.ReadFailed()) Fail(Failure::Unreadable, file_.Failure());
            return false;
        }
        const bool mayBeHeader = headerPossible_;
        headerPossible_ = false;
        // Cell 2 is tested because an identification in cell 1 is often words in data rows too.
        // The flag was cleared before the test, so at most one row is skipped.
        if (mayBeHeader && row.problem() == RowScanner::Problem::None && IsHeading(row.Cell(2))) continue;
        break;
    }
    // Counted before the checks, so refused rows keep their number; a skipped heading has none.
    ++rows_;
    const long line = row.Line();
    if (row.problem() != RowScanner::Problem::None) {
        Refuse(item, line, row.ProblemCell(), ProblemMessage(row.problem(), "row"));
        return true;
    }
    if (row.Cell(1).empty()) {
        Refuse(item, line, 1, "the identification is empty");
        return true;
    }
    // Three cells precede the sizes. A row of two cells counts as 0 sizes, not -1.
    const int count = std::max(row.Cells() - 3, 0);
    if (count < FewestSizes || count > MostSizes) {
        // Point at where the next size would go, or at the first one too many.
        const int cell = count < FewestSizes ? std::max(row.Cells(), 3) + 1 : 3 + MostSizes + 1;
        // With 17 cells there are 14 sizes and the message points at cell 18; with 30 cells there
        // are 27, and it points at cell 29, the 26th size.
        Refuse(item, line, cell, CountMessage(static_cast<std::size_t>(count)));
        return true;
    }

    BatchInput& batch = BatchOf(item);
    batch.File = path_;
    batch.Line = line;
    batch.RowNumber = rows_;
    Put(row.Cell(1), batch.Identification);
    Put(row.Cell(2), batch.LowerLimit);
    Put(row.Cell(3), batch.UpperLimit);
    batch.IdentificationAt = {line, 1};
    batch.LowerLimitAt = {line, 2};
    batch.UpperLimitAt = {line, 3};
    const auto n = static_cast<std::size_t>(count);
    batch.Sizes.resize(n);
    batch.SizesAt.resize(n);
    for (int k = 0; k < count; ++k) {
        Put(row.Cell(4 + k), batch.Sizes[static_cast<std::size_t>(k)]);
        batch.SizesAt[static_cast<std::size_t>(k)] = {line, 4 + k};
    }
    return true;
}

bool BatchReader::NextColumn(std::variant<BatchInput, Refusal>& item) {
    // A column file is one batch, so the second call reports the end.
    if (columnDone_) return false;
    columnDone_ = true;
    RowScanner& lines = *scanner_;
    BatchInput& batch = BatchOf(item);
    // Room for the largest batch is made first, so lines can be stored as they come; the vectors
    // are cut to the real count at the end.
    batch.Sizes.resize(MostSizes);
    batch.SizesAt.resize(MostSizes);
    std::size_t count = 0;
    long firstLine = 0, lastLine = 0, firstTooMany = 0;
    while (lines.Next()) {
        if (lines.problem() != RowScanner::Problem::None) {
            Refuse(item, lines.Line(), 1, ProblemMessage(lines.problem(), "line"));
            return true;
        }
        const std::string_view text = lines.Cell(1);
        const bool mayBeHeader = headerPossible_;
        headerPossible_ = false;
        if (mayBeHeader && IsHeading(text)) continue;
        ++count;
        if (count == 1) firstLine = lines.Line();
        lastLine = lines.Line();
        // Sizes beyond the limit are counted but not stored, so the refusal can give the true
        // total.
        if (count <= MostSizes) {
            Put(text, batch.Sizes[count - 1]);
            batch.SizesAt[count - 1] = {lines.Line(), 1};
        } else if (count == MostSizes + 1) {
            firstTooMany = lines.Line();
        }
    }
    // Next also returns false when reading fails. Without this test a file cut short by an error
    // could pass as a complete column.
    if (lines.ReadFailed()) return Fail(Failure::Unreadable, file_.Failure());

    const long line = count > 0 ? firstLine : lines.CurrentLine();
    batch.Identification = column_.Identification ? *column_.Identification : FileName(path_);
    if (batch.Identification.empty()) {
        Refuse(item, line, 0, "--id is empty");
        return true;
    }
    if (count < FewestSizes || count > MostSizes) {
        const long at = count > MostSizes ? firstTooMany : count > 0 ? lastLine + 1 : line;
        Refuse(item, at, 1, CountMessage(count));
        return true;
    }
    batch.File = path_;
    batch.Line = line;
    batch.RowNumber = 1;
    // Both options hold a value here, because Open refuses a column without them.
    batch.LowerLimit = *column_.LowerLimit;
    batch.UpperLimit = *column_.UpperLimit;
    // Cell 0 records that these values are not in the file, which FirstBadNumber and GateRefusal
    // use to name the option.
    batch.IdentificationAt = batch.LowerLimitAt = batch.UpperLimitAt = {line, 0};
    batch.Sizes.resize(count);
    batch.SizesAt.resize(count);
    return true;
}

}  // namespace brv::report
