#include "BatchReader.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "files/StageLine.h"
#include "input/NumberRule.h"

namespace brv::files {
namespace {

BatchInput& BatchOf(Item& item) {
    if (!std::holds_alternative<BatchInput>(item)) item.emplace<BatchInput>();
    return std::get<BatchInput>(item);
}

// The identification of a column without --id: the file's name.
std::string FileName(const std::string& path) {
    if (path == "-") return "stdin";
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Which separators a probed row holds. A quote that never closes hides
// everything after it; its first line then decides. So it does after a
// quoted cell past the limit that closed without a separator after it.
void SeparatorsOf(const RowScanner& row, bool& tab, bool& semicolon) {
    const bool closedLate = row.problem() == RowScanner::Problem::QuoteTooLong && (row.SawTab() || row.SawSemicolon());
    const bool firstLine =
        row.problem() == RowScanner::Problem::QuoteNotClosed || (row.problem() == RowScanner::Problem::QuoteTooLong && !closedLate);
    tab = firstLine ? row.FirstLineHasTab() : row.SawTab();
    semicolon = firstLine ? row.FirstLineHasSemicolon() : row.SawSemicolon();
}

}  // namespace

BatchReader::BatchReader(std::size_t rowLimit) : rowLimit_(rowLimit) {}

bool BatchReader::Fail(Code code, std::int64_t value) {
    failure_ = code == Code::ColumnNeedsLimits ? Failure::Usage : code == Code::NotBatches ? Failure::NotBatches : Failure::Unreadable;
    error_ = {};
    error_.Kind = code;
    error_.File = path_;
    error_.Value = value;
    return false;
}

bool BatchReader::Open(const std::string& path, const ColumnOptions& column, Accept accept) {
    scanner_.reset();
    again_.reset();
    handCurrent_ = false;
    heldLine_ = 0;
    heldText_.clear();
    path_ = path;
    column_ = column;
    form_ = Form::Empty;
    failure_ = Failure::None;
    error_ = {};
    headerPossible_ = true;
    columnDone_ = false;
    skipLine_ = 0;
    rows_ = 0;
    stage_.clear();
    holding_ = false;
    decoder_.Reset();

    if (const int error = file_.Open(path, accept == Accept::RegularFile); error != 0) {
        if (error == InputFile::NotRegular) return Fail(Code::NotRegularFile, file_.Type());
        return Fail(Code::Unreadable, error);
    }
    RowScanner::Separator separator = RowScanner::Separator::None;
    const bool probed = Probe(separator);
    if (probed && form_ == Form::Column && (!column_.LowerLimit || !column_.UpperLimit)) Fail(Code::ColumnNeedsLimits);
    if (!probed || failure_ != Failure::None) {
        scanner_.reset();
        heldLine_ = 0;
        file_.Close();
        return false;
    }
    if (scanner_->Retained()) {
        // Reading starts again at the last row looked at, from the copy kept of it.
        const long line = scanner_->RetainedLine();
        std::string copy = scanner_->TakeRetained();
        scanner_.reset();
        again_.emplace(std::move(copy), decoder_);
        scanner_.emplace(*again_, separator, rowLimit_, line);
        WatchStages();
    } else {
        // That row was too long to keep a copy of. It is refused whatever its
        // cells are, so it is taken as the look found it, and reading goes on
        // after it with the separator it showed.
        scanner_->SetSeparator(separator);
        handCurrent_ = true;
    }
    return true;
}

void BatchReader::WatchStages() {
    scanner_->WatchComments([this](std::string_view line) {
        if (std::optional<std::string> label = StageLabel(line)) stage_ = std::move(*label);
    });
}

bool BatchReader::Probe(RowScanner::Separator& separator) {
    // The first rows are read with either separator, whole however long they
    // are; a copy of the last one looked at is kept, to read it again once the
    // separator is known.
    RowScanner& probe = scanner_.emplace(decoder_, RowScanner::Separator::Either, rowLimit_);
    WatchStages();  // the comment lines it reads past are not read again
    probe.Retain(2 * probe.RowLimit() + 8);  // a row within the limit, line breaks in quotes as CR LF
    if (!probe.Next()) {
        if (decoder_.ReadFailed()) return Fail(Code::Unreadable, file_.Error());
        form_ = Form::Empty;
        return true;
    }
    bool tab = false, semicolon = false;
    SeparatorsOf(probe, tab, semicolon);
    const bool plain = probe.problem() == RowScanner::Problem::None;
    if (plain && probe.Cells() == 1 && probe.Cell(1) == "sep=" && tab != semicolon) {
        skipLine_ = probe.Line();  // a spreadsheet's note of its separator
    } else if (!tab && !semicolon && plain) {
        // A line without a separator: a title when rows follow, else the start
        // of a column, kept here since reading starts again after it.
        const long first = probe.Line();
        std::string text(probe.Cell(1));
        bool nextTab = false, nextSemicolon = false;
        const bool more = probe.Next();
        if (more) SeparatorsOf(probe, nextTab, nextSemicolon);
        if (nextTab || nextSemicolon) {
            skipLine_ = first;
            tab = nextTab;
            semicolon = nextSemicolon;
        } else if (!column_.LowerLimit || !column_.UpperLimit) {
            // Nothing to read but words: say so rather than ask for the limits of a column.
            const bool words = IsHeading(text) && (!more || (probe.problem() == RowScanner::Problem::None && IsHeading(probe.Cell(1))));
            if (words) {
                Fail(Code::NotBatches);
                error_.Line = more ? probe.Line() : first;
                error_.Text = more ? std::string(probe.Cell(1)) : std::move(text);
                return false;
            }
        }
        if (!nextTab && !nextSemicolon) {
            heldLine_ = first;
            heldText_ = std::move(text);
        }
    }
    if (decoder_.ReadFailed()) return Fail(Code::Unreadable, file_.Error());
    form_ = tab || semicolon ? Form::Rows : Form::Column;
    separator = tab ? RowScanner::Separator::Tab : semicolon ? RowScanner::Separator::Semicolon : RowScanner::Separator::None;
    return true;
}

bool BatchReader::TakeWarning(Item& item, long beforeLine) {
    std::deque<TextWarning>& warnings = decoder_.Warnings();
    if (warnings.empty() || warnings.front().Line >= beforeLine) return false;
    Warning& warning = item.emplace<Warning>();
    warning.Kind = warnings.front().Kind;
    warning.File = path_;
    warning.Line = warnings.front().Line;
    warning.Value = warnings.front().Value;
    warnings.pop_front();
    return true;
}

bool BatchReader::Next(Item& item) {
    if (!scanner_) return false;
    if (holding_) {
        if (TakeWarning(item, heldUntil_)) return true;
        item = std::move(held_);
        holding_ = false;
        return true;
    }
    bool got = false;
    switch (form_) {
        case Form::Rows:
            got = NextRow(item);
            break;
        case Form::Column:
            got = NextColumn(item);
            break;
        case Form::Empty:
            break;
    }
    if (!got) return TakeWarning(item, LONG_MAX);  // those after the last batch
    // Warnings about the item's lines, or lines before it, go first.
    const long until = scanner_->Finished() ? LONG_MAX : scanner_->CurrentLine();
    const std::deque<TextWarning>& warnings = decoder_.Warnings();
    if (warnings.empty() || warnings.front().Line >= until) return true;
    std::swap(held_, item);
    holding_ = true;
    heldUntil_ = until;
    return TakeWarning(item, until);
}

bool BatchReader::IsHeading(std::string_view bytes) {
    // A heading is words ("Dmin", "D, мм"): a mistyped number such as "20,0a"
    // or an empty cell is a data row to refuse with its reason, not to skip.
    if (bytes.empty() || std::any_of(bytes.begin(), bytes.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    return !IsNumber(bytes);
}

bool BatchReader::IsNumber(std::string_view bytes) {
    DecodeUtf8(bytes, characters_);
    std::replace(characters_.begin(), characters_.end(), U',', U'.');
    return ParseNumber(characters_).Position == 0;
}

Refusal& BatchReader::Refuse(Item& item, Code code, long line, int cell, std::int64_t value) {
    Refusal& refusal = item.emplace<Refusal>();
    refusal.Kind = code;
    refusal.File = path_;
    refusal.Line = line;
    refusal.Cell = cell;
    refusal.Value = value;
    return refusal;
}

void BatchReader::RefuseProblem(Item& item, const RowScanner& row, bool column) {
    const int cell = column ? 1 : row.ProblemCell();
    const auto limit = static_cast<std::int64_t>(row.RowLimit());
    switch (row.problem()) {
        case RowScanner::Problem::TooLong:
            Refuse(item, column ? Code::LineTooLong : Code::RowTooLong, row.Line(), cell, limit);
            return;
        case RowScanner::Problem::QuoteNotClosed:
            Refuse(item, Code::QuoteNotClosed, row.QuoteLine(), cell, row.LinesAfterQuote());
            return;
        case RowScanner::Problem::QuoteTooLong:
            Refuse(item, Code::QuotedCellTooLong, row.Line(), cell, limit);
            return;
        case RowScanner::Problem::TextAfterQuote:
            Refuse(item, Code::TextAfterQuote, row.Line(), cell);
            return;
        case RowScanner::Problem::None:
            return;
    }
}

bool BatchReader::NextScanned() {
    if (handCurrent_) {
        handCurrent_ = false;
        return true;
    }
    return scanner_->Next();
}

bool BatchReader::NextRow(Item& item) {
    RowScanner& row = *scanner_;
    for (;;) {
        if (!NextScanned()) {
            if (decoder_.ReadFailed()) Fail(Code::Unreadable, file_.Error());
            return false;
        }
        if (row.Line() == skipLine_) continue;
        const bool mayBeHeader = headerPossible_;
        headerPossible_ = false;
        if (mayBeHeader && row.problem() == RowScanner::Problem::None && IsHeading(row.Cell(2))) continue;
        break;
    }
    ++rows_;
    const long line = row.Line();
    if (row.problem() != RowScanner::Problem::None) {
        RefuseProblem(item, row, false);
        return true;
    }
    if (row.Cell(1).empty()) {
        Refuse(item, Code::IdentificationEmpty, line, 1);
        return true;
    }
    const int count = std::max(row.Cells() - 3, 0);
    if (count < FewestSizes || count > MostSizes) {
        // Point at where the next size would go, or at the first one too many.
        const int cell = count < FewestSizes ? std::max(row.Cells(), 3) + 1 : 3 + MostSizes + 1;
        Refuse(item, Code::SizeCount, line, cell, count);
        return true;
    }

    BatchInput& batch = BatchOf(item);
    batch.File = path_;
    batch.Line = line;
    batch.RowNumber = rows_;
    batch.Stage = stage_;
    batch.Identification.assign(row.Cell(1));
    batch.LowerLimit.assign(row.Cell(2));
    batch.UpperLimit.assign(row.Cell(3));
    batch.IdentificationAt = {line, 1};
    batch.LowerLimitAt = {line, 2};
    batch.UpperLimitAt = {line, 3};
    const auto n = static_cast<std::size_t>(count);
    batch.Sizes.resize(n);
    batch.SizesAt.resize(n);
    for (int k = 0; k < count; ++k) {
        batch.Sizes[static_cast<std::size_t>(k)].assign(row.Cell(4 + k));
        batch.SizesAt[static_cast<std::size_t>(k)] = {line, 4 + k};
    }
    return true;
}

bool BatchReader::NextColumn(Item& item) {
    if (columnDone_) return false;
    columnDone_ = true;
    RowScanner& lines = *scanner_;
    BatchInput& batch = BatchOf(item);
    batch.Sizes.resize(MostSizes);
    batch.SizesAt.resize(MostSizes);
    std::size_t count = 0;
    long firstLine = 0, lastLine = 0, firstTooMany = 0;
    const auto add = [&](std::string_view text, long line) {
        const bool mayBeHeader = headerPossible_;
        headerPossible_ = false;
        if (mayBeHeader && IsHeading(text)) return;
        ++count;
        if (count == 1) firstLine = line;
        lastLine = line;
        if (count <= MostSizes) {
            batch.Sizes[count - 1].assign(text);
            batch.SizesAt[count - 1] = {line, 1};
        } else if (count == MostSizes + 1) {
            firstTooMany = line;
        }
    };
    if (heldLine_ > 0) add(heldText_, heldLine_);
    while (NextScanned()) {
        if (lines.problem() != RowScanner::Problem::None) {
            RefuseProblem(item, lines, true);
            return true;
        }
        add(lines.Cell(1), lines.Line());
    }
    if (decoder_.ReadFailed()) return Fail(Code::Unreadable, file_.Error());

    const long line = count > 0 ? firstLine : lines.CurrentLine();
    batch.Identification = column_.Identification ? *column_.Identification : FileName(path_);
    if (batch.Identification.empty()) {
        Refuse(item, Code::IdentificationEmpty, line, 0);
        return true;
    }
    if (count < FewestSizes || count > MostSizes) {
        const long at = count > MostSizes ? firstTooMany : count > 0 ? lastLine + 1 : line;
        Refuse(item, Code::SizeCount, at, 1, static_cast<std::int64_t>(count));
        return true;
    }
    batch.File = path_;
    batch.Line = line;
    batch.RowNumber = 1;
    batch.Stage = stage_;
    batch.LowerLimit = *column_.LowerLimit;
    batch.UpperLimit = *column_.UpperLimit;
    batch.IdentificationAt = batch.LowerLimitAt = batch.UpperLimitAt = {line, 0};
    batch.Sizes.resize(count);
    batch.SizesAt.resize(count);
    return true;
}

}  // namespace brv::files
