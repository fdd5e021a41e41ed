/*
 * Bridges QString to form::SafeFileStem, passing UTF-8 in both directions.
 */
#include "FileNames.h"

#include "form/FileNames.h"

namespace brv {

QString SafeFileStem(const QString& identification) { return QString::fromStdString(form::SafeFileStem(identification.toStdString())); }

}  // namespace brv
