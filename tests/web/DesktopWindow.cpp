// The desktop window driven by the same steps as the page, for the page tests
// to hold the page against. Reads {"steps": [...]} on standard input, each
// {"type": [field, text]}, {"check": [number, checked]}, {"open": path} or
// {"calculate": true},
// done through the window's own controls and handlers; then writes the
// window's state as JSON: the error boxes and messages shown, each field's text, enabled
// state, colour (0xAARRGGBB) and tip, the check boxes, the result controls
// (caption, left, top, width, visible), every control's place and size, the copied
// results, the accessible role and name of every field, check box, button, group box, result
// and picture as a screen reader gets them, the measurements file the window would save (or why not) and the
// chart area as the window saves it (RGBA, base64).
// Run it under uk_UA.UTF-8: the window takes its decimal mark from there.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <cstdio>

#include "app/MeasurementsFile.h"
#include "app/Platform.h"
#include "app/Unit_main.h"
#include "app/WindowCommands.h"
#include "form/Layout.h"
#include "render/ChartView.h"

int main(int argc, char** argv) {
    brv::UseLayoutFontOnly();
    QApplication app(argc, argv);
    brv::SetUpApplication(app);
    QStringList errors;
    brv::SetErrorReporter([&errors](const QString& message) { errors.append(message); });

    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) return 1;
    const QJsonArray steps = QJsonDocument::fromJson(in.readAll()).object()["steps"].toArray();

    TForm1 form;
    QStringList messages;
    form.Commands().SetMessageReporter([&messages](QWidget*, const QString& message) { messages.append(message); });
    form.show();
    for (const QJsonValue& value : steps) {
        const QJsonObject step = value.toObject();
        if (step.contains("type")) {
            const QJsonArray a = step["type"].toArray();
            form.Edit(a[0].toInt())->setText(a[1].toString());
        } else if (step.contains("check")) {
            const QJsonArray a = step["check"].toArray();
            form.CheckBox(a[0].toInt())->setChecked(a[1].toBool());
        } else if (step.contains("open")) {
            form.Commands().OpenMeasurementsFile(step["open"].toString());
        } else if (step.contains("calculate")) {
            form.findChild<QPushButton*>("BitBtn1")->click();
        }
    }

    QJsonObject out;
    out["errors"] = QJsonArray::fromStringList(errors);
    out["messages"] = QJsonArray::fromStringList(messages);
    QJsonArray fields;
    for (int field = 1; field <= 28; ++field) {
        const brv::TEdit* edit = form.Edit(field);
        fields.append(QJsonObject{{"text", edit->text()},
                                  {"enabled", edit->isEnabled()},
                                  {"argb", static_cast<qint64>(brv::ColorToArgb(edit->Color()))},
                                  {"tip", edit->toolTip()}});
    }
    out["fields"] = fields;
    QJsonArray checks;
    for (int number = 16; number <= 25; ++number) checks.append(form.CheckBox(number)->isChecked());
    out["checks"] = checks;
    QJsonArray controls;
    const brv::ChartView view = form.Commands().View();
    for (const brv::ChartView::Control& c : view.Controls()) {
        const QString name = QString::fromUtf8(c.Name.data(), static_cast<qsizetype>(c.Name.size()));
        const QWidget* control = form.Control(c.Name);
        controls.append(QJsonObject{{"name", name},
                                    {"caption", c.Picture ? QString() : static_cast<const QLabel*>(control)->text()},
                                    {"left", control->x()},
                                    {"top", control->y()},
                                    {"width", control->width()},
                                    {"height", control->height()},
                                    {"visible", !control->isHidden()},
                                    {"chart", control->parentWidget()->objectName() == "GroupBox3"}});
    }
    out["controls"] = controls;
    // Every control of the layout with its place and size in its parent.
    QJsonArray layout;
    static const QRegularExpression named("^(Edit|Label|CheckBox|GroupBox|Image|BitBtn|z)[0-9]+$");
    for (const QWidget* w : form.findChildren<QWidget*>())
        if (named.match(w->objectName()).hasMatch())
            layout.append(
                QJsonObject{{"name", w->objectName()}, {"left", w->x()}, {"top", w->y()}, {"width", w->width()}, {"height", w->height()}});
    out["layout"] = layout;
    // What a screen reader gets for each control a user operates or reads by its group, each
    // result and each picture: role and name.
    QJsonArray accessible;
    static const QRegularExpression operated("^(Edit|CheckBox|GroupBox|BitBtn|Image)[0-9]+$");
    const auto isResult = [](const QString& name) {
        for (std::string_view result : brv::form::ResultValueNames)
            if (name == QLatin1String(result.data(), static_cast<qsizetype>(result.size()))) return true;
        return false;
    };
    for (QWidget* w : form.findChildren<QWidget*>()) {
        if (!operated.match(w->objectName()).hasMatch() && !isResult(w->objectName())) continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        if (!a) continue;
        // A group box frames what it holds (a result and its formula, the limits); Qt gives it no role of its own.
        // A result is the calculation's output (a status in a browser); a formula picture and the chart are images.
        const QAccessible::Role r = a->role();
        const char* role = w->objectName().startsWith("GroupBox") ? "group"
                           : isResult(w->objectName())            ? "status"
                           : w->objectName().startsWith("Image")  ? "image"
                           : r == QAccessible::EditableText       ? "textbox"
                           : r == QAccessible::CheckBox           ? "checkbox"
                           : r == QAccessible::Button             ? "button"
                                                                  : "other";
        accessible.append(QJsonObject{{"name", w->objectName()}, {"role", role}, {"accessibleName", a->text(QAccessible::Name)}});
    }
    out["accessible"] = accessible;
    // Results are shown when the window lets them be copied.
    bool shown = false;
    for (const QAction* action : form.actions())
        if (action->objectName() == "CopyResultsAction") shown = action->isEnabled();
    out["resultsText"] = shown ? form.Commands().ResultsText() : QString();
    // What saving the measurements gives: the file's text, or why not.
    const brv::MeasurementTexts fieldTexts = form.Commands().Fields();
    out["whyNotSavable"] = brv::WhyNotSavable(fieldTexts);
    out["measurementsFile"] = QString::fromUtf8(brv::MeasurementsFileText(fieldTexts));
    const QImage chart = form.Commands().ChartArea().convertToFormat(QImage::Format_RGBA8888);
    out["width"] = chart.width();
    out["height"] = chart.height();
    out["pixels"] = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(chart.constBits()), chart.sizeInBytes()).toBase64());
    const QByteArray json = QJsonDocument(out).toJson(QJsonDocument::Compact);
    return std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout) == static_cast<std::size_t>(json.size()) ? 0 : 1;
}
