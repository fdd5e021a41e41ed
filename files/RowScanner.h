#pragma once
// Splits a file into rows and cells as spreadsheet programs write them:
// cells separated by one separator, "..." quoting with "" for a quote, a
// quoted cell may hold separators and line breaks (the row then goes on over
// the following lines). Lines end at LF, CR LF or a lone CR and are counted
// from 1. Comment lines (starting
// with '#'), empty lines and rows of blank or empty cells are skipped. Only
// the first cells of a row keep their text; for the rest only whether they
// are empty counts. A row is bounded in bytes so that memory stays bounded:
// past the bound its bytes are no longer kept and its cells no longer
// counted, but quotes are still followed to the row's end, so that a long
// quoted cell is skipped whole and reading goes on after it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "files/TextSource.h"

namespace brv::files {

class RowScanner {
public:
    // Cells whose text is kept: identification, Dmin, Dmax and 25 sizes.
    static constexpr int KeptCells = 28;

    // Either: ';' and tab both separate, to decide which one a file uses.
    // None: the whole line is one cell.
    enum class Separator { Semicolon, Tab, Either, None };

    enum class Problem {
        None,
        TooLong,         // more than the row limit of bytes outside quotes
        QuoteNotClosed,  // the file ended inside a quoted cell (see QuoteLine)
        QuoteTooLong,    // the row limit was reached inside a quoted cell, which was then skipped
        TextAfterQuote,  // a closing quote followed by something else than a separator or line end
    };

    // Reads text from its start, which is line firstLine of the file.
    RowScanner(TextSource& text, Separator separator, std::size_t rowLimit, long firstLine = 1);
    RowScanner(const RowScanner&) = delete;
    RowScanner& operator=(const RowScanner&) = delete;

    // Reads the next row; false at the end of the text.
    bool Next();

    // From the next row on, cells are separated as `separator` says.
    void SetSeparator(Separator separator);

    // Keeps a copy of the text from the start of each row Next() returns (or
    // from the end, when it returns false), up to `bound` bytes, so that the
    // text can be read again from there with another separator.
    void Retain(std::size_t bound);
    // True when the copy since the last row's start is whole (within the bound).
    bool Retained() const { return retaining_; }
    // The copy and everything of the text this scanner has taken from its
    // source after it, and the line where it starts. The scanner is not to be
    // read again.
    std::string TakeRetained();
    long RetainedLine() const { return retainLine_; }

    // Hands each comment line skipped from now on, from its '#' up to its
    // line end (at most the row limit of its bytes), to `watch`.
    void WatchComments(std::function<void(std::string_view)> watch) { watchComments_ = std::move(watch); }

    long Line() const { return line_; }                // where the row starts
    bool Finished() const { return atEnd_; }           // the text's end has been reached
    long CurrentLine() const { return currentLine_; }  // the line reading has reached
    // The number of cells without the empty ones at the end.
    int Cells() const { return lastFilled_; }
    // The unquoted text of cell k, 1 <= k <= KeptCells; empty past the row's end.
    std::string_view Cell(int k) const {
        if (k < 1 || k > KeptCells || k > lastFilled_) return {};
        const Span span = spans_[static_cast<std::size_t>(k)];
        return std::string_view(text_).substr(span.Begin, span.End - span.Begin);
    }
    Problem problem() const { return problem_; }
    int ProblemCell() const { return problemCell_; }
    std::size_t RowLimit() const { return rowLimit_; }
    // With QuoteNotClosed: the line where the quote opened, and how many
    // lines after it the file still has (all of them taken into the cell).
    long QuoteLine() const { return quoteLine_; }
    long LinesAfterQuote() const { return linesAfterQuote_; }
    // With Separator::Either: which separators the row holds outside quotes,
    // and which its first line holds at all (for a quote that never closes).
    bool SawTab() const { return sawTab_; }
    bool SawSemicolon() const { return sawSemicolon_; }
    bool FirstLineHasTab() const { return firstLineTab_; }
    bool FirstLineHasSemicolon() const { return firstLineSemicolon_; }

private:
    enum class State { CellStart, Unquoted, Quoted, QuoteInQuoted };
    void ReadRow();
    bool ReadPlainRow();
    int Take();  // next byte, or -1 at the end
    int Peek();  // next byte without taking it, or -1 at the end
    bool Refill();
    void SkipRestOfLine(std::string* keep = nullptr);
    void EndCell();
    void StartCell();
    void Append(char c);
    void TakeRun(const std::array<bool, 256>& ends);
    int SkipRun(bool quoted);
    void KeepPiece();
    void Flag(Problem problem);
    void NoteSeparator(unsigned char byte, bool outsideQuotes);

    TextSource& source_;
    std::size_t rowLimit_;
    std::array<bool, 256> separates_{};
    std::array<bool, 256> endsUnquotedRun_{};  // bytes an unquoted run stops at
    std::array<bool, 256> endsQuotedRun_{};    // bytes a quoted run stops at
    const char* data_ = nullptr;               // the piece of text being read
    std::size_t pos_ = 0, end_ = 0;
    std::size_t feedAt_ = 0;  // the next LF at or after pos_ (end_: none); stale when below pos_
    bool atEnd_ = false;

    long currentLine_ = 1;
    long line_ = 1;
    std::string text_;  // the kept cells' texts, one after the other
    struct Span {
        std::uint32_t Begin = 0, End = 0;
    };
    std::array<Span, KeptCells + 1> spans_{};
    int cell_ = 1;
    int lastFilled_ = 0;
    bool cellFilled_ = false;
    bool blankOnly_ = true;
    std::size_t rowBytes_ = 0;
    Problem problem_ = Problem::None;
    int problemCell_ = 0;
    bool sawTab_ = false, sawSemicolon_ = false;
    bool firstLineTab_ = false, firstLineSemicolon_ = false;
    bool noteQuotedSeparators_ = false;
    bool skipping_ = false;  // past the row limit: nothing more is kept
    bool afterLineEnd_ = false;
    long quoteLine_ = 0, linesAfterQuote_ = 0;

    bool retain_ = false;     // Retain() was asked for
    bool retaining_ = false;  // the copy since the last row's start is whole
    std::size_t retainBound_ = 0;
    std::string retained_;        // from the row's start to the current piece
    std::size_t retainFrom_ = 0;  // where the copy goes on in the current piece
    long retainLine_ = 0;
    std::function<void(std::string_view)> watchComments_;
    std::string comment_;
};

}  // namespace brv::files
