/*
 * Converts the fields, the captions and the separator to std::string, lets form::ResultsText
 * compose the block and returns it as a QString.
 */
#include "ResultsText.h"

#include "form/ResultsText.h"

namespace brv {

QString ResultsText(const MeasurementTexts& inputs, const CalcState& state, const ResultCaptions& captions, const QString& separator) {
    form::ResultCaptions texts;
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = captions[i].toStdString();
    return QString::fromStdString(form::ResultsText(ToForm(inputs), state, texts, separator.toStdString()));
}

}  // namespace brv
