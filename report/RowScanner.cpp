/*
 * Splits a byte stream into rows of cells parted by semicolons, tabs or either, and undoes the
 * quoting of cells. Next() goes on to the next row worth returning and has ReadRow() read it:
 * ReadPlainRow() handles a whole unquoted line lying in the buffer, and a state machine takes the
 * rest byte by byte, including rows that cross a refill. Both paths fill the same fields, text_
 * with bytes, spans_ with offsets counted from cell 1, and the line and separator notes, so a
 * change to one must be matched in the other.
 */
#include "RowScanner.h"

#include <algorithm>
#include <cstring>

namespace brv::report {
namespace {

constexpr std::size_t BufferSize = 1 << 16;
// Cell offsets are kept in 32 bits.
constexpr std::size_t LargestRowLimit = std::size_t{1} << 30;

// A semicolon counts as blank whatever the separator is, so with Tab alone a line of `;;` still
// passes for an empty row.
bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == ';'; }

}  // namespace

// A limit of 0 becomes 1 and one above 2^30 becomes 2^30, which keeps the offsets in spans_ within
// their 32 bits.
RowScanner::RowScanner(InputFile& file, Separator separator, std::size_t rowLimit)
    : file_(file), rowLimit_(std::clamp<std::size_t>(rowLimit, 1, LargestRowLimit)), buffer_(BufferSize) {
    if (separator == Separator::Semicolon || separator == Separator::Either) separates_[';'] = true;
    if (separator == Separator::Tab || separator == Separator::Either) separates_['\t'] = true;
    noteQuotedSeparators_ = separator == Separator::Either;
    for (int c = 0; c < 256; ++c) {
        const auto i = static_cast<std::size_t>(c);
        // The run has to stop at CR too, because only ReadRow() can tell a CR before LF from one
        // that is cell text.
        endsUnquotedRun_[i] = separates_[i] || c == '\n' || c == '\r';
        // Separators inside quotes are plain text and stop the run only when either kind is
        // accepted, since then NoteSeparator() must see them.
        endsQuotedRun_[i] = c == '"' || c == '\n' || c == '\r' || (noteQuotedSeparators_ && separates_[i]);
    }
}

// Called only once pos_ has reached end_, as the new bytes overwrite the old from the start. The
// end and a failed read both return false for good; readFailed_ tells them apart.
bool RowScanner::Refill() {
    if (atEnd_) return false;
    const long got = file_.Read(buffer_.data(), buffer_.size());
    if (got <= 0) {
        atEnd_ = true;
        readFailed_ = got < 0;
        return false;
    }
    pos_ = 0;
    end_ = static_cast<std::size_t>(got);
    return true;
}

int RowScanner::Take() {
    if (pos_ == end_ && !Refill()) return -1;
    return static_cast<unsigned char>(buffer_[pos_++]);
}

int RowScanner::Peek() {
    if (pos_ == end_ && !Refill()) return -1;
    return static_cast<unsigned char>(buffer_[pos_]);
}

void RowScanner::SkipRestOfLine() {
    for (;;) {
        if (pos_ == end_ && !Refill()) return;
        const void* feed = std::memchr(buffer_.data() + pos_, '\n', end_ - pos_);
        if (feed == nullptr) {
            pos_ = end_;
            continue;
        }
        pos_ = static_cast<std::size_t>(static_cast<const char*>(feed) - buffer_.data()) + 1;
        ++currentLine_;
        return;
    }
}

bool RowScanner::Next() {
    for (;;) {
        const int first = Peek();
        if (first < 0) return false;
        if (first == '#') {
            SkipRestOfLine();
            continue;
        }
        ReadRow();
        if (readFailed_) return false;
        // A row with a problem is returned even when blank; without one, `;;` and a lone `""` are
        // passed over, the latter because no byte ever fills its cell.
        if (problem_ != Problem::None || (lastFilled_ > 0 && !blankOnly_)) return true;
    }
}

void RowScanner::Append(char c) {
    // Cells past KeptCells lose their text but still count, so lastFilled_ can point beyond the
    // kept ones.
    if (cell_ <= KeptCells) text_ += c;
    cellFilled_ = true;
}

void RowScanner::EndCell() {
    if (cellFilled_) lastFilled_ = cell_;
    if (cell_ <= KeptCells) spans_[static_cast<std::size_t>(cell_)].End = static_cast<std::uint32_t>(text_.size());
}

void RowScanner::StartCell() {
    ++cell_;
    cellFilled_ = false;
    const auto at = static_cast<std::uint32_t>(text_.size());
    if (cell_ <= KeptCells) spans_[static_cast<std::size_t>(cell_)] = {at, at};
}

void RowScanner::Flag(Problem problem) {
    if (problem_ != Problem::None) return;
    problem_ = problem;
    problemCell_ = cell_;
}

void RowScanner::NoteSeparator(unsigned char byte, bool outsideQuotes) {
    const bool tab = byte == '\t';
    if (outsideQuotes) (tab ? sawTab_ : sawSemicolon_) = true;
    // line_ is where the row began, so this stops noting once a quoted line break has moved
    // currentLine_ on.
    if (currentLine_ == line_) (tab ? firstLineTab_ : firstLineSemicolon_) = true;
}

