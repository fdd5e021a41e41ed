/*
 * Cuts the text of a TextSource, which comes in pieces, into rows of cells. Next passes over
 * comment lines and blank rows and gives each other row to ReadRow, which first tries ReadPlainRow
 * on a line lying whole in the piece and else follows the row byte by byte through quotes and
 * piece ends, with TakeRun and SkipRun moving over stretches that need no decision. All work on
 * the current piece, data_ from pos_ to end_, which Refill replaces, so a pointer into it must not
 * be used after a Take or Peek. Cells are spans of text_ and last until the next row is read.
 */
#include "RowScanner.h"

#include <algorithm>
#include <cstring>

namespace brv::files {
namespace {

// Cell offsets are kept in 32 bits.
constexpr std::size_t LargestRowLimit = std::size_t{1} << 30;

// Both separators count as blank whichever is in force, so a line of ";;" is passed over even when
// nothing separates cells.
bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == ';'; }

// The first quote or line end in [from, last), or last. A block at a time,
// so that the search for one byte never runs far past another.
const char* QuoteOrLineEnd(const char* from, const char* last) {
    constexpr std::ptrdiff_t Block = 4096;
    while (from < last) {
        const char* const blockEnd = last - from > Block ? from + Block : last;
        const char* found = blockEnd;
        // Each hit shortens the search for the next byte, so the earliest of the three remains:
        // with a quote at 50 and an LF at 20, the CR is looked for in the first 20 bytes alone.
        for (const char byte : {'"', '\n', '\r'})
            if (const void* at = std::memchr(from, byte, static_cast<std::size_t>(found - from))) found = static_cast<const char*>(at);
        if (found != blockEnd) return found;
        from = blockEnd;
    }
    return last;
}

}  // namespace

// The limit is held between 1 and LargestRowLimit so that offsets into text_ fit their 32 bits. A
// firstLine above 1 lets a scanner started in mid-file go on with the file's line numbers.
RowScanner::RowScanner(TextSource& text, Separator separator, std::size_t rowLimit, long firstLine)
    : source_(text), rowLimit_(std::clamp<std::size_t>(rowLimit, 1, LargestRowLimit)), currentLine_(firstLine), line_(firstLine) {
    SetSeparator(separator);
}

// Takes effect from the next row read; the cells already found stay as they are. Under Either,
// separators also end quoted runs, since those inside quotes must then be noted too.
void RowScanner::SetSeparator(Separator separator) {
    separates_ = {};
    if (separator == Separator::Semicolon || separator == Separator::Either) separates_[';'] = true;
    if (separator == Separator::Tab || separator == Separator::Either) separates_['\t'] = true;
    noteQuotedSeparators_ = separator == Separator::Either;
    for (int c = 0; c < 256; ++c) {
        const auto i = static_cast<std::size_t>(c);
        endsUnquotedRun_[i] = separates_[i] || c == '\n' || c == '\r';
        endsQuotedRun_[i] = c == '"' || c == '\n' || c == '\r' || (noteQuotedSeparators_ && separates_[i]);
    }
}

void RowScanner::Retain(std::size_t bound) {
    retain_ = true;
    retainBound_ = bound;
}

// Has to run before data_ is replaced, as the row's bytes in the old piece are out of reach
// afterwards. Moving retainFrom_ to the end keeps a second call from adding them twice.
void RowScanner::KeepPiece() {
    if (end_ > retainFrom_) retained_.append(data_ + retainFrom_, end_ - retainFrom_);
    retainFrom_ = end_;
    if (retained_.size() > retainBound_) {
        // Too long to read again: the row is refused whatever separates it.
        retaining_ = false;
        // Swapping with an empty string gives the memory back, which clear() would normally keep.
        std::string().swap(retained_);
    }
}

// The copy runs from the start of the last row to the end of the current piece, so a reader that
// takes it first and then the source misses nothing. This scanner is at its end afterwards.
std::string RowScanner::TakeRetained() {
    if (retaining_ && end_ > retainFrom_) retained_.append(data_ + retainFrom_, end_ - retainFrom_);  // what was read ahead too
    retain_ = retaining_ = false;
    pos_ = end_;
    atEnd_ = true;
    return std::move(retained_);
}

