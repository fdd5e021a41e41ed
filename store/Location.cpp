/*
 * Decides which history address a program uses, and tells PostgreSQL addresses from file paths.
 * The one-argument form hands this process's environment to the four-argument one, which depends
 * on its arguments alone.
 */
#include "store/Location.h"

#include <unistd.h>

#include <cstdlib>

namespace brv::store {

HistoryPlace WhereHistoryLives(std::string_view setting, const char* brvHistory, const char* xdgDataHome, const char* home) {
    if (brvHistory && *brvHistory) return {brvHistory, HistoryPlace::Source::Environment};
    if (!setting.empty()) return {std::string(setting), HistoryPlace::Source::Setting};
    std::string data;
    if (xdgDataHome && xdgDataHome[0] == '/') {
        data = xdgDataHome;
    } else if (home && *home) {
        data = home;
        if (data.back() != '/') data += '/';
        data += ".local/share";
    } else {
        return {{}, HistoryPlace::Source::Default};
    }
    // For the home "/home/a" this turns "/home/a/.local/share" into "/home/a/.local/share/".
    if (data.back() != '/') data += '/';
    return {data + "brv/history.sqlite", HistoryPlace::Source::Default};
}

HistoryPlace WhereHistoryLives(std::string_view setting) {
    return WhereHistoryLives(setting, std::getenv("BRV_HISTORY"), std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

bool IsPostgresAddress(std::string_view address) { return address.starts_with("postgresql://") || address.starts_with("postgres://"); }

std::string HostName() {
    char name[256] = {};
    // The last byte is withheld from the call and stays zero, so the name is terminated even when
    // cut.
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
    return name;
}

}  // namespace brv::store
