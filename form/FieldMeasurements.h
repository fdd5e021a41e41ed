#pragma once
// The form's fields (FieldTexts: the sizes in use and the other three fields)
// as the UTF-8 texts a measurements file and the results' text take, and back.
#include "form/FormModel.h"
#include "form/MeasurementsFile.h"
#include "form/Utf8.h"

namespace brv::form {

inline Measurements ToMeasurements(const FieldTexts& fields) {
    Measurements texts{ToUtf8(fields.Identification), ToUtf8(fields.LowerLimit), ToUtf8(fields.UpperLimit), {}};
    texts.Sizes.reserve(fields.Sizes.size());
    for (const std::u32string& size : fields.Sizes) texts.Sizes.push_back(ToUtf8(size));
    return texts;
}

inline FieldTexts ToFieldTexts(const Measurements& texts) {
    FieldTexts fields{{}, FromUtf8(texts.Identification), FromUtf8(texts.LowerLimit), FromUtf8(texts.UpperLimit)};
    fields.Sizes.reserve(texts.Sizes.size());
    for (const std::string& size : texts.Sizes) fields.Sizes.push_back(FromUtf8(size));
    return fields;
}

}  // namespace brv::form
