#pragma once
// The name a save dialog offers: the identification and the date, made safe
// as a file name on any common file system.
#include <QDate>
#include <QString>

namespace brv {

// "<identification>_<yyyy-MM-dd>.<extension>": each run of white space and
// of characters that file systems refuse or shells treat specially becomes
// one '_',
// dots, blanks and dashes at the ends go, and the name is cut to 80
// characters. "BRV" stands in for an identification with nothing left.
QString SuggestedFileName(const QString& identification, const QDate& date, const QString& extension);

}  // namespace brv
