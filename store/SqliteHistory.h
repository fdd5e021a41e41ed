#pragma once
// The history in an SQLite file, through SQLite's own C library.
#include <memory>
#include <string>

#include "store/History.h"

namespace brv::store {

std::unique_ptr<History> OpenSqliteHistory(const std::string& path, const OpenOptions& options, Error& error);

}  // namespace brv::store