bool RowScanner::Refill() {
    if (atEnd_) return false;
    if (retaining_) KeepPiece();
    const std::string_view piece = source_.Next();
    if (piece.empty()) {
        // The end is remembered, so the source is not asked again after its first empty piece.
        atEnd_ = true;
        return false;
    }
    data_ = piece.data();
    pos_ = 0;
    end_ = piece.size();
    retainFrom_ = 0;
    feedAt_ = std::string_view::npos;  // not looked for yet
    return true;
}

// Bytes are returned as 0 to 255, so that a byte 0xFF is not mistaken for the -1 of the end.
int RowScanner::Take() {
    if (pos_ == end_ && !Refill()) return -1;
    return static_cast<unsigned char>(data_[pos_++]);
}

int RowScanner::Peek() {
    if (pos_ == end_ && !Refill()) return -1;
    return static_cast<unsigned char>(data_[pos_]);
}

void RowScanner::SkipRestOfLine(std::string* keep) {
    for (;;) {
        if (pos_ == end_ && !Refill()) return;
        const char* from = data_ + pos_;
        const std::size_t size = end_ - pos_;
        const char* feed = static_cast<const char*>(std::memchr(from, '\n', size));
        const char* cr = static_cast<const char*>(std::memchr(from, '\r', feed ? static_cast<std::size_t>(feed - from) : size));
        const char* lineEnd = cr ? cr : feed;
        if (keep) {
            const auto piece = static_cast<std::size_t>((lineEnd ? lineEnd : data_ + end_) - from);
            // What is kept stops at the row limit: with a limit of 10 and 8 bytes kept, a piece of
            // 5 adds 2. The inner min keeps the subtraction from wrapping.
            keep->append(from, std::min(piece, rowLimit_ - std::min(rowLimit_, keep->size())));
        }
        if (lineEnd == nullptr) {
            pos_ = end_;
            continue;
        }
        pos_ = static_cast<std::size_t>(lineEnd - data_) + 1;
        ++currentLine_;
        // The byte at lineEnd is tested before Peek, which may fetch the next piece when the CR
        // was the last byte of this one. CR LF counts as one line.
        if (*lineEnd == '\r' && Peek() == '\n') ++pos_;
        return;
    }
}

bool RowScanner::Next() {
    for (;;) {
        // Looked at before the marks below are set: Peek may bring a new piece, and retainFrom_
        // must be an offset in that one.
        const int first = Peek();
        if (retain_) {
            // Lines before the row are not needed again.
            retained_.clear();
            retainFrom_ = pos_;
            retainLine_ = currentLine_;
            retaining_ = true;
        }
        if (first < 0) return false;
        if (first == '#') {
            if (!watchComments_) {
                SkipRestOfLine();
                continue;
            }
            comment_.clear();
            SkipRestOfLine(&comment_);
            watchComments_(comment_);
            continue;
        }
        ReadRow();
        // A row with a problem is returned even when blank, so that it can be refused. A row of
        // empty quotes ("") is passed over as no cell is filled, while a quoted space makes a row.
        if (problem_ != Problem::None || (lastFilled_ > 0 && !blankOnly_)) return true;
    }
}

// The cell counts as filled even when its bytes are not kept, so lastFilled_ stays right beyond
// KeptCells.
void RowScanner::Append(char c) {
    if (cell_ <= KeptCells && !skipping_) text_ += c;
    cellFilled_ = true;
}

void RowScanner::EndCell() {
    if (cellFilled_) lastFilled_ = cell_;
    if (cell_ <= KeptCells) spans_[static_cast<std::size_t>(cell_)].End = static_cast<std::uint32_t>(text_.size());
}

void RowScanner::StartCell() {
    if (skipping_) return;  // past the row limit cells are no longer counted: a row may hold billions
    ++cell_;
    cellFilled_ = false;
    // Separators are not put into text_ on this path, so neighbouring spans touch: ab;c gives
    // "abc" with spans 0-2 and 2-3, where ReadPlainRow keeps "ab;c" with 0-2 and 3-4.
    const auto at = static_cast<std::uint32_t>(text_.size());
    if (cell_ <= KeptCells) spans_[static_cast<std::size_t>(cell_)] = {at, at};
}

