#pragma once
// brv-report --control-charts: the batches done go into their series as they
// are read; what the outputs need of each batch besides its figures (file,
// line, row, identification, and for the report's batch pages the batch
// itself) goes to a spill store, so that memory holds only the series'
// points (32 bytes a batch) however many batches come.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/Batch.h"
#include "report/BatchRun.h"
#include "report/SpillStore.h"
#include "report/Writers.h"
#include "series/Series.h"

namespace brv::report {

class SeriesRun {
public:
    // keepBatches: keep every batch's texts, to run it again for its report
    // page; histograms: count the sizes for the charts.
    SeriesRun(Format format, bool keepBatches, bool histograms);

    // A batch done (a refused or faulted batch stays out of its series).
    void Add(const BatchInput& batch, const BatchOutcome& outcome);
    // Figures, limits and rules, once every batch is in.
    void Finish() { set_.Finish(); }

    const series::SeriesSet& Set() const { return set_; }

    struct Source {
        std::string_view File;
        long Line = 0, Row = 0;
        std::string_view Identification;
    };
    // Where a point's batch came from; valid until the next call.
    Source SourceOf(const series::Point& point);
    // Each batch kept, in reading order, until `each` returns false.
    void ForEachBatch(const std::function<bool(const BatchInput&)>& each);

    // The notes for standard error since the last call (a file name or
    // identification that is not UTF-8, for JSON and CSV).
    std::vector<std::string> TakeWarnings();
    // The temporary store's failure: the system's error number, 0 while none.
    int StoreError() const { return store_.Error(); }

private:
    std::uint32_t FileIndex(const std::string& file);

    series::SeriesSet set_;
    SpillStore store_;
    bool keepBatches_;
    std::vector<std::string> files_;
    std::unique_ptr<OutputWriter> notes_;  // words the UTF-8 notes as the batch writers do
    std::string record_;
    BatchInput batch_;
};

}  // namespace brv::report
