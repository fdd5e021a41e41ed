#pragma once
// The printable report: a PDF file with one A4 page per batch, written page
// by page, so that a report of thousands of batches never holds more than
// the page being drawn.
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/SaveFile.h"

class QPainter;

namespace brv {

class Canvas;
class ChartView;

// What one page shows. Numbers come as texts, as typed or as the calculation
// formatted them.
struct ReportPage {
    QString Identification;
    QString Date;                                         // as it is to be printed, e.g. "16.12.2026"
    std::vector<QString> Sizes;                           // D1..Dn as typed; n is their count
    QString LowerLimit, UpperLimit;                       // Dmin and Dmax as typed
    const ChartView* View = nullptr;                      // after the calculation: the result captions and the chart's controls
    const Canvas* Chart = nullptr;                        // the chart image; null leaves the chart out
    std::vector<std::pair<QString, QString>> Capability;  // (name, value) rows of the capability figures
    QString Verdict;                                      // one line, or more separated by '\n'
};

// Where the page puts the chart, in points from the page's top-left corner.
// A chart pixel is 0.45 pt, 1/160 inch, and the chart starts on a whole
// chart pixel of the page: rendered at a multiple of 160 dpi, every chart
// pixel falls on whole device pixels.
inline constexpr double ReportChartPixel = 0.45;
inline constexpr int ReportChartLeftPixels = 97, ReportChartTopPixels = 900;
inline constexpr double ReportChartLeft = ReportChartLeftPixels * ReportChartPixel;  // 43.65 pt
inline constexpr double ReportChartTop = ReportChartTopPixels * ReportChartPixel;    // 405 pt

// Paints a canvas as filled rectangles, one path per colour (sharp at any
// zoom), in canvas pixels from the painter's origin.
void DrawCanvasShapes(QPainter& painter, const Canvas& canvas);

class ReportPdf {
public:
    ReportPdf();
    ~ReportPdf();  // a report not finished is abandoned
    ReportPdf(const ReportPdf&) = delete;
    ReportPdf& operator=(const ReportPdf&) = delete;

    // The report is written all or nothing (common/SaveFile): an existing
    // file at `path` is replaced only by Finish. Each returns false, with the
    // reason in `error` when given, when the file cannot be created or
    // written (the report is then abandoned), or when called out of order
    // (nothing changes).
    bool Open(const QString& path, SaveError* error = nullptr, SaveOptions options = {});
    // The same for a path as the file system's bytes, which need not be UTF-8.
    bool Open(const std::string& path, SaveError* error = nullptr, SaveOptions options = {});
    // Draws the page; the page before it is written now.
    bool AddPage(const ReportPage& page, SaveError* error = nullptr);
    // The same for a page of another kind: `draw` paints it in points from
    // the A4 page's top-left corner and is given the page's number.
    bool AddDrawnPage(const std::function<void(QPainter&, int)>& draw, SaveError* error = nullptr);
    // Writes the last page and puts the report in place.
    bool Finish(SaveError* error = nullptr);
    // Drops the report: an existing file stays as it was, nothing new is left.
    void Abandon();

    int Pages() const { return pages_; }

private:
    class SaveDevice;
    struct Writer;
    // A call out of order: the report stays as it was.
    bool Refuse(const char* reason, SaveError* error);
    // The file cannot be written: the report is abandoned.
    bool Fail(const SaveError& reason, SaveError* error);

    std::unique_ptr<Writer> writer_;
    int pages_ = 0;
};

}  // namespace brv
