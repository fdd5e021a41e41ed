#pragma once
// Batches in the rows format brv-report reads (identification;Dmin;Dmax;D1;...;Dn),
// with a stage line wherever the stage changes, so that reading the output
// gives the same batches with the same texts and stages: a history exported
// this way and read into an empty one is the same history.
#include <memory>

#include "report/Writers.h"

namespace brv::report {

std::unique_ptr<OutputWriter> MakeRowsWriter();

}  // namespace brv::report
