#pragma once
// brv-report --history: the batches done are added to the history, a file in
// one transaction, with a line on standard error of how many were added and
// how many were there already; without input files the history's batches are
// read back in the order they were added, one at a time, as batches from a
// file are. Messages are brv-report's: English, one line each.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "files/Batch.h"
#include "files/BatchReader.h"
#include "store/History.h"

namespace brv::report {

// What a failure of the history says, with the history's place
// ("history.sqlite: ..."); a password is never part of it.
std::string HistoryFailureText(const store::Error& error);

// The file name a batch added from the window is reported under.
inline constexpr const char* WindowOrigin = "(вікно BRV)";

// Adds the batches done of each input file.
class HistoryRecorder {
public:
    // An SQLite file is created on first use. False with the message to print.
    bool Open(const std::string& address, const std::string& station, std::string& message);
    bool IsOpen() const { return history_ != nullptr; }

    // A file's transaction begins; false (and nothing is added of the file) with the message to print.
    bool StartFile(const std::string& path, std::string& message);
    // A batch done, for the file's transaction; false with the message to print
    // when the history cannot keep this batch (the file's others still go in).
    bool Add(const files::BatchInput& batch, std::string& message);
    // The file's batches go in, all or none: all when it was read to its end.
    // The line to print (the counts, or why none went in; empty when its
    // start failed); false when none went in now.
    bool FinishFile(bool readToItsEnd, std::string& message);

private:
    std::unique_ptr<store::History> history_;
    std::unique_ptr<store::Addition> addition_;
    std::string file_;
    long kept_ = 0;
};

// Everything brv-report reads batches from: a file, or the history when
// there is no input file. The history's batches come with the file and line
// they were added from (WindowOrigin and line 0 for the window's) and their
// place in the history as their row number.
class BatchSource {
public:
    // A file when `history` is empty, else the history at that address.
    explicit BatchSource(std::optional<std::string> history = std::nullopt) : history_(std::move(history)) {}

    bool Open(const std::string& path, const files::ColumnOptions& column);
    bool Next(files::Item& item);
    // A file's size and how far reading has come; for the history, nothing known.
    std::optional<std::uint64_t> Size() const;
    std::uint64_t BytesRead() const;
    // Whether it could not be read (to its end), and what to print about it.
    bool Failed() const;
    std::string FailureLine() const;

private:
    std::optional<std::string> history_;
    files::BatchReader file_;
    std::unique_ptr<store::History> store_;
    std::unique_ptr<store::Reading> reading_;
    store::StoredBatch stored_;
    store::Error error_;
};

}  // namespace brv::report
