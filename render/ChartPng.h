#pragma once
// The chart image as a PNG file, fast enough to write one per batch.
#include <QImage>
#include <QString>
#include <string>

#include "common/SaveFile.h"

namespace brv {

// Writes `image` to `path` as a PNG that decodes to exactly its pixels
// (alpha dropped; the chart is opaque), all or nothing. False, with the
// reason in `error` when given, if it cannot be written: an existing file
// stays as it was and no partial file is left.
bool WriteChartPng(const QImage& image, const QString& path, SaveError* error = nullptr, SaveOptions options = {});
// The same for a path as the file system's bytes, which need not be UTF-8.
bool WriteChartPng(const QImage& image, const std::string& path, SaveError* error = nullptr, SaveOptions options = {});

}  // namespace brv
