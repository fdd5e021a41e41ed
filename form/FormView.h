#pragma once
// What the form's model asks of a front-end, beyond reading and painting the
// fields (InputFields) and placing the results (ResultView).
//
// Changes made through this interface fire the front-end's change events as a
// user's changes do: a field set to a different text calls
// FormModel::FieldChanged, a check box set to the other state calls
// FormModel::CheckBoxToggled, nested inside the call that made the change.
// The model's rules are written for that re-entry.
#include <string>
#include <string_view>

#include "common/ResultView.h"
#include "input/InputFields.h"

namespace brv::form {

class FormView : public InputFields, public ResultView {
public:
    // InputFields::SetColor sets only the colour: the model sets the tip that goes with it.
    // Fields are numbered as in InputFields (1..28); texts are as typed.
    virtual void SetText(int field, const std::u32string& text) = 0;
    // Puts `text` in place of the field's selection, at its cursor.
    virtual void InsertText(int field, const std::u32string& text) = 0;
    virtual void SetEnabled(int field, bool enabled) = 0;
    // The tip a field shows (UTF-8); empty for none.
    virtual std::string Tip(int field) const = 0;
    virtual void SetTip(int field, const std::string& tip) = 0;
    // The check boxes of the optional rows, numbered as their fields: 16..25.
    virtual bool Checked(int box) const = 0;
    virtual void SetChecked(int box, bool checked) = 0;
    // Moves the keyboard focus to the control of that name, bringing it into
    // view; a field's text is selected, so that what is typed replaces it.
    virtual void Focus(std::string_view control) = 0;
    virtual void Hide(std::string_view control) = 0;
    // Wipes the chart image.
    virtual void ClearChart() = 0;
    // Whether results are shown changed: what exports them follows (UTF-8).
    virtual void ResultsShownChanged(bool shown) = 0;
    // A message the user must read, in a modal box (UTF-8).
    virtual void ShowMessage(const std::string& text) = 0;
};

}  // namespace brv::form
