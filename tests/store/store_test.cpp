// The history against a real database: the same cases run once against
// SQLite files and once against a PostgreSQL server (the backend is chosen
// by store_main.cpp). Cases that only one of them has skip on the other.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "StoreBackend.h"
#include "store/History.h"
#include "store/Layout.h"
#include "store/Location.h"

namespace brv::test {
// Declared here because StoreBackend.h leaves it out; store_main.cpp defines it. It dereferences a
// pointer that main sets before RUN_ALL_TESTS and clears afterwards, so it may be called from a
// test body but not while globals are being initialised.
StoreBackend& Backend();
}

namespace {

using namespace brv::store;
using brv::test::Backend;
using brv::test::Decimal;

// Fifteen sizes with a decimal comma, within the limits MakeBatch sets. They are compared as
// texts: the rows of Version0 write "20,1" where this list has "20,10", which makes them other
// batches although the values are equal.
const std::vector<std::string> Sizes15 = {"20,10", "20,20", "20,20", "20,30", "20,30", "20,30", "20,35", "20,35",
                                          "20,35", "20,35", "20,40", "20,40", "20,40", "20,45", "20,45"};

// Two calls with the same arguments give the same content, and the tests for duplicates rest on
// that. A test that needs batches to differ varies the identification or changes a text
// afterwards; stage and origin do not make a batch a new one.
NewBatch MakeBatch(const std::string& identification, std::vector<std::string> sizes = Sizes15, std::string stage = "",
                   Origin from = {"batches.csv", 2}) {
    NewBatch batch;
    batch.Texts.Identification = identification;
    batch.Texts.LowerLimit = "20,00";
    batch.Texts.UpperLimit = "20,70";
    batch.Texts.Sizes = std::move(sizes);
    batch.Texts.Stage = std::move(stage);
    batch.From = std::move(from);
    return batch;
}

// A failed opening is recorded as a test failure and a null pointer comes back, because EXPECT
// does not leave the function. Callers therefore follow with ASSERT_TRUE before they use the
// history.
std::unique_ptr<History> Open(const std::string& address, const std::string& station = "Станція 1") {
    OpenOptions options;
    options.Station = station;
    Error error;
    std::unique_ptr<History> history = OpenHistory(address, options, error);
    EXPECT_TRUE(history) << "opening " << address << ": kind " << static_cast<int>(error.Kind) << ", " << error.Reason;
    return history;
}

// A failed addition marks the test as failed but the test goes on, with whatever the counts hold
// then. Tests that expect a failure call AddBatches themselves.
Counts Add(History& history, const std::vector<NewBatch>& batches) {
    Counts counts;
    Error error;
    EXPECT_TRUE(AddBatches(history, batches, counts, error)) << error.Reason;
    return counts;
}

// The callback's comma expression stores the batch and then gives true, which asks Read to go on;
// false would end the reading. The result keeps the order of delivery, which the tests compare
// with the order of adding.
std::vector<StoredBatch> ReadAll(History& history, const Filter& filter = {}) {
    std::vector<StoredBatch> batches;
    Error error;
    EXPECT_TRUE(history.Read(
        filter, [&](const StoredBatch& b) { return batches.push_back(b), true; }, error))
        << error.Reason;
    return batches;
}

std::vector<std::string> Identifications(const std::vector<StoredBatch>& batches) {
    std::vector<std::string> names;
    for (const StoredBatch& b : batches) names.push_back(b.Texts.Identification);
    return names;
}

// "YYYY-MM-DDTHH:MM:SS.mmmZ" of a moment, from the days since 1970 (the civil calendar's rule).
std::string UtcText(std::chrono::system_clock::time_point moment) {
    // Meant for moments from 1970 on: division and remainder round toward zero, so an earlier
    // moment would leave a negative rest for the time of day.
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count();
    long long days = ms / 86'400'000, rest = ms % 86'400'000;
    // Moves the zero day to 1 March of year 0. Years then end with February, so a leap day is the
    // last day of its year and does not shift the months before it. An era is 400 years, or 146097
    // days.
    days += 719468;
    const long long era = days / 146097, doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    // The month is counted from March as 0. For 2025-03-14 the shifted day is 739629, so the era
    // is 5, the day of the era 9144, the year of the era 25, the day of the year 13 and mp 0.
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
    // January and February have mp 10 and 11 and belong to the next civil year, hence the added 1.
    // Continuing the example: day 13 - 0 + 1 = 14, month 0 + 3 = 3, year 25 + 5 * 400 = 2025.
    const long long day = doy - (153 * mp + 2) / 5 + 1, month = mp < 10 ? mp + 3 : mp - 9, year = yoe + era * 400 + (month <= 2);
    const auto two = [](long long v) {
        std::string text = Decimal(static_cast<long>(v));
        return text.size() < 2 ? text.insert(0, "0") : text;
    };
    // A remainder of 7 becomes "007". Without the zeros the text would lose its fixed width, and a
    // comparison as text would no longer follow time.
    std::string ms3 = Decimal(static_cast<long>(rest % 1000));
    ms3.insert(0, 3 - ms3.size(), '0');
    return Decimal(static_cast<long>(year)) + "-" + two(month) + "-" + two(day) + "T" + two(rest / 3'600'000) + ":" +
           two(rest / 60'000 % 60) + ":" + two(rest / 1000 % 60) + "." + ms3 + "Z";
}

// ---- without a database -------------------------------------------------

TEST(HistoryPlace, EnvironmentThenSettingThenTheDataFolder) {
    using Source = HistoryPlace::Source;
    // A null pointer stands for a variable that is not set, an empty text for one set to nothing.
    // The cases expect both to be passed over in the same way, for BRV_HISTORY as well as for
    // XDG_DATA_HOME.
    struct Case {
        const char* name;
        const char* environment;  // BRV_HISTORY
        const char* setting;
        const char* xdgDataHome;
        const char* home;
        std::string address;
        Source from;
    };
    const Case cases[] = {
        {"the default under XDG_DATA_HOME", nullptr, "", "/data/olena", "/home/olena", "/data/olena/brv/history.sqlite", Source::Default},
        {"a trailing slash", nullptr, "", "/data/olena/", "/home/olena", "/data/olena/brv/history.sqlite", Source::Default},
        {"no XDG_DATA_HOME: ~/.local/share", nullptr, "", nullptr, "/home/olena", "/home/olena/.local/share/brv/history.sqlite",
         Source::Default},
        {"a relative XDG_DATA_HOME is ignored", nullptr, "", "data", "/home/olena", "/home/olena/.local/share/brv/history.sqlite",
         Source::Default},
        {"an empty XDG_DATA_HOME is ignored", nullptr, "", "", "/home/olena", "/home/olena/.local/share/brv/history.sqlite",
         Source::Default},
        {"the setting", nullptr, "postgresql://plant/brv", "/data", "/home/olena", "postgresql://plant/brv", Source::Setting},
        {"the environment before the setting", "/srv/brv.sqlite", "postgresql://plant/brv", "/data", "/home", "/srv/brv.sqlite",
         Source::Environment},
        {"an empty BRV_HISTORY is not set", "", "/x.sqlite", nullptr, "/home/olena", "/x.sqlite", Source::Setting},
        {"no home at all", nullptr, "", nullptr, nullptr, "", Source::Default},
    };
    for (const Case& c : cases) {
        // The setting is the first argument although the environment wins over it. All of these
        // are plain texts, so the compiler would not notice two of them swapped.
        const HistoryPlace place = WhereHistoryLives(c.setting, c.environment, c.xdgDataHome, c.home);
        EXPECT_EQ(place.Address, c.address) << c.name;
        EXPECT_EQ(place.From, c.from) << c.name;
    }
    // Only a scheme at the very start counts. A file may be called postgresql.sqlite, or lie in a
    // folder whose name looks like a scheme when "./" stands before it.
    EXPECT_TRUE(IsPostgresAddress("postgresql://plant/brv"));
    EXPECT_TRUE(IsPostgresAddress("postgres:///brv?host=/run/postgresql"));
    EXPECT_FALSE(IsPostgresAddress("postgresql.sqlite"));
    EXPECT_FALSE(IsPostgresAddress("./postgresql://x"));
}

TEST(HistoryFilter, TimesInTheirOneCanonicalForm) {
    // An empty second text means the time is refused. A date alone is its midnight in UTC; a
    // fraction of one to three digits is filled up, so .5 becomes .500, while four digits are
    // refused rather than rounded. The years 2000 and 1900 check the century rule for leap days.
    const std::pair<const char*, const char*> cases[] = {
        {"2025-03-14", "2025-03-14T00:00:00.000Z"},
        {"2024-02-29", "2024-02-29T00:00:00.000Z"},
        {"2000-02-29", "2000-02-29T00:00:00.000Z"},
        {"2025-03-14T09:26:53Z", "2025-03-14T09:26:53.000Z"},
        {"2025-03-14T09:26:53.5Z", "2025-03-14T09:26:53.500Z"},
        {"2025-03-14T23:59:59.999Z", "2025-03-14T23:59:59.999Z"},
        {"2023-02-29", ""},
        {"1900-02-29", ""},
        {"2025-04-31", ""},
        {"2025-3-14", ""},
        {"14.03.2025", ""},
        {"2025-03-14T09:26:53", ""},
        {"2025-03-14T24:00:00Z", ""},
        {"2025-03-14T09:60:00Z", ""},
        {"2025-03-14T09:26:53.1234Z", ""},
        {"2025-03-14T09:26:53.Z", ""},
        {"2025-03-14 09:26:53Z", ""},
        {"2025-03-14T09:26:53+02:00", ""},
        {"", ""},
    };
    for (const auto& [text, canonical] : cases) EXPECT_EQ(CanonicalTime(text), canonical) << text;
}

TEST(HistoryTexts, WhatTheStoreCannotKeepExactly) {
    struct Case {
        const char* name;
        NewBatch batch;
        std::string why;
    };
    // The texts with a NUL are built with an explicit length, 3 and 28 bytes, since a plain
    // literal would end at the NUL. The bytes E0 and C3 each begin a UTF-8 sequence that does not
    // go on; C0 AF is a two-byte form of a one-byte character, and ED A0 80 encodes a surrogate.
    NewBatch semicolon = MakeBatch("a"), lineBreak = MakeBatch("a"), nul = MakeBatch(std::string("a\0b", 3)),
             lateNul = MakeBatch(std::string("Shaft 20h9\0, batch 7, turned", 28)), lateByte = MakeBatch("Shaft 20\xFF, batch 7, turned"), latin1 = MakeBatch("\xE0"),
             noSizes = MakeBatch("a", {}), stage = MakeBatch("a", Sizes15, "\xC3"), file = MakeBatch("a", Sizes15, "", {"\xFF.csv", 1}),
             overlong = MakeBatch("\xC0\xAF"), surrogate = MakeBatch("\xED\xA0\x80");
    // The changes must come before the table below, which copies the batches. The sizes are named
    // from one, so index 3 is reported as D4 and index 0 as D1.
    semicolon.Texts.Sizes[3] = "20;3";
    lineBreak.Texts.Sizes[0] = "20\n";
    const Case cases[] = {
        {"an ordinary batch", MakeBatch("Вал ⌀20 \"h9\"; партія 'семи' \t\r\n"), ""},
        {"a size holding the separator", semicolon, "D4"},
        {"a size holding a line break", lineBreak, "D1"},
        {"NUL in the identification", nul, "identification"},
        {"NUL in a long ASCII text", lateNul, "identification"},
        {"a byte that is not UTF-8 in a long ASCII text", lateByte, "identification"},
        {"a byte that is not UTF-8", latin1, "identification"},
        {"an overlong form", overlong, "identification"},
        {"a surrogate", surrogate, "identification"},
        {"no sizes", noSizes, "sizes"},
        {"a cut stage", stage, "stage"},
        {"a file name that is not UTF-8", file, "file name"},
    };
    for (const Case& c : cases) EXPECT_EQ(WhyNotStorable(c.batch), c.why) << c.name;
}

// ---- against the backend ------------------------------------------------

TEST(History, AddsAndReadsBackTheTextsAsGiven) {
    const std::string address = Backend().FreshAddress();
    auto history = Open(address, "Дільниця 3, стенд \"Б\"");
    ASSERT_TRUE(history);
    std::vector<NewBatch> batches = {
        MakeBatch("Вал Ø20h9, партія 1", Sizes15, "", {"виміри/травень.csv", 3}),
        // Texts are kept as typed: a point, spaces before a number, an exponent.
        MakeBatch("Вал Ø20h9, партія 2", {" 20.1", "+2.02e1", "20,100", "20.10", "20", "20", "20", "20", "20", "20", "20", "20",  "20",
                                          "20",    "20",      "20",     "20",    "20", "20", "20", "20", "20", "20", "20", "20,7"},
                  "Після заміни різця", {"виміри/травень.csv", 4}),
        MakeBatch("З вікна", Sizes15, "Після заміни різця", {}),
    };
    // The limits get an exponent and a leading blank too, so a store that parsed and rewrote them
    // as numbers would fail the comparison of texts below.
    batches[1].Texts.LowerLimit = "2,0E1";
    batches[1].Texts.UpperLimit = " 20.70";
    // The two bounds enclose the addition. The slack is needed because UtcText cuts to whole
    // milliseconds and the time of adding need not come from the same clock reading.
    const auto before = std::chrono::system_clock::now() - std::chrono::seconds(2);
    const Counts counts = Add(*history, batches);
    const auto after = std::chrono::system_clock::now() + std::chrono::seconds(2);
    EXPECT_EQ(counts.Added, 3);
    EXPECT_EQ(counts.Skipped, 0);

    // A second process sees the same, from its own connection.
    auto reader = Open(address, "інша");
    ASSERT_TRUE(reader);
    const std::vector<StoredBatch> stored = ReadAll(*reader);
    ASSERT_EQ(stored.size(), 3u);
    for (std::size_t i = 0; i < stored.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stored[i].Texts, batches[i].Texts);
        EXPECT_EQ(stored[i].From, batches[i].From);
        // The reader was opened with another station name, so this shows that the station is
        // stored with the batch by the one who adds it and not filled in by the one who reads.
        EXPECT_EQ(stored[i].Station, "Дільниця 3, стенд \"Б\"");
        // The length is asserted first because the bounds are compared as texts. That follows time
        // only when both sides have the same 24-character form.
        ASSERT_EQ(stored[i].AddedAt.size(), 24u) << stored[i].AddedAt;
        EXPECT_EQ(CanonicalTime(stored[i].AddedAt), stored[i].AddedAt);
        EXPECT_GE(stored[i].AddedAt, UtcText(before));
        EXPECT_LE(stored[i].AddedAt, UtcText(after));
        // Numbers must grow in the order of adding, but they need not be consecutive.
        if (i > 0) {
            EXPECT_GT(stored[i].Number, stored[i - 1].Number);
        }
    }
    // The third batch was given an empty origin, and it must come back as one, not as a file with
    // an empty name and some line.
    EXPECT_TRUE(stored[2].From.FromWindow());
    EXPECT_EQ(Backend().Value(address, "SELECT version FROM brv_schema_version"), "1");
}

TEST(History, ABatchAlreadyThereIsSkippedAndCounted) {
    auto history = Open(Backend().FreshAddress());
    ASSERT_TRUE(history);
    const std::vector<NewBatch> file = {MakeBatch("перша"), MakeBatch("друга"), MakeBatch("третя")};
    EXPECT_EQ(Add(*history, file).Added, 3);

    struct Case {
        const char* name;
        std::vector<NewBatch> batches;
        long added, skipped;
    };
    // Each of these is a copy of a batch already stored with one text changed, so exactly one
    // difference decides whether it is new.
    NewBatch otherLimit = MakeBatch("перша"), pointNotComma = MakeBatch("перша"), oneSizeMore = MakeBatch("перша");
    otherLimit.Texts.UpperLimit = "20,71";
    pointNotComma.Texts.Sizes[0] = "20.10";  // the same value, another text: another batch
    oneSizeMore.Texts.Sizes.push_back("20,45");
    // The cases share one history and run in this order, so each one meets what the earlier ones
    // left. Identification, both limits and the sizes decide whether a batch is there already,
    // compared as exact texts; stage, file and line do not count.
    const Case cases[] = {
        {"the same file again", file, 0, 3},
        {"the same batches from another file and line", {MakeBatch("перша", Sizes15, "", {"інший.csv", 9})}, 0, 1},
        {"the same batch in another stage", {MakeBatch("друга", Sizes15, "Після наладки")}, 0, 1},
        {"the same batch twice in one file", {MakeBatch("четверта"), MakeBatch("четверта")}, 1, 1},
        {"a batch that differs in a limit", {otherLimit}, 1, 0},
        {"a size written otherwise", {pointNotComma}, 1, 0},
        {"one size more", {oneSizeMore}, 1, 0},
        {"an identification that differs in case", {MakeBatch("Перша")}, 1, 0},
        {"an identification with a blank after it", {MakeBatch("перша ")}, 1, 0},
    };
    // Starts with the three batches added above. The cases add 0, 0, 0 and then 1 six times, so
    // nine batches must be stored at the end.
    long total = 3;
    for (const Case& c : cases) {
        const Counts counts = Add(*history, c.batches);
        EXPECT_EQ(counts.Added, c.added) << c.name;
        EXPECT_EQ(counts.Skipped, c.skipped) << c.name;
        total += c.added;
    }
    const std::vector<StoredBatch> stored = ReadAll(*history);
    EXPECT_EQ(static_cast<long>(stored.size()), total);
    // The first one kept its origin and stage.
    EXPECT_EQ(stored[0].From, (Origin{"batches.csv", 2}));
    // This is the batch that was offered again with a stage. The second offer was skipped, so it
    // must not have changed the stored one.
    EXPECT_EQ(stored[1].Texts.Stage, "");
}

TEST(History, AFileIsAddedWholeOrNotAtAll) {
    const std::string address = Backend().FreshAddress();
    auto history = Open(address);
    ASSERT_TRUE(history);
    EXPECT_EQ(Add(*history, {MakeBatch("до")}).Added, 1);

    // A batch the store cannot keep stops the file: none of it is added.
    std::vector<NewBatch> file = {MakeBatch("a"), MakeBatch("b"), MakeBatch(std::string("c\0", 2)), MakeBatch("d")};
    Counts counts;
    Error error;
    // AddBatches must report the position of the bad batch counted from zero, here 2, and leave
    // out both the batches before it and the one after it.
    EXPECT_FALSE(AddBatches(*history, file, counts, error));
    EXPECT_EQ(error.Kind, Failure::NotStorable);
    EXPECT_EQ(error.Index, 2);
    EXPECT_EQ(error.Reason, "identification");

    // An addition given up before its commit adds nothing either.
    {
        // The inner block ends the life of the addition without a Commit, and its destructor has
        // to give up the three batches. The block also matters for the reading below, which must
        // not find an addition still open.
        std::unique_ptr<Addition> addition = history->StartAdding(error);
        ASSERT_TRUE(addition) << error.Reason;
        for (const char* name : {"x", "y", "z"}) ASSERT_TRUE(addition->Add(MakeBatch(name)));
    }
    EXPECT_EQ(Identifications(ReadAll(*history)), std::vector<std::string>{"до"});

    // And the history takes the next file as usual.
    file.erase(file.begin() + 2);
    // With the bad batch erased the same file goes in. It counts three added and none skipped,
    // which would not be so if "a" and "b" had stayed behind from the refused attempt.
    EXPECT_EQ(Add(*history, file).Added, 3);
    EXPECT_EQ(Identifications(ReadAll(*history)), (std::vector<std::string>{"до", "a", "b", "d"}));
}

TEST(History, QuotesAndSqlComeBackVerbatim) {
    auto history = Open(Backend().FreshAddress());
    ASSERT_TRUE(history);
    // Each text means something to one layer that might handle it: quotes and semicolons to SQL,
    // \N and \. to the text form of PostgreSQL's COPY, % and _ to LIKE, and $1, ?1 and :name to
    // parameter binding. The tests below use the indexes, so new names belong at the end.
    const std::vector<std::string> names = {
        "O'Brien's shaft",
        "'; DROP TABLE brv_batches; --",
        "\"); DELETE FROM brv_batches WHERE (\"1\"=\"1",
        "Robert'); DROP TABLE brv_schema_version;--",
        "\\N",
        "\\.",
        "back\\slash\\t not a tab",
        "tab\there",
        "two\nlines\r\nand a lone CR\r",
        "100% of _all_",
        "$1 $$ ?1 :name @p",
        "Вал ⌀20 «h9» — партія №7 ✓ 😀",
        std::string(4000, 'x') + " a long identification",
    };
    std::vector<NewBatch> batches;
    // Each name serves as identification, stage and file name at once, so all three columns carry
    // the difficult characters.
    for (const std::string& name : names) batches.push_back(MakeBatch(name, Sizes15, name, {name + ".csv", 1}));
    EXPECT_EQ(Add(*history, batches).Added, static_cast<long>(names.size()));
    // The second round checks that the test for duplicates also sees these texts unaltered. A text
    // changed on its way in would no longer equal the one offered and would be added again.
    EXPECT_EQ(Add(*history, batches).Skipped, static_cast<long>(names.size()));

    const std::vector<StoredBatch> stored = ReadAll(*history);
    ASSERT_EQ(stored.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(stored[i].Texts.Identification, names[i]);
        EXPECT_EQ(stored[i].Texts.Stage, names[i]);
        EXPECT_EQ(stored[i].From.File, names[i] + ".csv");
    }

    // The filter takes its text literally: no wildcards, no SQL.
    const std::pair<std::string, std::vector<std::string>> filters[] = {
        {"'", {names[0], names[1], names[3]}},
        {"%", {names[9]}},
        {"_", {names[1], names[2], names[3], names[9]}},
        {"\\", {names[4], names[5], names[6]}},
        {"' OR '1'='1", {}},
        {"партія №7", {names[11]}},
        {"\n", {names[8]}},
        {"a long", {names[12]}},
    };
    // A filter read as a LIKE pattern would show here: "%" would find all thirteen names instead
    // of the one that holds a percent sign. The expected names stand in the order of adding, as
    // Read delivers them.
    for (const auto& [part, expected] : filters) {
        Filter filter;
        filter.IdentificationContains = part;
        EXPECT_EQ(Identifications(ReadAll(*history, filter)), expected) << part;
    }
}

TEST(History, FiltersByIdentificationAndTimeAdded) {
    const std::string address = Backend().FreshAddress();
    auto history = Open(address);
    ASSERT_TRUE(history);
    Add(*history, {MakeBatch("A вал"), MakeBatch("B втулка"), MakeBatch("C вал"), MakeBatch("D вал")});
    // The times are set here so that the bounds fall between them.
    const std::pair<const char*, const char*> times[] = {{"A вал", "2025-03-13T12:00:00.000Z"},
                                                         {"B втулка", "2025-03-14T00:00:00.000Z"},
                                                         {"C вал", "2025-03-14T23:59:59.999Z"},
                                                         {"D вал", "2025-03-15T00:00:00.000Z"}};
    // Plain SQL is the way to set these times, since a NewBatch as filled here carries none. Each
    // update must succeed, or the cases below would compare with the time of the test run.
    for (const auto& [name, time] : times)
        ASSERT_EQ(
            Backend().Exec(address, std::string("UPDATE brv_batches SET added_at = '") + time + "' WHERE identification = '" + name + "'"),
            "");
    // The lower bound is part of the range and the upper one is not. C, at 23:59:59.999, is found
    // when that moment is the lower bound and left out when it is the upper one, so two adjoining
    // days share no batch.
    struct Case {
        const char* contains;
        const char* from;
        const char* before;
        std::vector<std::string> expected;
    };
    // The bounds may be given in any form CanonicalTime takes. In the case that finds nothing, the
    // lower bound lies a millisecond after B, and .99 is completed to .990, which is before C at
    // .999. The search for "ВАЛ" finds nothing because case counts.
    const Case cases[] = {
        {"", "", "", {"A вал", "B втулка", "C вал", "D вал"}},
        {"", "2025-03-14", "", {"B втулка", "C вал", "D вал"}},
        {"", "", "2025-03-15", {"A вал", "B втулка", "C вал"}},
        {"", "2025-03-14", "2025-03-15", {"B втулка", "C вал"}},
        {"вал", "2025-03-14", "2025-03-15", {"C вал"}},
        {"", "2025-03-14T23:59:59.999Z", "", {"C вал", "D вал"}},
        {"", "", "2025-03-14T23:59:59.999Z", {"A вал", "B втулка"}},
        {"", "2025-03-14T12:00:00Z", "", {"C вал", "D вал"}},
        {"", "2025-03-14T00:00:00.001Z", "2025-03-14T23:59:59.99Z", {}},
        {"втулка", "", "", {"B втулка"}},
        {"ВАЛ", "", "", {}},
    };
    for (const Case& c : cases) {
        Filter filter{c.contains, c.from, c.before};
        EXPECT_EQ(Identifications(ReadAll(*history, filter)), c.expected) << c.contains << " " << c.from << " " << c.before;
    }
    // A bound that cannot be read must fail the reading instead of being ignored, which would show
    // every batch. The reason is the text as it was typed, so the user can find it.
    for (const char* bad : {"2025-02-30", "14.03.2025", "2025-03-14T24:00:00Z", "yesterday"}) {
        Error error;
        EXPECT_FALSE(history->Read(
            {"", bad, ""}, [](const StoredBatch&) { return true; }, error))
            << bad;
        EXPECT_EQ(error.Kind, Failure::BadTime) << bad;
        EXPECT_EQ(error.Reason, bad);
    }
    // Reading stops where the caller says.
    int seen = 0;
    // Stopping early is not a failure, so Read still returns true. The callback gives true for the
    // first batch and false for the second, and the other two are not delivered.
    Error error;
    EXPECT_TRUE(history->Read(
        {}, [&](const StoredBatch&) { return ++seen < 2; }, error));
    EXPECT_EQ(seen, 2);
}

// The identification of writer w's batch i.
std::string WriterBatch(int writer, int i) { return "Станція " + Decimal(writer) + ", партія " + Decimal(i); }

// File 3 with 250 batches a file holds batches 750 to 999. The content depends on the arguments
// alone, so two processes that build the same file offer identical batches, and one of them must
// be told they are there already.
std::vector<NewBatch> WriterFile(int writer, int file, int perFile) {
    std::vector<NewBatch> batches;
    for (int i = file * perFile; i < (file + 1) * perFile; ++i) {
        std::vector<std::string> sizes = Sizes15;
        // Puts a two-digit fraction into one of the fifteen places. Batch 100 gets 100 % 90 + 10 =
        // 20 at index 10, that is "20,20".
        sizes[static_cast<std::size_t>(i % 15)] = "20," + Decimal(i % 90 + 10);
        batches.push_back(MakeBatch(WriterBatch(writer, i), sizes, "", {"station" + Decimal(writer) + ".csv", i + 2}));
    }
    return batches;
}

TEST(History, FourWritersAtOnceLoseNothingAndDoubleNothing) {
    const std::string address = Backend().FreshAddress();
    // The history opened here is closed again at the end of the statement. No connection is open
    // when the children fork, which matters because neither an SQLite nor a libpq connection may
    // be used on both sides of a fork.
    ASSERT_TRUE(Open(address));  // the layout exists before the writers start
    constexpr int Writers = 4, Files = 10, PerFile = 250;
    // Each writer adds its own 2,500 batches in ten files, and between them
    // two files of the next writer's, which that writer adds at the same time.
    std::vector<pid_t> children;
    std::vector<int> pipes;
    for (int w = 0; w < Writers; ++w) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child leaves only through _exit, so it does not return into the test runner or run
        // the parent's cleanup. Each exit code names the step that failed: 2 for opening, 3 for
        // adding, 4 for reporting.
        if (child == 0) {
            close(ends[0]);
            long added = 0, skipped = 0;
            OpenOptions options;
            options.Station = "station " + Decimal(w);
            Error error;
            std::unique_ptr<History> history = OpenHistory(address, options, error);
            if (!history) _exit(2);
            for (int f = 0; f < Files; ++f) {
                // Files 2 and 7 of the ten are followed by the same file of the next writer; in
                // the other rounds the second entry is empty and is passed over. Writer 3 takes
                // them from writer 0.
                for (const auto& file :
                     {WriterFile(w, f, PerFile), f % 5 == 2 ? WriterFile((w + 1) % Writers, f, PerFile) : std::vector<NewBatch>{}}) {
                    if (file.empty()) continue;
                    Counts counts;
                    if (!AddBatches(*history, file, counts, error)) _exit(3);
                    added += counts.Added, skipped += counts.Skipped;
                }
            }
            const long result[2] = {added, skipped};
            // Two numbers fit into the pipe's buffer, so the child can write them and exit without
            // waiting for the parent to read.
            if (write(ends[1], result, sizeof result) != sizeof result) _exit(4);
            _exit(0);
        }
        // The parent must let go of the writing end. Otherwise its read would wait for ever on a
        // child that died without reporting; now it gets the end of the file and the check fails.
        // Closing it before the next fork keeps later children from holding it too.
        close(ends[1]);
        children.push_back(child);
        pipes.push_back(ends[0]);
    }
    long added = 0, skipped = 0;
    for (int w = 0; w < Writers; ++w) {
        long result[2] = {0, 0};
        EXPECT_EQ(read(pipes[static_cast<std::size_t>(w)], result, sizeof result), static_cast<ssize_t>(sizeof result));
        close(pipes[static_cast<std::size_t>(w)]);
        int status = 0;
        waitpid(children[static_cast<std::size_t>(w)], &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer " << w << " status " << status;
        added += result[0], skipped += result[1];
    }
    // It is open which of two writers stores a shared batch, so only the sums are fixed. There are
    // 4 * 10 * 250 = 10,000 different batches, and 4 * 2 * 250 = 2,000 second offers that must be
    // skipped.
    EXPECT_EQ(added, Writers * Files * PerFile);
    EXPECT_EQ(skipped, Writers * 2 * PerFile);

    auto history = Open(address);
    ASSERT_TRUE(history);
    const std::vector<StoredBatch> stored = ReadAll(*history);
    ASSERT_EQ(stored.size(), static_cast<std::size_t>(Writers * Files * PerFile));
    std::set<std::string> names;
    for (const StoredBatch& b : stored) names.insert(b.Texts.Identification);
    EXPECT_EQ(names.size(), stored.size()) << "a batch stored twice";
    // Every 97th batch of each writer is looked up. Together with the exact count and the distinct
    // names this shows that the right batches are there, not just the right number of them.
    for (int w = 0; w < Writers; ++w)
        for (int i = 0; i < Files * PerFile; i += 97) EXPECT_TRUE(names.count(WriterBatch(w, i))) << WriterBatch(w, i);
    // Every batch in a writer's file, in the file's order.
    std::map<std::string, std::int64_t> number;
    for (const StoredBatch& b : stored) number[b.Texts.Identification] = b.Number;
    // Compares the first and the last batch of each writer's file 0. No other writer offers that
    // file, so one addition stored it and its numbers must follow its order, even with other
    // writers at work between them.
    for (int w = 0; w < Writers; ++w) EXPECT_LT(number[WriterBatch(w, 0)], number[WriterBatch(w, PerFile - 1)]);
}

// A child that adds `count` batches named "<name> <i>", tells the parent
// through `ready` after the last Add, then commits (or waits to be killed).
pid_t StartWriter(const std::string& address, const std::string& name, int count, bool commit, int ready) {
    // The parent returns at once with the child's number. The child does not return from this
    // function: each of its paths ends in _exit, with a code from 2 to 6 for the step that failed
    // and 0 after a commit.
    const pid_t child = fork();
    if (child != 0) return child;
    Error error;
    std::unique_ptr<History> history = OpenHistory(address, {}, error);
    if (!history) _exit(2);
    std::unique_ptr<Addition> addition = history->StartAdding(error);
    if (!addition) _exit(3);
    for (int i = 0; i < count; ++i)
        if (!addition->Add(MakeBatch(name + " " + Decimal(i), Sizes15, "", {"big.csv", i + 1}))) _exit(4);
    // Sent after the last Add and before Commit, so the time the parent measures from this byte on
    // is that of the commit and not of building the batches.
    const char byte = 1;
    if (write(ready, &byte, 1) != 1) _exit(5);
    if (!commit) pause();
    Counts counts;
    _exit(addition->Commit(counts) ? 0 : 6);
}

// Runs a writer to the point where it has read its file; kills it `killAfter`
// later (never when negative) or waits for it. How long the commit took.
std::chrono::steady_clock::duration RunWriter(const std::string& address, const std::string& name, int count, bool commit,
                                              std::chrono::steady_clock::duration killAfter) {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    const pid_t child = StartWriter(address, name, count, commit, ends[1]);
    EXPECT_GT(child, 0);
    // With its own writing end closed the parent notices a child that fails before it is ready:
    // the read returns 0 bytes and the check fails instead of hanging.
    close(ends[1]);
    char byte = 0;
    EXPECT_EQ(read(ends[0], &byte, 1), 1);
    close(ends[0]);
    const auto ready = std::chrono::steady_clock::now();
    // Zero is a valid delay and kills as soon as the child is ready; only a negative one lets the
    // child finish.
    if (killAfter >= killAfter.zero()) {
        std::this_thread::sleep_for(killAfter);
        // The child may have finished by now. Its number still belongs to it, because it stays
        // reserved until waitpid below, so the signal cannot reach another process.
        kill(child, SIGKILL);
    }
    int status = 0;
    // Waiting also for a killed child makes sure that its process is gone before the caller opens
    // the history.
    waitpid(child, &status, 0);
    // A killed child ends by a signal and has no exit code to check. Only one that was left to
    // finish has to report success.
    if (killAfter < killAfter.zero()) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    return std::chrono::steady_clock::now() - ready;
}

TEST(History, AWriterKilledMidFileLeavesTheHistoryWhole) {
    const std::string address = Backend().FreshAddress();
    constexpr int Count = 20000;
    const auto never = -std::chrono::steady_clock::duration(1);
    // How long a whole commit takes here, to kill the next ones during theirs.
    const auto commit = RunWriter(address, "цілий", Count, true, never);
    // Each count opens the history anew, as a station starting after the crash would. The blank
    // after the name picks the numbered batches only: "вбитий 0 " is part of "вбитий 0 17" but not
    // of "після вбитий 0". If the opening fails, Open records it and the count is 0.
    const auto count = [&](const std::string& name) {
        auto history = Open(address);
        Filter filter;
        filter.IdentificationContains = name + " ";
        return history ? ReadAll(*history, filter).size() : 0;
    };
    ASSERT_EQ(count("цілий"), static_cast<std::size_t>(Count));

    // Killed before its commit (while reading its file), then at moments through the commit.
    struct Round {
        bool commit;
        double at;  // of the commit's time
    };
    // The first round never commits; in the others the kill comes at a share of the measured
    // commit time. If that was 100 ms, 0.4 means 40 ms after the child is ready. The shares are
    // only approximate, since each commit takes its own time.
    const Round rounds[] = {{false, 0}, {true, 0}, {true, 0.2}, {true, 0.4}, {true, 0.6}, {true, 0.8}, {true, 0.95}};
    for (std::size_t r = 0; r < std::size(rounds); ++r) {
        // Each round has names of its own. Batches that an earlier round managed to commit would
        // otherwise be duplicates, and the count could not tell the rounds apart.
        const std::string name = "вбитий " + Decimal(static_cast<long>(r));
        RunWriter(address, name, Count, rounds[r].commit,
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(commit * rounds[r].at));
        const std::size_t found = count(name);
        // Both outcomes are right, because the signal may arrive before the commit takes effect or
        // after it. Any number between them would mean that part of a file was stored.
        EXPECT_TRUE(found == 0 || found == static_cast<std::size_t>(Count)) << name << ": " << found << " batches";
        if (!rounds[r].commit) {
            EXPECT_EQ(found, 0u);
        }
        // Still readable and writable.
        auto history = Open(address);
        ASSERT_TRUE(history);
        // The new batch must go in at once, which also shows that the killed writer left no lock
        // or open transaction that stops the next one.
        EXPECT_EQ(Add(*history, {MakeBatch("після " + name)}).Added, 1) << name;
        if (!Backend().IsPostgres()) {
            EXPECT_EQ(Backend().Value(address, "PRAGMA integrity_check"), "ok");
        }
    }
    EXPECT_EQ(count("цілий"), static_cast<std::size_t>(Count));
}

// ---- layouts ------------------------------------------------------------

// Version 0 as each database had it (see store/Layout.h), with three batches.
std::string Version0(bool postgres) {
    // The rows cover the forms of the old source column: a file with a line, a path that itself
    // holds colons, "window" and "stdin". The sizes are one text joined by semicolons. This text
    // stands for data already stored, so it must not follow later changes of the layout.
    const std::string rows =
        "INSERT INTO brv_batches (identification, dmin, dmax, sizes, added_at, source) VALUES "
        "('Вал 1', '20,00', '20,70', '20,1;20,2;20,2;20,3;20,3;20,3;20,35;20,35;20,35;20,35;20,4;20,4;20,4;20,45;20,45', "
        "'2024-05-06T07:08:09.010Z', 'виміри/травень.csv:3'),"
        "('Вал 2', '20,00', '20,70', '20,1;20,2;20,2;20,3;20,3;20,3;20,35;20,35;20,35;20,35;20,4;20,4;20,4;20,45;20,5', "
        "'2024-05-06T07:08:10.000Z', 'C:\\дані:2024\\b.csv:17'),"
        "('Вал 3', '20,00', '20,70', '20,1;20,2;20,2;20,3;20,3;20,3;20,35;20,35;20,35;20,35;20,4;20,4;20,4;20,45;20,6', "
        "'2024-05-07T00:00:00.000Z', 'window'),"
        "('Вал 4', '20,00', '20,70', '20,1;20,2;20,2;20,3;20,3;20,3;20,35;20,35;20,35;20,35;20,4;20,4;20,4;20,45;20,7', "
        "'2024-05-07T00:00:00.500Z', 'stdin');";
    // Uniqueness rests on a hash, since PostgreSQL limits the size of an index entry and the texts
    // can be long. The lengths keep neighbouring fields apart: "ab" and "c" give 2:ab1:c, while
    // "a" and "bc" give 1:a2:bc.
    if (postgres)
        return "CREATE TABLE brv_schema_version (version integer NOT NULL);"
               "INSERT INTO brv_schema_version (version) VALUES (0);"
               "CREATE TABLE brv_batches (id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, identification text NOT NULL,"
               " dmin text NOT NULL, dmax text NOT NULL, sizes text NOT NULL,"
               " added_at timestamptz(3) NOT NULL DEFAULT statement_timestamp(), source text NOT NULL);"
               "CREATE UNIQUE INDEX brv_batches_content ON brv_batches (md5("
               " length(identification)::text || ':' || identification || length(dmin)::text || ':' || dmin ||"
               " length(dmax)::text || ':' || dmax || length(sizes)::text || ':' || sizes));" +
               rows;
    // Here the four content columns are unique by a table constraint, and the time is a text in
    // the same form that CanonicalTime gives, with no default.
    return "CREATE TABLE brv_schema_version (version INTEGER NOT NULL);"
           "INSERT INTO brv_schema_version (version) VALUES (0);"
           "CREATE TABLE brv_batches (id INTEGER PRIMARY KEY, identification TEXT NOT NULL, dmin TEXT NOT NULL,"
           " dmax TEXT NOT NULL, sizes TEXT NOT NULL, added_at TEXT NOT NULL, source TEXT NOT NULL,"
           " UNIQUE (identification, dmin, dmax, sizes));" +
           rows;
}

TEST(HistoryLayout, AnOlderLayoutIsBroughtUpToDateOnce) {
    const std::string address = Backend().FreshAddress();
    ASSERT_EQ(Backend().Exec(address, Version0(Backend().IsPostgres())), "");
    auto history = Open(address);
    ASSERT_TRUE(history);
    EXPECT_EQ(Backend().Value(address, "SELECT version FROM brv_schema_version"), "1");
    const std::vector<StoredBatch> stored = ReadAll(*history);
    ASSERT_EQ(stored.size(), 4u);
    const Origin origins[] = {{"виміри/травень.csv", 3}, {"C:\\дані:2024\\b.csv", 17}, {}, {"stdin", 0}};
    // The milliseconds must survive the change as well, including the zeros of .010 and .500.
    const char* times[] = {"2024-05-06T07:08:09.010Z", "2024-05-06T07:08:10.000Z", "2024-05-07T00:00:00.000Z", "2024-05-07T00:00:00.500Z"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(stored[i].Texts.Identification, "Вал " + Decimal(static_cast<long>(i + 1)));
        EXPECT_EQ(stored[i].From, origins[i]) << i;
        EXPECT_EQ(stored[i].Texts.Stage, "");
        EXPECT_EQ(stored[i].Station, "");
        EXPECT_EQ(stored[i].AddedAt, times[i]);
        EXPECT_EQ(stored[i].Texts.Sizes.size(), 15u);
    }
    // The unique key holds after the change; new batches carry their stage and station.
    std::vector<NewBatch> again = {MakeBatch("Вал 1", {"20,1", "20,2", "20,2", "20,3", "20,3", "20,3", "20,35", "20,35", "20,35", "20,35",
                                                       "20,4", "20,4", "20,4", "20,45", "20,45"}),
                                   MakeBatch("Вал 5", Sizes15, "друга")};
    // The sizes of the first batch are spelled as in the old row, "20,1" and not "20,10", so it
    // has to be recognised as already there. The second one is new.
    const Counts counts = Add(*history, again);
    EXPECT_EQ(counts.Added, 1);
    EXPECT_EQ(counts.Skipped, 1);
    // The last batch is the one just added, and it carries the default station of Open; the four
    // older ones keep an empty station.
    EXPECT_EQ(ReadAll(*history).back().Station, "Станція 1");

    if (!Backend().IsPostgres()) {
        // The copy beside it is the history as it was, and only one is made.
        EXPECT_EQ(Backend().Value(address + ".v0.backup", "SELECT version FROM brv_schema_version"), "0");
        EXPECT_EQ(Backend().Value(address + ".v0.backup", "SELECT count(*) FROM brv_batches"), "4");
        EXPECT_EQ(Backend().Value(address + ".v0.backup", "SELECT source FROM brv_batches WHERE identification = 'Вал 2'"),
                  "C:\\дані:2024\\b.csv:17");
        // The history is closed first, so the second opening starts from the file alone. It finds
        // version 1 there and must not copy anything again.
        history.reset();
        ASSERT_TRUE(Open(address));
        EXPECT_FALSE(std::filesystem::exists(address + ".v0.backup.1"));
        EXPECT_FALSE(std::filesystem::exists(address + ".v0.backup.partial"));
    }
}

TEST(HistoryLayout, ANewerOrBrokenLayoutIsRefusedAndLeftAsItIs) {
    // The version found is reported only for a layout that is newer than this program knows. For
    // the broken ones the field stays 0.
    struct Case {
        const char* name;
        const char* change;
        Failure kind;
        long found;
    };
    // Each change is made to a sound history of version 1. The second row in "two versions"
    // repeats the number 1, so it is the count of rows that is wrong there and not their values.
    const Case cases[] = {
        {"a newer version", "UPDATE brv_schema_version SET version = 2", Failure::NewerLayout, 2},
        {"a version much newer", "UPDATE brv_schema_version SET version = 1000", Failure::NewerLayout, 1000},
        {"two versions", "INSERT INTO brv_schema_version (version) VALUES (1)", Failure::BrokenLayout, 0},
        {"no version", "DELETE FROM brv_schema_version", Failure::BrokenLayout, 0},
        {"an unknown older version", "UPDATE brv_schema_version SET version = -1", Failure::BrokenLayout, 0},
        {"no version table", "DROP TABLE brv_schema_version", Failure::BrokenLayout, 0},
    };
    for (const Case& c : cases) {
        const std::string address = Backend().FreshAddress();
        {
            // The inner block closes the history before plain SQL changes it, so no connection
            // that already checked the layout is still open.
            auto history = Open(address);
            ASSERT_TRUE(history);
            Add(*history, {MakeBatch("a"), MakeBatch("b")});
        }
        ASSERT_EQ(Backend().Exec(address, c.change), "") << c.name;
        Error error;
        EXPECT_FALSE(OpenHistory(address, {}, error)) << c.name;
        EXPECT_EQ(error.Kind, c.kind) << c.name << ": " << error.Reason;
        EXPECT_EQ(error.Found, c.found) << c.name;
        EXPECT_EQ(error.Where, address);
        // Counted with plain SQL, because the history itself can no longer be opened. Both batches
        // must still be there after the refusal.
        EXPECT_EQ(Backend().Value(address, "SELECT count(*) FROM brv_batches"), "2") << c.name;
    }
}

TEST(HistoryLayout, StationsStartingTogetherCreateTheLayoutOnce) {
    const std::string address = Backend().FreshAddress();
    std::vector<pid_t> children;
    // Unlike the test with four writers, nothing opens the address beforehand, so the four
    // children compete to create the tables.
    for (int w = 0; w < 4; ++w) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Error error;
            std::unique_ptr<History> history = OpenHistory(address, {}, error);
            Counts counts;
            const bool added = history && AddBatches(*history, std::vector<NewBatch>{MakeBatch("станція " + Decimal(w))}, counts, error);
            // std::cerr is not buffered, so the message is out before _exit, which would drop
            // anything still held in a buffer.
            if (!added) std::cerr << "station " << w << ": " << error.Reason << "\n";
            _exit(added ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(Backend().Value(address, "SELECT count(*) FROM brv_batches"), "4");
    // A second station creating the layout as well would leave a second row here, which the next
    // opening would refuse as a broken layout.
    EXPECT_EQ(Backend().Value(address, "SELECT count(*) FROM brv_schema_version"), "1");
}

// ---- SQLite files ------------------------------------------------------

std::string FileBytes(const std::string& path) {
    // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty text.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SqliteHistory, AFileThatIsNoHistoryIsRefusedAndLeftAsItIs) {
    if (Backend().IsPostgres()) GTEST_SKIP() << "SQLite files only";
    const std::string folder = std::filesystem::path(Backend().FreshAddress()).parent_path().string();

    const std::string csv = folder + "/batches.csv";
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before its bytes are read for the comparison.
    std::ofstream(csv) << "Ідентифікація;Dmin;Dmax;D1\nВал;20;20,7;20,1\n";
    const std::string before = FileBytes(csv);
    Error error;
    EXPECT_FALSE(OpenHistory(csv, {}, error));
    EXPECT_EQ(error.Kind, Failure::NotADatabase);
    EXPECT_EQ(FileBytes(csv), before);

    const std::string other = folder + "/notes.sqlite";
    ASSERT_EQ(Backend().Exec(other, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('x')"), "");
    EXPECT_FALSE(OpenHistory(other, {}, error));
    EXPECT_EQ(error.Kind, Failure::NotAHistory);
    // The write-ahead mode is recorded in the database file itself, so switching to it before
    // finding out that this is no history would have changed a stranger's file. "delete" is
    // SQLite's default mode.
    EXPECT_EQ(Backend().Value(other, "PRAGMA journal_mode"), "delete");
    EXPECT_FALSE(std::filesystem::exists(other + "-wal"));

    EXPECT_FALSE(OpenHistory(folder + "/no/such/folder/history.sqlite", {}, error));
    EXPECT_EQ(error.Kind, Failure::CannotOpen);
    EXPECT_EQ(error.SystemError, ENOENT);

    OpenOptions existing;
    // With Create off a missing file must stay missing. SQLite can make an empty file just by
    // opening a path, hence the check below.
    existing.Create = false;
    EXPECT_FALSE(OpenHistory(folder + "/missing.sqlite", existing, error));
    EXPECT_EQ(error.Kind, Failure::CannotOpen);
    EXPECT_FALSE(std::filesystem::exists(folder + "/missing.sqlite"));

    // The default place: its folders are made on first use.
    OpenOptions firstUse;
    firstUse.CreateDirectories = true;
    const std::string deep = folder + "/data/brv/history.sqlite";
    EXPECT_TRUE(OpenHistory(deep, firstUse, error)) << error.Reason;
    // The new folder is open to its owner alone, mode 0700, so other users of the machine cannot
    // reach the history in it.
    EXPECT_EQ(std::filesystem::status(folder + "/data/brv").permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);
    EXPECT_EQ(Backend().Value(deep, "PRAGMA journal_mode"), "wal");
}

// ---- PostgreSQL connections -------------------------------------------

std::string PostgresHost() {
    // Takes what stands between "host=", five characters, and the next "&". Without an "&" the
    // rest of the address is taken, since substr cuts an overlong count to the end of the text.
    const std::string address = Backend().FreshAddress();
    const std::size_t at = address.find("host=") + 5;
    return address.substr(at, address.find('&', at) - at);
}

// Every text of the failure, to look for what must not be in it.
std::string AllTexts(const Error& e) { return e.Where + "|" + e.Host + "|" + e.Port + "|" + e.Database + "|" + e.User + "|" + e.Reason; }

// Sets an environment variable for the length of a block and puts the earlier state back at its
// end, also when an ASSERT leaves the test early. The name is kept as a pointer and must outlive
// the object, which the literals passed here do.
class Environment {
public:
    Environment(const char* name, const std::string& value) : name_(name) {
        // The old value is copied before setenv runs, because that call may change the memory
        // getenv pointed to.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~Environment() {
        // An empty optional means that the variable was not set before, which is not the same as
        // set to an empty text, so it is removed instead of being emptied.
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PostgresHistory, AConnectionThatFailsSaysWhereAndWhy) {
    if (!Backend().IsPostgres()) GTEST_SKIP() << "PostgreSQL only";
    const std::string host = PostgresHost();
    Error error;

    // No server on that socket.
    const std::string empty = std::filesystem::temp_directory_path() / "brv-no-server";
    // The folder exists but no server listens in it, so the failure comes from connecting and not
    // from a missing folder.
    std::filesystem::create_directories(empty);
    EXPECT_FALSE(OpenHistory("postgresql://brv_admin@/brv_test?host=" + empty, {}, error));
    EXPECT_EQ(error.Kind, Failure::CannotConnect);
    EXPECT_EQ(error.Host, empty);
    EXPECT_EQ(error.Database, "brv_test");
    // libpq's own words, in the language of the process's locale; they name the socket.
    EXPECT_NE(error.Reason.find(empty + "/.s.PGSQL.5432"), std::string::npos) << error.Reason;

    // A database that is not there.
    EXPECT_FALSE(OpenHistory("postgresql://brv_admin@/no_such_history?host=" + host, {}, error));
    EXPECT_EQ(error.Kind, Failure::CannotConnect);
    EXPECT_EQ(error.Database, "no_such_history");
    EXPECT_NE(error.Reason.find("\"no_such_history\""), std::string::npos) << error.Reason;

    // A password in the address is refused before anything is tried, and never repeated.
    for (const std::string& address :
         {"postgresql://brv_admin:s3cret-Horse@/brv_test?host=" + host, "postgres:///brv_test?host=" + host + "&password=s3cret-Horse",
          "postgresql://brv_admin:s3cret%2DHorse@/brv_test?host=" + host}) {
        // The password stands in the user part, in a query parameter, and in the user part with
        // its hyphen written as %2D. The search below uses only the letters before the hyphen, so
        // it finds the encoded and the decoded form alike.
        EXPECT_FALSE(OpenHistory(address, {}, error));
        EXPECT_EQ(error.Kind, Failure::PasswordInAddress) << address;
        EXPECT_EQ(AllTexts(error).find("s3cret"), std::string::npos) << AllTexts(error);
    }
    // The bracket of the IPv6 address is not closed, so the address cannot be parsed at all. That
    // is reported apart from a server that does not answer.
    EXPECT_FALSE(OpenHistory("postgresql://[::1/brv", {}, error));
    EXPECT_EQ(error.Kind, Failure::BadAddress);
    EXPECT_FALSE(error.Reason.empty());
}

TEST(PostgresHistory, PasswordsComeFromLibpqsOwnPlacesAndAreNeverRepeated) {
    if (!Backend().IsPostgres()) GTEST_SKIP() << "PostgreSQL only";
    const std::string host = PostgresHost();
    // The statements below can be repeated on the same server: a role outlasts the test, so it is
    // created only when absent, and the schema is dropped and made again to begin without a
    // history. The encryption is set before the password, since it applies at the moment a
    // password is stored.
    const std::string admin = "postgresql://brv_admin@/brv_test?host=" + host;
    // The server asks this role for its password (SCRAM).
    Backend().Exec(admin,
                   "DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'brv_password') THEN "
                   "CREATE ROLE brv_password LOGIN; END IF; END $$;"
                   "SET password_encryption = 'scram-sha-256'; ALTER ROLE brv_password PASSWORD 'Correct-Horse-7';"
                   "DROP SCHEMA IF EXISTS brv_password CASCADE; CREATE SCHEMA brv_password AUTHORIZATION brv_password;");
    // The address names no schema. PostgreSQL's default search path begins with the schema named
    // like the user, so the tables land in the one that belongs to this role.
    const std::string address = "postgresql://brv_password@/brv_test?host=" + host;
    Error error;
    {
        Environment password("PGPASSWORD", "Wrong-Battery-9");
        EXPECT_FALSE(OpenHistory(address, {}, error));
        EXPECT_EQ(error.Kind, Failure::CannotConnect);
        EXPECT_EQ(error.User, "brv_password");
        EXPECT_EQ(error.Host, host);
        EXPECT_EQ(error.Database, "brv_test");
        // These words come from the server and not from libpq, so the process's Ukrainian locale
        // does not translate them.
        EXPECT_NE(error.Reason.find("password authentication failed for user \"brv_password\""), std::string::npos) << error.Reason;
        EXPECT_EQ(AllTexts(error).find("Wrong-Battery"), std::string::npos) << AllTexts(error);
    }
    {
        // libpq treats an empty PGPASSWORD as none and then looks for a password file. Pointing
        // that to a path that is not there keeps a file of the user running the tests from
        // supplying a password.
        Environment noPassword("PGPASSFILE", "/nonexistent");
        Environment password("PGPASSWORD", "");
        EXPECT_FALSE(OpenHistory(address, {}, error));
        EXPECT_EQ(error.Kind, Failure::CannotConnect);
    }
    {
        Environment password("PGPASSWORD", "Correct-Horse-7");
        auto history = OpenHistory(address, {}, error);
        ASSERT_TRUE(history) << error.Reason;
        Counts counts;
        // This batch stays in the schema; the block with the password file reads it back and so
        // shows that it reached the same history.
        EXPECT_TRUE(AddBatches(*history, std::vector<NewBatch>{MakeBatch("з паролем")}, counts, error)) << error.Reason;
    }
    {
        // The password file, readable by its owner only, as libpq demands.
        const std::string file = std::filesystem::temp_directory_path() / "brv-store-test.pgpass";
        std::ofstream(file) << "*:*:brv_test:brv_password:Correct-Horse-7\n";
        // libpq ignores a password file that the group or others can access, so without this step
        // the result would depend on the umask.
        std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        // libpq prefers PGPASSWORD to the file. The guard of the block before has already put that
        // variable back, so the right password set there cannot hide a file that does not work.
        Environment passfile("PGPASSFILE", file);
        auto history = OpenHistory(address, {}, error);
        // A check that does not leave the test, so that the file with the password is removed
        // below even when the opening fails.
        EXPECT_TRUE(history) << error.Reason;
        if (history) {
            EXPECT_EQ(Identifications(ReadAll(*history)), std::vector<std::string>{"з паролем"});
        }
        std::filesystem::remove(file);
    }
}

TEST(PostgresHistory, ADatabaseThatIsNotUtf8IsRefused) {
    if (!Backend().IsPostgres()) GTEST_SKIP() << "PostgreSQL only";
    const std::string host = PostgresHost();
    // Connects to the database postgres, because the one this test needs may not exist yet.
    const std::string admin = "postgresql://brv_admin@/postgres?host=" + host;
    // The database outlasts the test run and CREATE DATABASE has no IF NOT EXISTS, so its presence
    // is asked for first.
    if (Backend().Value(admin, "SELECT 1 FROM pg_database WHERE datname = 'brv_latin1'") != "1") {
        // An encoding other than that of the server's usual template needs template0, and the C
        // locale goes with any encoding.
        ASSERT_EQ(Backend().Exec(admin, "CREATE DATABASE brv_latin1 ENCODING 'LATIN1' TEMPLATE template0 LC_COLLATE 'C' LC_CTYPE 'C'"), "");
    }
    Error error;
    EXPECT_FALSE(OpenHistory("postgresql://brv_admin@/brv_latin1?host=" + host, {}, error));
    EXPECT_EQ(error.Kind, Failure::NotUtf8);
    // The reason is the bare name of the encoding that the database has, not a sentence.
    EXPECT_EQ(error.Reason, "LATIN1");
    // to_regclass gives NULL for a table that is not there, and PostgreSQL writes true as "t". The
    // refusal must come before any table is created.
    EXPECT_EQ(Backend().Value("postgresql://brv_admin@/brv_latin1?host=" + host, "SELECT to_regclass('brv_batches') IS NULL"), "t");
}

}  // namespace
