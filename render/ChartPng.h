#pragma once
// The chart image as a PNG file, fast enough to write one per batch.
#include <QImage>
#include <QString>

namespace brv {

// Writes `image` to `path` as a PNG that decodes to exactly its pixels
// (alpha dropped; the chart is opaque). False, with the reason in `error`
// when given, if it cannot be written; no partial file is left then.
bool WriteChartPng(const QImage& image, const QString& path, QString* error = nullptr);

}  // namespace brv
