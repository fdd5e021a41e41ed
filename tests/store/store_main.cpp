// The history's tests against one database: PostgreSQL when
// BRV_TEST_POSTGRES_STATE names the state folder of a server that
// postgres_server.sh started, else SQLite files. They run under the users'
// regional settings (uk_UA.UTF-8, decimal comma), proven by the C library.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "StoreBackend.h"

namespace brv::test {

namespace {
std::unique_ptr<StoreBackend> backend;
}

StoreBackend& Backend() { return *backend; }

}  // namespace brv::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::setlocale(LC_ALL, "uk_UA.UTF-8") || std::string(std::localeconv()->decimal_point) != ",") {
        std::cerr << "store_tests: uk_UA.UTF-8 is not generated (scripts/setup generates it)\n";
        return 1;
    }
    if (const char* state = std::getenv("BRV_TEST_POSTGRES_STATE")) {
        std::string host;
        std::getline(std::ifstream(std::string(state) + "/host"), host);
        if (host.empty()) {
            std::cerr << "store_tests: no PostgreSQL server in " << state << '\n';
            return 1;
        }
        brv::test::backend = brv::test::PostgresBackend(host);
    } else {
        brv::test::backend = brv::test::SqliteBackend();
    }
    const int result = RUN_ALL_TESTS();
    if (!GTEST_FLAG_GET(list_tests))
        std::cout << "store_tests: numeric locale: " << std::setlocale(LC_NUMERIC, nullptr) << " (decimal point \""
                  << std::localeconv()->decimal_point << "\"), " << brv::test::backend->Name() << '\n';
    brv::test::backend.reset();
    return result;
}
