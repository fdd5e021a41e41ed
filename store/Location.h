#pragma once
// Where the history lives, decided in one place for every program: the
// environment variable BRV_HISTORY when it is set and not empty, else the
// place the user chose in the settings, else the default file
// $XDG_DATA_HOME/brv/history.sqlite ($HOME/.local/share when XDG_DATA_HOME
// is not an absolute path, as the XDG base directory rules say).
#include <string>
#include <string_view>

namespace brv::store {

// The default place is opened with OpenOptions::CreateDirectories, so that
// its folders are made on first use.
struct HistoryPlace {
    enum class Source { Environment, Setting, Default };
    std::string Address;  // an SQLite file's path or a PostgreSQL URI; empty when there is no home folder for the default
    Source From = Source::Default;
};

// `brvHistory`, `xdgDataHome` and `home` are the environment's values (null when unset).
HistoryPlace WhereHistoryLives(std::string_view setting, const char* brvHistory, const char* xdgDataHome, const char* home);
// The same from this process's environment.
HistoryPlace WhereHistoryLives(std::string_view setting);

// A postgresql:// or postgres:// URI, as libpq takes them; anything else is a file's path.
bool IsPostgresAddress(std::string_view address);

// This computer's host name: the station a batch is added from unless the user names one.
std::string HostName();

}  // namespace brv::store