// The first problem of a row stands, with the cell it was met in.
void RowScanner::Flag(Problem problem) {
    if (problem_ != Problem::None) return;
    problem_ = problem;
    problemCell_ = cell_;
}

void RowScanner::NoteSeparator(unsigned char byte, bool outsideQuotes) {
    const bool tab = byte == '\t';
    if (outsideQuotes) (tab ? sawTab_ : sawSemicolon_) = true;
    // True while the row is still on its first line; separators inside quotes are noted here
    // alone.
    if (currentLine_ == line_) (tab ? firstLineTab_ : firstLineSemicolon_) = true;
}

void RowScanner::TakeRun(const std::array<bool, 256>& ends) {
    // Bytes that need no decision go in one piece, within the row limit.
    const std::size_t room = skipping_ ? end_ - pos_ : rowLimit_ - rowBytes_;
    const char* from = data_ + pos_;
    // Outside skipping, rowBytes_ is at most rowLimit_ here, so room cannot wrap. The run stops at
    // the limit and leaves the next byte for ReadRow to flag.
    const char* last = data_ + std::min(end_, pos_ + room);
    const char* p = from;
    while (p < last && !ends[static_cast<unsigned char>(*p)]) ++p;
    const auto run = static_cast<std::size_t>(p - from);
    if (run == 0) return;
    afterLineEnd_ = false;
    if (skipping_) {
        pos_ += run;
        return;
    }
    if (blankOnly_) blankOnly_ = std::all_of(from, p, [](char c) { return IsBlank(static_cast<unsigned char>(c)); });
    if (cell_ <= KeptCells) text_.append(from, run);
    cellFilled_ = true;
    rowBytes_ += run;
    pos_ += run;
}

// Past the row limit, the bytes up to the next quote or line end of the
// piece: they are neither kept nor counted, and only which separators they
// hold still matters. The last byte skipped, or -1 when there was none.
int RowScanner::SkipRun(bool quoted) {
    const char* from = data_ + pos_;
    const char* to = QuoteOrLineEnd(from, data_ + end_);
    if (to == from) return -1;
    const auto size = static_cast<std::size_t>(to - from);
    for (const unsigned char byte : {static_cast<unsigned char>(';'), static_cast<unsigned char>('\t')}) {
        if (!separates_[byte] || (quoted && !noteQuotedSeparators_)) continue;
        const bool tab = byte == '\t';
        // Nothing new can be learnt from this run when the flags it could set are set already,
        // which saves the search.
        const bool known =
            (quoted || (tab ? sawTab_ : sawSemicolon_)) && (currentLine_ != line_ || (tab ? firstLineTab_ : firstLineSemicolon_));
        if (!known && std::memchr(from, byte, size) != nullptr) NoteSeparator(byte, !quoted);
    }
    pos_ += size;
    afterLineEnd_ = false;
    return static_cast<unsigned char>(to[-1]);
}

