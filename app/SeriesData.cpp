/*
 * Runs the batches through Calculate and adds those that finish to data.Set, while the others
 * leave a message in data.Refused. One canvas and one view serve the whole loop; the state and the
 * fields are new for each batch. Batches must be filled before the call, and Refused is appended
 * to, not cleared.
 */
#include "SeriesData.h"

#include <charconv>

#include "calc/Calculate.h"
#include "chart/Canvas.h"
#include "common/FloatError.h"
#include "files/BatchFields.h"
#include "form/Layout.h"
#include "form/MeasurementsFile.h"
#include "render/ChartView.h"

namespace brv {
namespace {

std::string Number(long n) {
    char digits[24];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

std::string Place(const files::BatchInput& batch) { return "Файл «" + batch.File + "», рядок " + Number(batch.Line); }

}  // namespace

void BuildSeries(SeriesData& data, std::string_view separator) {
    // Numbers only: the stages compute every coordinate, and fault where the
    // window's would, on a canvas without pixels.
    Canvas canvas = Canvas::WithoutPixels(form::ChartImageWidth, form::ChartImageHeight);
    ChartView view(ChartView::Widths::NumbersOnly);
    for (std::size_t i = 0; i < data.Batches.size(); ++i) {
        const files::BatchInput& batch = data.Batches[i].Batch;
        if (std::string why = form::WhyNotNumbers(batch, batch.File); !why.empty()) {
            data.Refused.push_back(std::move(why));
            continue;
        }
        CalcState state;
        // The view is shared, so it is reset before each calculation.
        view.Reset();
        files::BatchFields fields(batch);
        try {
            if (!Calculate(state, fields, canvas, view, separator)) {
                data.Refused.push_back(Place(batch) + ": партію не взято до розрахунку.");
                continue;
            }
        } catch (const FloatError& fault) {
            data.Refused.push_back(Place(batch) + ": " + fault.what() + ".");
            continue;
        }
        // The index i becomes the point's tag, so refused batches leave gaps: if the second of
        // three is refused, the points carry tags 0 and 2.
        data.Set.Add(state.LowerLimit, state.UpperLimit, batch.Stage, series::FiguresOf(state), i, series::SizesOf(state));
    }
    data.Set.Finish();
}

}  // namespace brv
