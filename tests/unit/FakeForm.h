/*
 * Keeps the window's state in arrays indexed by field or box number and tells the FormModel it
 * owns about changed texts and check marks. Type, Click and ClickOff take the same SetText and
 * SetChecked path as the model's own calls, and tests then read the public members. Both setters
 * store the new value before they call the model, so a nested call sees the current state, and
 * setting an equal value ends the chain.
 */
#pragma once
// A recording front-end for the form's model. Like a toolkit's widgets, it
// fires the model's change handlers for changes made by code, nested inside
// the call that made them, and only when the value really changes.
#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Fakes.h"
#include "form/FormModel.h"
#include "form/FormView.h"

namespace brv::test {

class FakeForm : public form::FormView {
public:
    FakeForm() {
        // Fills the arrays directly, so no handler runs and changes stays 0. Fields count from 1
        // but DefaultTexts from 0, so field 1 takes entry 0, "20,10".
        for (int f = 1; f <= 28; ++f) {
            texts[At(f)] = U32(DefaultTexts[At(f - 1)]);
            enabled[At(f)] = true;
            colors[At(f)] = clWindow;
        }
        for (int box = 16; box <= 25; ++box) checked[At(box)] = true;
    }
    std::size_t At(int i) const { return static_cast<std::size_t>(i); }

    // What a user does.
    void Type(int field, std::string_view utf8) { SetText(field, U32(utf8)); }
    void Click(int box) { SetChecked(box, !checked[At(box)]); }
    void ClickOff(int box) { SetChecked(box, false); }

    // The optional rows on: 16..n.
    int RowsOn() const {
        // Stops at the first box that is off: with 16, 17 and 19 on but 18 off the result is 17.
        // With box 16 off it is 15.
        int n = 15;
        while (n < 25 && checked[At(n + 1)]) ++n;
        return n;
    }

    // InputFields
    std::u32string Text(int f) const override { return texts[At(f)]; }
    bool Enabled(int f) const override { return enabled[At(f)]; }
    TColor Color(int f) const override { return colors[At(f)]; }
    void SetColor(int f, TColor c) override { colors[At(f)] = c; }

    // ResultView
    void SetCaption(std::string_view, const std::string&) override {}
    int Left(std::string_view) const override { return 0; }
    int Width(std::string_view) const override { return 0; }
    void SetLeft(std::string_view, int) override {}
    void SetTop(std::string_view, int) override {}
    void Show(std::string_view c) override { visible.emplace(c); }

    // FormView
    void SetText(int f, const std::u32string& text) override {
        if (texts[At(f)] == text) return;
        texts[At(f)] = text;
        ++changes;
        model.FieldChanged(f);
    }
    void InsertText(int f, const std::u32string& text) override {
        // Recorded before SetText, so an empty insertion is listed too, though it changes no text
        // and fires no handler.
        inserted.push_back(text);
        SetText(f, texts[At(f)] + text);
    }
    void SetEnabled(int f, bool on) override { enabled[At(f)] = on; }
    std::string Tip(int f) const override { return tips[At(f)]; }
    void SetTip(int f, const std::string& tip) override { tips[At(f)] = tip; }
    bool Checked(int box) const override { return checked[At(box)]; }
    void SetChecked(int box, bool on) override {
        if (checked[At(box)] == on) return;
        checked[At(box)] = on;
        model.CheckBoxToggled(box);
    }
    void Focus(std::string_view c) override { focused = c; }
    void Hide(std::string_view c) override { visible.erase(std::string(c)); }
    void ClearChart() override { ++chartClears; }
    void ResultsShownChanged(bool shown) override { resultsShown.push_back(shown); }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }

    // Constructed before the members below it, so its constructor must not call back into the
    // form.
    form::FormModel model{*this};
    std::array<std::u32string, 29> texts{};
    std::array<bool, 29> enabled{};
    std::array<TColor, 29> colors{};
    std::array<std::string, 29> tips{};
    std::array<bool, 26> checked{};
    std::set<std::string, std::less<>> visible;
    std::vector<std::u32string> inserted;
    std::vector<std::string> messages;
    std::vector<bool> resultsShown;
    std::string focused;
    int changes = 0, chartClears = 0;
};

}  // namespace brv::test