void RowScanner::TakeRun(const std::array<bool, 256>& ends) {
    // Bytes that need no decision go in one piece, within the row limit.
    const std::size_t room = rowLimit_ - rowBytes_;
    const char* from = buffer_.data() + pos_;
    // ReadRow() counts a byte only below the limit, so room cannot wrap. With a limit of 100 and
    // 98 bytes counted, the run takes 2 at most.
    const char* last = buffer_.data() + std::min(end_, pos_ + room);
    const char* p = from;
    while (p < last && !ends[static_cast<unsigned char>(*p)]) ++p;
    const auto run = static_cast<std::size_t>(p - from);
    if (run == 0) return;
    if (blankOnly_) blankOnly_ = std::all_of(from, p, [](char c) { return IsBlank(static_cast<unsigned char>(c)); });
    if (cell_ <= KeptCells) text_.append(from, run);
    cellFilled_ = true;
    rowBytes_ += run;
    pos_ += run;
}

// The common row: a whole line in the buffer, without quotes, within the
// limit. Its bytes are kept as they are and the cells found in them.
bool RowScanner::ReadPlainRow() {
    const char* from = buffer_.data() + pos_;
    const std::size_t available = end_ - pos_;
    const void* feed = std::memchr(from, '\n', available);
    // No field has changed up to the last return of false, so ReadRow() can start over from the
    // same byte.
    if (feed == nullptr) return false;
    std::size_t length = static_cast<std::size_t>(static_cast<const char*>(feed) - from);
    const std::size_t taken = length + 1;
    // Only one CR belongs to the line end: `a\r\r\n` keeps the first as text, just as ReadRow()
    // does.
    if (length > 0 && from[length - 1] == '\r') --length;
    if (length > rowLimit_ || std::memchr(from, '"', length) != nullptr) return false;

    text_.assign(from, length);
    const char* p = text_.data();
    const char* const end = p + length;
    blankOnly_ = std::all_of(p, end, [](char c) { return IsBlank(static_cast<unsigned char>(c)); });
    const char* cellStart = p;
    for (;; ++p) {
        if (p == end || separates_[static_cast<unsigned char>(*p)]) {
            // An empty cell leaves lastFilled_ alone: `a;b;;` ends with cell_ 4 and lastFilled_ 2.
            if (p != cellStart) lastFilled_ = cell_;
            if (cell_ <= KeptCells)
                spans_[static_cast<std::size_t>(cell_)] = {static_cast<std::uint32_t>(cellStart - text_.data()),
                                                           static_cast<std::uint32_t>(p - text_.data())};
            if (p == end) break;
            NoteSeparator(static_cast<unsigned char>(*p), true);
            ++cell_;
            cellStart = p + 1;
        }
    }
    pos_ += taken;
    ++currentLine_;
    return true;
}

void RowScanner::ReadRow() {
    line_ = currentLine_;
    text_.clear();
    cell_ = 1;
    spans_[1] = {};
    lastFilled_ = 0;
    cellFilled_ = false;
    blankOnly_ = true;
    rowBytes_ = 0;
    problem_ = Problem::None;
    problemCell_ = 0;
    sawTab_ = sawSemicolon_ = false;
    firstLineTab_ = firstLineSemicolon_ = false;
    if (ReadPlainRow()) return;

    // For `"a""b";c` the states give text_ `a"bc` with spans {0,3} and {3,4}: the doubled quote
    // adds one byte and the separator none, unlike in a plain row.
    State state = State::CellStart;
    for (;;) {
        int c = Take();
        if (c < 0) {
            if (state == State::Quoted) Flag(Problem::QuoteNotClosed);
            EndCell();
            return;
        }
        bool lineEnd = c == '\n';
        if (c == '\r' && Peek() == '\n') {
            Take();
            lineEnd = true;
        }
        if (lineEnd) {
            ++currentLine_;
            if (state != State::Quoted) {
                EndCell();
                return;
            }
            c = '\n';  // a line break inside quotes belongs to the cell, as LF
        }
        // Checked after the line end, so a row of exactly rowLimit_ bytes passes. A line break
        // inside quotes counts as one byte, whether LF or CRLF.
        if (rowBytes_ >= rowLimit_) {
            Flag(state == State::Quoted ? Problem::QuoteTooLong : Problem::TooLong);
            // When c was a line break inside quotes, its line is already done and skipping would
            // swallow the next one.
            if (!lineEnd) SkipRestOfLine();
            EndCell();
            return;
        }
        ++rowBytes_;
        const auto byte = static_cast<unsigned char>(c);
        switch (state) {
            case State::CellStart:
                if (byte == '"') {
                    state = State::Quoted;
                    blankOnly_ = false;
                    break;
                }
                state = State::Unquoted;
                [[fallthrough]];
            case State::Unquoted:
                if (separates_[byte]) {
                    NoteSeparator(byte, true);
                    EndCell();
                    StartCell();
                    state = State::CellStart;
                    break;
                }
                if (!IsBlank(byte)) blankOnly_ = false;
                Append(static_cast<char>(byte));
                TakeRun(endsUnquotedRun_);
                break;
            case State::Quoted:
                if (byte == '"') {
                    state = State::QuoteInQuoted;
                    break;
                }
                if (noteQuotedSeparators_ && separates_[byte]) NoteSeparator(byte, false);
                Append(static_cast<char>(byte));
                TakeRun(endsQuotedRun_);
                break;
            case State::QuoteInQuoted:
                if (byte == '"') {
                    Append('"');
                    state = State::Quoted;
                } else if (separates_[byte]) {
                    NoteSeparator(byte, true);
                    EndCell();
                    StartCell();
                    state = State::CellStart;
                } else {
                    // Reading goes on as unquoted, so `"a"b` gives the text `ab` with the flag,
                    // and the next row still starts on its own line.
                    Flag(Problem::TextAfterQuote);
                    Append(static_cast<char>(byte));
                    state = State::Unquoted;
                }
                break;
        }
    }
}

}  // namespace brv::report
