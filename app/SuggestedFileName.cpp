#include "SuggestedFileName.h"

#include "render/FileNames.h"

namespace brv {

QString SuggestedFileName(const QString& identification, const QDate& date, const QString& extension) {
    QString stem = SafeFileStem(identification);
    if (stem.isEmpty()) stem = QStringLiteral("BRV");
    return stem + QLatin1Char('_') + date.toString(Qt::ISODate) + QLatin1Char('.') + extension;
}

}  // namespace brv
