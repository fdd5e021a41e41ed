#pragma once
// The history's failures and outcomes in the window's words (Ukrainian).
#include <string>

#include "store/History.h"

namespace brv {

// Why the history could not be opened, added to or read, naming where it lives.
std::string HistoryFailureText(const store::Error& error);

// What adding the batch `identification` gave: added, or there already.
std::string AddedText(const store::Counts& counts, const std::string& identification, const std::string& where);

}  // namespace brv