// The common row: a whole line in the piece, without quotes, within the
// limit. Its bytes are kept as they are and the cells found in them.
bool RowScanner::ReadPlainRow() {
    const char* from = data_ + pos_;
    // The LF found is kept for later rows of the piece; otherwise text with lone CRs would be
    // searched to the piece's end for every row.
    if (feedAt_ == std::string_view::npos || feedAt_ < pos_) {
        const void* feed = std::memchr(from, '\n', end_ - pos_);
        feedAt_ = feed ? static_cast<std::size_t>(static_cast<const char*>(feed) - data_) : end_;
    }
    const std::size_t beforeFeed = feedAt_ - pos_;
    const char* cr = static_cast<const char*>(std::memchr(from, '\r', beforeFeed));
    std::size_t length = 0, taken = 0;
    if (cr != nullptr) {
        length = static_cast<std::size_t>(cr - from);
        if (length + 1 == beforeFeed && feedAt_ < end_)
            taken = length + 2;  // CR LF
        else if (pos_ + length + 1 < end_)
            taken = length + 1;  // a lone CR, known not to be followed by LF
        else
            return false;  // what follows the CR is in the next piece
    } else {
        // No line end in the piece, as with a last line lacking one: ReadRow's loop takes it. Up
        // to this point a false return leaves pos_ and the row untouched.
        if (feedAt_ == end_) return false;
        length = beforeFeed;
        taken = length + 1;
    }
    // A row of exactly rowLimit_ bytes passes, as it does in ReadRow, where a line end is seen
    // before the limit is checked.
    if (length > rowLimit_ || std::memchr(from, '"', length) != nullptr) return false;

    text_.assign(from, length);
    const char* p = text_.data();
    const char* const end = p + length;
    blankOnly_ = std::all_of(p, end, [](char c) { return IsBlank(static_cast<unsigned char>(c)); });
    const char* cellStart = p;
    for (;; ++p) {
        // The end of the line closes a cell like a separator does, so the last one gets its span
        // too.
        if (p == end || separates_[static_cast<unsigned char>(*p)]) {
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
    skipping_ = false;
    quoteLine_ = linesAfterQuote_ = 0;
    if (ReadPlainRow()) return;

    State state = State::CellStart;
    afterLineEnd_ = false;
    for (;;) {
        // After a quote inside a quoted cell the next byte decides whether the cell goes on, so it
        // must not be skipped. Otherwise the last byte skipped gives the state: after a separator
        // a quote opens a cell, after anything else it is plain text.
        if (skipping_ && state != State::QuoteInQuoted) {
            const int last = SkipRun(state == State::Quoted);
            if (last >= 0 && state != State::Quoted)
                state = separates_[static_cast<unsigned char>(last)] ? State::CellStart : State::Unquoted;
        }
        int c = Take();
        if (c < 0) {
            // Set without Flag, so that it replaces an earlier problem such as QuoteTooLong.
            if (state == State::Quoted) {
                // Everything to the end went into the cell: say from where.
                problem_ = Problem::QuoteNotClosed;
                problemCell_ = cell_;
                linesAfterQuote_ = (afterLineEnd_ ? currentLine_ - 1 : currentLine_) - quoteLine_;
            }
            EndCell();
            return;
        }
        const bool lineEnd = c == '\n' || c == '\r';
        if (c == '\r' && Peek() == '\n') Take();
        afterLineEnd_ = lineEnd;
        if (lineEnd) {
            ++currentLine_;
            if (state != State::Quoted) {
                EndCell();
                return;
            }
            c = '\n';  // a line break inside quotes belongs to the cell, as LF
        }
        // With a limit of 10 the eleventh byte sets this off. From then on cell_ stands still and
        // text_ no longer grows.
        if (rowBytes_ >= rowLimit_ && !skipping_) {
            // The row is refused; follow it to its end without keeping it.
            Flag(state == State::Quoted ? Problem::QuoteTooLong : Problem::TooLong);
            skipping_ = true;
        }
        ++rowBytes_;
        const auto byte = static_cast<unsigned char>(c);
        switch (state) {
            case State::CellStart:
                if (byte == '"') {
                    state = State::Quoted;
                    quoteLine_ = currentLine_;
                    blankOnly_ = false;
                    break;
                }
                state = State::Unquoted;
                [[fallthrough]];
            // A quote met here is ordinary text, so 5" keeps its quote.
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
                // A doubled quote stands for one: "a""b" gives a"b.
                if (byte == '"') {
                    Append('"');
                    state = State::Quoted;
                } else if (separates_[byte]) {
                    NoteSeparator(byte, true);
                    EndCell();
                    StartCell();
                    state = State::CellStart;
                } else {
                    // As in "a"b: the rest is read as unquoted text, so that the row still ends at
                    // its own line end.
                    Flag(Problem::TextAfterQuote);
                    Append(static_cast<char>(byte));
                    state = State::Unquoted;
                }
                break;
        }
    }
}

}  // namespace brv::files
