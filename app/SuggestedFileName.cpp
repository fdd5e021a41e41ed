/*
 * Hands the date to the form's core as yyyy-MM-dd text, with all strings crossing over as UTF-8.
 */
#include "SuggestedFileName.h"

#include "form/FileNames.h"

namespace brv {

QString SuggestedFileName(const QString& identification, const QDate& date, const QString& extension) {
    return QString::fromStdString(
        form::SuggestedFileName(identification.toStdString(), date.toString(Qt::ISODate).toStdString(), extension.toStdString()));
}

}  // namespace brv
