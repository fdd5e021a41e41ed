/*
 * Each function passes its arguments to its namesake in form/ and turns the std::string it returns
 * into a QString.
 */
#include "FieldHints.h"

#include "form/FieldHints.h"

namespace brv {

QString FieldName(int field) { return QString::fromStdString(form::FieldName(field)); }

QString NumberHint(std::u32string_view text, int position) { return QString::fromStdString(form::NumberHint(text, position)); }

QString EmptyIdentificationHint() { return QString::fromStdString(form::EmptyIdentificationHint()); }

}  // namespace brv
