#pragma once
// Identifications made safe as parts of file names: saved charts and reports
// are named after the batch they show.
#include <QString>

namespace brv {

// Each run of white space and of characters that file systems refuse or
// shells treat specially becomes one '_'; dots, underscores and dashes at the
// ends go; the stem is cut to 80 characters (never half a character). Empty
// when nothing is left.
QString SafeFileStem(const QString& identification);

}  // namespace brv
