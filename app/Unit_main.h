#pragma once
// The main window: its controls (built from the layout tables), the control
// lists, the calculation state and the event handlers.
#include <QCheckBox>
#include <QGroupBox>
#include <QHash>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <vector>

#include "app/Platform.h"
#include "common/CalcState.h"
#include "form/FormModel.h"
#include "form/FormView.h"

class QScrollArea;
namespace brv {
class WindowCommands;
}

// The fields with a change handler and the check boxes with a click handler.
#define BRV_EDIT_NUMBERS(X)                                                                                                             \
    X(1)                                                                                                                                \
    X(2)                                                                                                                                \
    X(3)                                                                                                                                \
    X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15) X(16) X(17) X(18) X(19) X(20) X(21) X(22) X(23) X(24) X(25) X(26) \
        X(27) X(28)
#define BRV_CHECKBOX_NUMBERS(X) X(16) X(17) X(18) X(19) X(20) X(21) X(22) X(23) X(24) X(25)

// The Qt binding of the form: builds the controls from the layout table,
// forwards their events to the form's model and carries out what it asks.
class TForm1 : public QWidget, public brv::form::FormView {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    // Event handlers.
    void FormCreate();
    void BitBtn1Click();
#define BRV_DECLARE_EDIT_CHANGE(n) void Edit##n##Change();
    BRV_EDIT_NUMBERS(BRV_DECLARE_EDIT_CHANGE)
#undef BRV_DECLARE_EDIT_CHANGE
#define BRV_DECLARE_CHECKBOX_CLICK(n) void CheckBox##n##Click();
    BRV_CHECKBOX_NUMBERS(BRV_DECLARE_CHECKBOX_CLICK)
#undef BRV_DECLARE_CHECKBOX_CLICK

    // Wipes the chart and hides every result label and the chart's symbol picture.
    void ClearResults();

    const brv::CalcState& State() const { return model_.State(); }
    brv::form::FormModel& Model() { return model_; }
    const brv::form::FormModel& Model() const { return model_; }
    brv::TChartImage* Image3() const { return image3_; }
    brv::TEdit* Edit(int number) const;
    QCheckBox* CheckBox(int number) const;  // 16..25
    QWidget* Control(std::string_view name) const;
    // Menus, shortcuts, files, paste and Enter beyond the layout.
    brv::WindowCommands& Commands() const { return *commands_; }
    // Scrolls the layout, when the window is smaller than it, so that `control` is in view.
    void ScrollTo(QWidget* control);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildLayout();
    void BindEvents();
    void NameForScreenReaders();

    // brv::ResultView
    void SetCaption(std::string_view control, const std::string& caption) override;
    int Left(std::string_view control) const override;
    int Width(std::string_view control) const override;
    void SetLeft(std::string_view control, int left) override;
    void SetTop(std::string_view control, int top) override;
    void Show(std::string_view control) override;

    // brv::InputFields
    std::u32string Text(int field) const override;
    bool Enabled(int field) const override;
    brv::TColor Color(int field) const override;
    void SetColor(int field, brv::TColor color) override;

    // brv::form::FormView
    void SetText(int field, const std::u32string& text) override;
    void InsertText(int field, const std::u32string& text) override;
    void SetEnabled(int field, bool enabled) override;
    std::string Tip(int field) const override;
    void SetTip(int field, const std::string& tip) override;
    bool Checked(int box) const override;
    void SetChecked(int box, bool checked) override;
    void Focus(std::string_view control) override;
    void Hide(std::string_view control) override;
    void ClearChart() override;
    void ResultsShownChanged(bool shown) override;
    void ShowMessage(const std::string& text) override;

    QScrollArea* scroll_ = nullptr;
    QWidget* client_ = nullptr;
    brv::TChartImage* image3_ = nullptr;
    QPushButton* bitBtn1_ = nullptr;
    std::array<brv::TEdit*, 29> edits_{};
    std::array<QCheckBox*, 26> checks_{};  // 16..25
    QHash<QString, QWidget*> controls_;
    bool placed_ = false;
    brv::WindowCommands* commands_ = nullptr;

    brv::form::FormModel model_{*this};
};
