#pragma once
// The history in a PostgreSQL database, through libpq.
#include <memory>
#include <string>

#include "store/History.h"

namespace brv::store {

std::unique_ptr<History> OpenPostgresHistory(const std::string& address, const OpenOptions& options, Error& error);

}  // namespace brv::store
