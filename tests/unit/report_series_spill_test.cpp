// The spill store that keeps a series run's per-batch texts out of memory:
// records read back as written, in order and out of order, in memory and
// once moved to the temporary file (records longer than its read pieces
// too), and a temporary directory that cannot be written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "report/SpillStore.h"

namespace brv::report {
namespace {

std::string Record(std::size_t i) {
    // Sizes from empty to well past a read piece of 1 MiB, bytes that tell the records apart.
    const std::size_t size = i % 97 == 0 ? (std::size_t{1} << 20) + 3 * i : i % 13;
    std::string record(size, static_cast<char>('a' + i % 26));
    if (!record.empty()) record.front() = static_cast<char>(i & 0xFF);
    return record;
}

class SpillStoreTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(SpillStoreTest, GivesBackEachRecordByItsOffset) {
    SpillStore store(GetParam());
    std::vector<std::uint64_t> offsets;
    for (std::size_t i = 0; i < 400; ++i) offsets.push_back(store.Append(Record(i)));
    ASSERT_FALSE(store.Failed()) << store.Error();
    EXPECT_EQ(store.InFile(), GetParam() < 1000);
    for (std::size_t i = 0; i < offsets.size(); ++i) ASSERT_EQ(store.Read(offsets[i]), Record(i)) << i;
    // Out of order, as series interleaved in a file are read back.
    std::mt19937 random(3);
    for (int k = 0; k < 300; ++k) {
        const std::size_t i = random() % offsets.size();
        ASSERT_EQ(store.Read(offsets[i]), Record(i)) << i;
    }
    // One after the other from the start, by their sizes.
    std::size_t i = 0;
    for (std::uint64_t offset = 0; offset < store.End(); ++i) {
        const std::string_view record = store.Read(offset);
        ASSERT_EQ(record, Record(i));
        offset += SpillStore::Overhead + record.size();
    }
    EXPECT_EQ(i, offsets.size());
}

// All in memory; moved to the file after the first records; after a few.
INSTANTIATE_TEST_SUITE_P(Report, SpillStoreTest, ::testing::Values(std::size_t{1} << 30, 0, 200));

TEST(SpillStore, SaysWhyWhenNoTemporaryFileCanBeMade) {
    const char* before = std::getenv("TMPDIR");
    const std::string saved = before ? before : "";
    setenv("TMPDIR", "/nonexistent/brv-spill", 1);
    SpillStore store(10);
    store.Append("first record");
    store.Append("second record");
    before ? setenv("TMPDIR", saved.c_str(), 1) : unsetenv("TMPDIR");
    EXPECT_TRUE(store.Failed());
    EXPECT_NE(store.Error(), 0);
    EXPECT_EQ(store.Read(0), "");
}

}  // namespace
}  // namespace brv::report
