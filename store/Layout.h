#pragma once
// The layout of a history, the same in SQLite and PostgreSQL (the column
// types are each database's own):
//
//   brv_schema_version (version)  one row: the layout's version
//   brv_batches                   one row per batch, in the order added (id)
//     id              increasing in the order batches were added
//     identification  the texts as the user gave them
//     dmin, dmax
//     sizes           D1..Dn joined by ';' (a size that is a number never holds one)
//     stage           '' for the first, unnamed stage of a series
//     added_at        UTC, to the millisecond
//     origin_file     NULL: added from the window
//     origin_line     NULL: added from the window
//     station         the measuring station that added it ('' when not known)
//   A batch is kept once: identification, dmin, dmax and sizes together are
//   unique (PostgreSQL indexes an MD5 digest of them, since a text as long as
//   an identification may be does not fit in an index entry).
//
// Versions:
//   0  the first layout, before stages and stations were kept: no stage and
//      no station column, and the origin as one text `source`, "FILE:LINE"
//      or "window". Brought up to 1 in one transaction: stage '' and station
//      '' for every batch, source split at its last ':' before the line number.
//   1  as above.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/History.h"

namespace brv::store {

inline constexpr std::string_view WindowSource = "window";  // version 0's source of a batch from the window

std::string JoinSizes(const std::vector<std::string>& sizes);
// Into `sizes`, reusing its strings.
void SplitSizes(std::string_view joined, std::vector<std::string>& sizes);

// The filter's time bounds in their canonical form (empty: none); false with
// BadTime in `error` when one is not a time.
bool CanonicalBounds(const Filter& filter, std::string& from, std::string& before, Error& error);

// A reading of `history` (a ReadingOf made from it and the filter), started;
// null with `error` saying why, at `where`, when it cannot start.
template <class ReadingOf, class HistoryOf>
std::unique_ptr<Reading> StartedReading(HistoryOf& history, const Filter& filter, const std::string& where, Error& error) {
    error = {};
    error.Where = where;
    auto reading = std::make_unique<ReadingOf>(history, filter);
    if (!reading->Start(filter, error)) return nullptr;
    error = {};
    return reading;
}

}  // namespace brv::store
