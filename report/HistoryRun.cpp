/*
 * Connects batches with the history in both directions: HistoryRecorder adds the done ones, and
 * BatchSource hands out batches from a file or from the history through the same calls. The
 * recorder is opened once, then each file goes through StartFile, Add for its batches and
 * FinishFile, which commits them together. An empty addition_ means the current file has no
 * transaction, and Add then does nothing. Store errors from either direction are worded by
 * HistoryFailureText.
 */
#include "report/HistoryRun.h"

#include <clocale>
#include <utility>

#include "common/Numerals.h"
#include "common/SaveFile.h"
#include "report/Messages.h"
#include "report/Writers.h"

namespace brv::report {
namespace {

using store::Failure;

// brv-report speaks English: libpq's own texts too (they follow LC_MESSAGES).
void EnglishLibraryTexts() { std::setlocale(LC_MESSAGES, "C"); }

// An error that names no place is reported under the option's name.
std::string Place(const store::Error& e) { return e.Where.empty() ? std::string("--history") : e.Where; }

std::string Valid(std::string_view text) {
    std::string valid;
    AppendValidUtf8(valid, text);
    return valid;
}

}  // namespace

std::string HistoryFailureText(const store::Error& e) {
    const std::string where = Place(e) + ": ";
    // A system error number takes precedence over the store's own reason. Cases that print
    // e.Reason directly need the store's text, for example the name of an encoding.
    const std::string reason = e.SystemError != 0 ? ErrorDescription(e.SystemError) : e.Reason;
    switch (e.Kind) {
        case Failure::None:
            return {};
        case Failure::NoLocation:
            return "--history: no history named, and no home folder for the default one";
        case Failure::CannotOpen:
            return where + "the history cannot be opened: " + reason;
        case Failure::NotADatabase:
            return where + "not an SQLite database, so not a history; it was left as it is";
        case Failure::NotAHistory:
            return where + "an SQLite database of another program, not a history; it was left as it is";
        case Failure::BadAddress:
            return "--history: the PostgreSQL address cannot be read: " + e.Reason;
        case Failure::PasswordInAddress:
            return "--history: the PostgreSQL address holds a password, so it was not used: give the password in "
                   "~/.pgpass, a service file (~/.pg_service.conf) or PGPASSWORD instead";
        // Host, port, database and user are each named when known: with just a host and a
        // database, the text has "on host" and "database" and goes straight on to the reason.
        case Failure::CannotConnect: {
            std::string text = where + "cannot connect to the history";
            if (!e.Host.empty()) text += " on host " + Quoted(e.Host);
            if (!e.Port.empty()) text += ", port " + e.Port;
            if (!e.Database.empty()) text += ", database " + Quoted(e.Database);
            if (!e.User.empty()) text += ", user " + Quoted(e.User);
            return text + ": " + e.Reason;
        }
        case Failure::NotUtf8:
            return where + "the database " + Quoted(e.Database) + " is encoded in " + e.Reason +
                   "; a history needs UTF8 (CREATE DATABASE ... ENCODING 'UTF8')";
        case Failure::NewerLayout:
            return where + "the history was made by a newer BRV (layout " + DecimalText(e.Found) + "; this one knows up to " +
                   DecimalText(store::SchemaVersion) + "); it was left as it is";
        case Failure::BrokenLayout:
            return where + "not a history as any BRV left it (" + e.Reason + "); it was left as it is";
        case Failure::BackupFailed:
            return where + "the history was not brought up to date, since its copy " + e.Path + " could not be written: " + reason;
        case Failure::NotStorable:
            return where + "the history cannot keep the " + e.Reason + " as it is";
        case Failure::BadTime:
            return where + Quoted(e.Reason) + " is not a time (YYYY-MM-DD or YYYY-MM-DDTHH:MM:SSZ)";
        // Leaves the switch for the general text below, which also serves a kind without a case of
        // its own.
        case Failure::Database:
            break;
    }
    return where + "the history failed: " + e.Reason;
}

bool HistoryRecorder::Open(const std::string& address, const std::string& station, std::string& message) {
    // Comes before the history is opened, so that a failure to connect is already worded in
    // English. It changes the locale of the whole process.
    EnglishLibraryTexts();
    store::OpenOptions options;
    options.Station = station;
    store::Error error;
    history_ = store::OpenHistory(address, options, error);
    if (!history_) message = HistoryFailureText(error);
    return history_ != nullptr;
}

// Needs a successful Open first, since history_ is used unchecked. A failed start leaves addition_
// empty, so the file's batches can still be passed to Add without repeating the message.
bool HistoryRecorder::StartFile(const std::string& path, std::string& message) {
    file_ = path;
    kept_ = 0;
    store::Error error;
    addition_ = history_->StartAdding(error);
    if (!addition_) message = path + ": not added to the history: " + HistoryFailureText(error);
    return addition_ != nullptr;
}

bool HistoryRecorder::Add(const files::BatchInput& batch, std::string& message) {
    if (!addition_) return true;  // the file's start failed and said so
    store::NewBatch added;
    added.Texts.Identification = batch.Identification;
    added.Texts.LowerLimit = batch.LowerLimit;
    added.Texts.UpperLimit = batch.UpperLimit;
    added.Texts.Sizes = batch.Sizes;
    added.Texts.Stage = batch.Stage;
    // A file name is bytes; what the history keeps is UTF-8.
    added.From.File = Valid(batch.File);
    added.From.Line = batch.Line;
    // Checked before the transaction is touched: a batch that cannot be stored is turned away
    // alone, and addition_ stays open for the file's other batches.
    if (const std::string why = store::WhyNotStorable(added); !why.empty()) {
        message = batch.File + ":" + DecimalText(batch.Line) + ": not added to the history: its " + why +
                  " holds a character a history cannot keep (NUL)";
        return false;
    }
    if (addition_->Add(added)) {
        ++kept_;
        return true;
    }
    // The message is built before the reset because the error belongs to the addition. With
    // addition_ gone, later Add calls for this file return at once and FinishFile has nothing to
    // commit, so batches added earlier do not go in either.
    message = file_ + ": not added to the history: " + HistoryFailureText(addition_->error());
    addition_.reset();
    return false;
}

bool HistoryRecorder::FinishFile(bool readToItsEnd, std::string& message) {
    message.clear();
    if (!addition_) return true;  // its start failed and said so
    // Moved into a local so that addition_ is empty on each way out and the transaction object
    // ends with this call, committed or not.
    std::unique_ptr<store::Addition> addition = std::move(addition_);
    // A file that broke off is left uncommitted, even though its batches so far were accepted.
    if (!readToItsEnd) {
        message = file_ + ": not added to the history, since it could not be read to its end";
        return false;
    }
    store::Counts counts;
    if (!addition->Commit(counts)) {
        message = file_ + ": not added to the history: " + HistoryFailureText(addition->error());
        return false;
    }
    // The verb is part of the words given to Counted, so "was" or "were" follows the number
    // skipped.
    message = file_ + ": " + Counted(counts.Added, "batch", "batches") + " added to the history, " +
              Counted(counts.Skipped, "batch was", "batches were") + " there already";
    return true;
}

// Whether history_ is set just picks the branch; what gets opened is path, so for a history the
// caller passes its address there. The column options have no effect on a history. An error from
// opening or from starting to read ends up in error_.
bool BatchSource::Open(const std::string& path, const files::ColumnOptions& column) {
    if (!history_) return file_.Open(path, column);
    EnglishLibraryTexts();
    store::OpenOptions options;
    options.Create = false;  // reading a history that is not there makes none
    store_ = store::OpenHistory(path, options, error_);
    if (store_) reading_ = store_->StartReading({}, error_);
    return reading_ != nullptr;
}

bool BatchSource::Next(files::Item& item) {
    if (!history_) return file_.Next(item);
    // The end of the history and a read error both return false; Failed tells them apart by
    // error_. The error is copied before reading_ is released, and further calls keep returning
    // false with error_ unchanged.
    if (!reading_ || !reading_->Next(stored_)) {
        if (reading_) error_ = reading_->error();
        reading_.reset();
        return false;
    }
    // Replaces whatever item held, a refusal included, with a fresh batch. The texts are copied
    // because stored_ is filled again by the next read.
    files::BatchInput& batch = item.emplace<files::BatchInput>();
    const bool window = stored_.From.FromWindow();
    batch.File = window ? WindowOrigin : stored_.From.File;
    batch.Line = stored_.From.Line;
    batch.RowNumber = static_cast<long>(stored_.Number);
    batch.Stage = stored_.Texts.Stage;
    batch.Identification = stored_.Texts.Identification;
    batch.LowerLimit = stored_.Texts.LowerLimit;
    batch.UpperLimit = stored_.Texts.UpperLimit;
    batch.Sizes = stored_.Texts.Sizes;
    // Places for messages about a batch: its line, cells in the rows format's order.
    batch.IdentificationAt = {batch.Line, 1};
    batch.LowerLimitAt = {batch.Line, 2};
    batch.UpperLimitAt = {batch.Line, 3};
    batch.SizesAt.clear();
    // Sizes follow identification, Dmin and Dmax, so D1 (i = 0) is cell 4 and D15 (i = 14) is cell
    // 18.
    for (std::size_t i = 0; i < batch.Sizes.size(); ++i) batch.SizesAt.push_back({batch.Line, static_cast<int>(i) + 4});
    return true;
}

// No size means the total is unknown, which a caller showing progress must allow for.
std::optional<std::uint64_t> BatchSource::Size() const { return history_ ? std::nullopt : file_.Size(); }

std::uint64_t BatchSource::BytesRead() const { return history_ ? 0 : file_.BytesRead(); }

// Meaningful once Open or Next has returned false: for a history it then tells an error from a
// plain end.
bool BatchSource::Failed() const { return history_ ? static_cast<bool>(error_) : file_.failure() != files::Failure::None; }

std::string BatchSource::FailureLine() const { return history_ ? HistoryFailureText(error_) : MessageLine(file_.error()); }

}  // namespace brv::report
