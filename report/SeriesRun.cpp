/*
 * Takes batches as they are done, keeps their figures in set_ and writes the rest of each as a
 * record to store_, whose position travels with the point as its tag. Add() writes the fields in
 * one fixed order; SourceOf() reads the front part for a single point, and ForEachBatch() reads
 * whole records from start to end. All three must change together, as nothing in a record tells
 * which field is which.
 */
#include "SeriesRun.h"

#include <cstring>
#include <utility>

namespace brv::report {
namespace {

template <class T>
void Put(std::string& out, T value) {
    // Bytes go in the machine's own order and size, so Get() must be called with the very type
    // that was put.
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    out.append(bytes, sizeof value);
}

void PutText(std::string& out, std::string_view text) {
    Put(out, static_cast<std::uint32_t>(text.size()));
    out.append(text);
}

// Reads back what Put and PutText wrote.
class Fields {
public:
    explicit Fields(std::string_view record) : rest_(record) {}
    template <class T>
    T Get() {
        T value{};
        // A record too short gives zero, and Text() cuts its length to what is left, so a read
        // never runs past the end.
        if (rest_.size() < sizeof value) return value;
        std::memcpy(&value, rest_.data(), sizeof value);
        rest_.remove_prefix(sizeof value);
        return value;
    }
    std::string_view Text() {
        const auto size = std::min<std::size_t>(Get<std::uint32_t>(), rest_.size());
        const std::string_view text = rest_.substr(0, size);
        rest_.remove_prefix(size);
        return text;
    }

private:
    std::string_view rest_;
};

// Only the notes about bytes that are not UTF-8, which JSON and CSV replace.
class Utf8Notes final : public OutputWriter {
public:
    void Batch(const BatchInput& batch, const BatchOutcome&, std::string&) override { WarnIfNotUtf8(batch); }
};

}  // namespace

SeriesRun::SeriesRun(Format format, bool keepBatches, bool histograms) : keepBatches_(keepBatches) {
    set_.KeepHistograms(histograms);
    if (format != Format::Text) notes_ = std::make_unique<Utf8Notes>();
}

std::uint32_t SeriesRun::FileIndex(const std::string& file) {
    // Only the last name is compared, which suffices while a file's batches come together; a name
    // that comes back later gets a second entry, and older indexes stay right.
    if (files_.empty() || files_.back() != file) files_.push_back(file);
    return static_cast<std::uint32_t>(files_.size() - 1);
}

void SeriesRun::Add(const BatchInput& batch, const BatchOutcome& outcome) {
    if (notes_) {
        std::string none;
        notes_->Batch(batch, outcome, none);
    }
    record_.clear();
    // The first four fields are written whatever keepBatches_ is, so SourceOf() needs no check of
    // it. With `A1` as identification they take 4 + 8 + 8 + 4 + 2 = 26 bytes, the second 4 being
    // the text's length.
    Put(record_, FileIndex(batch.File));
    Put(record_, static_cast<std::int64_t>(batch.Line));
    Put(record_, static_cast<std::int64_t>(batch.RowNumber));
    PutText(record_, batch.Identification);
    if (keepBatches_) {
        PutText(record_, batch.LowerLimit);
        PutText(record_, batch.UpperLimit);
        PutText(record_, batch.Stage);
        Put(record_, static_cast<std::uint32_t>(batch.Sizes.size()));
        for (const std::string& size : batch.Sizes) PutText(record_, size);
    }
    const std::uint64_t tag = store_.Append(record_);
    const CalcState& s = outcome.State;
    set_.Add(s.LowerLimit, s.UpperLimit, batch.Stage, series::FiguresOf(s), tag, series::SizesOf(s));
}

SeriesRun::Source SeriesRun::SourceOf(const series::Point& point) {
    Fields fields(store_.Read(point.Tag));
    Source source;
    const auto file = fields.Get<std::uint32_t>();
    source.File = file < files_.size() ? std::string_view(files_[file]) : std::string_view();
    source.Line = static_cast<long>(fields.Get<std::int64_t>());
    source.Row = static_cast<long>(fields.Get<std::int64_t>());
    source.Identification = fields.Text();
    return source;
}

void SeriesRun::ForEachBatch(const std::function<bool(const BatchInput&)>& each) {
    if (!keepBatches_) return;
    // The records lie one after the other in reading order.
    for (std::uint64_t offset = 0; offset < store_.End();) {
        const std::string_view record = store_.Read(offset);
        if (store_.Failed()) return;
        offset += SpillStore::Overhead + record.size();
        Fields fields(record);
        // batch_ is used again for each record, so `each` must copy what it wants to keep.
        BatchInput& b = batch_;
        const auto file = fields.Get<std::uint32_t>();
        b.File = file < files_.size() ? files_[file] : std::string();
        b.Line = static_cast<long>(fields.Get<std::int64_t>());
        b.RowNumber = static_cast<long>(fields.Get<std::int64_t>());
        b.Identification.assign(fields.Text());
        b.LowerLimit.assign(fields.Text());
        b.UpperLimit.assign(fields.Text());
        b.Stage.assign(fields.Text());
        b.Sizes.resize(fields.Get<std::uint32_t>());
        for (std::string& size : b.Sizes) size.assign(fields.Text());
        // Only the line was stored, so the positions are rebuilt from it with 0 as the second
        // value.
        b.SizesAt.assign(b.Sizes.size(), files::Location{b.Line, 0});
        b.IdentificationAt = b.LowerLimitAt = b.UpperLimitAt = {b.Line, 0};
        if (!each(b)) return;
    }
}

std::vector<std::string> SeriesRun::TakeWarnings() { return notes_ ? notes_->TakeWarnings() : std::vector<std::string>(); }

}  // namespace brv::report
