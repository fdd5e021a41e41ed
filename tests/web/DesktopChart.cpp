// The desktop's chart area for one batch, for the page tests to hold the
// page's chart against: reads {"texts": [28 field texts], "enabled": [28]}
// on standard input, runs the calculation as the window does (decimal comma)
// and writes {"outcome", "colors", "width", "height", "pixels" (RGBA,
// base64), "controls": [{name, caption, left, top, width, height, visible}]}.
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <cstdio>

#include "calc/Calculate.h"
#include "chart/Canvas.h"
#include "common/FloatError.h"
#include "render/ChartImage.h"
#include "render/ChartView.h"
#include "render/Fonts.h"

namespace {

// Stands in for the window's input fields. Callers number fields from 1 and the arrays start at 0,
// hence the field - 1 in each accessor. Colours set during the calculation are kept here and read
// back for the output.
class Fields : public brv::InputFields {
public:
    Fields(const QJsonArray& texts, const QJsonArray& enabled) {
        for (int i = 0; i < 28; ++i) {
            // An index past the end of a QJsonArray yields an undefined value, so a missing entry
            // becomes an empty text and a disabled field.
            const QList<uint> chars = texts[i].toString().toUcs4();
            texts_[i] = std::u32string(chars.begin(), chars.end());
            enabled_[i] = enabled[i].toBool();
            colors_[i] = enabled_[i] ? brv::clWindow : brv::clBtnFace;
        }
    }
    std::u32string Text(int field) const override { return texts_[field - 1]; }
    bool Enabled(int field) const override { return enabled_[field - 1]; }
    brv::TColor Color(int field) const override { return colors_[field - 1]; }
    void SetColor(int field, brv::TColor color) override { colors_[field - 1] = color; }

private:
    std::u32string texts_[28];
    bool enabled_[28];
    brv::TColor colors_[28];
};

}  // namespace

int main(int argc, char** argv) {
    brv::UseLayoutFontOnly();
    QGuiApplication app(argc, argv);
    if (!brv::LoadLayoutFont()) return 1;
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) return 1;
    // Input that is not valid JSON gives an empty object, and the run goes on with 28 empty,
    // disabled fields.
    const QJsonObject batch = QJsonDocument::fromJson(in.readAll()).object();
    Fields fields(batch["texts"].toArray(), batch["enabled"].toArray());

    brv::CalcState state;
    brv::Canvas canvas(brv::ChartImageWidth, brv::ChartImageHeight);
    canvas.FillRect(0, 0, canvas.Width(), canvas.Height());
    brv::ChartView view;
    QString outcome = "calculated";
    try {
        if (!brv::Calculate(state, fields, canvas, view, ",")) outcome = "refused";
    } catch (const brv::FloatError& error) {
        // The error's text becomes the outcome and the run continues, so the output still carries
        // what was drawn and shown before the calculation stopped.
        outcome = QString::fromUtf8(error.what());
    }
    // RGBA8888 fixes the byte order as R, G, B, A on any machine. At four bytes a pixel the rows
    // need no padding, so the buffer is exactly width * height * 4 bytes.
    const QImage chart = brv::ChartImage(canvas, view).convertToFormat(QImage::Format_RGBA8888);

    QJsonObject out;
    out["outcome"] = outcome;
    QJsonArray colors;
    for (int field = 1; field <= 28; ++field) colors.append(static_cast<qint64>(fields.Color(field)));
    out["colors"] = colors;
    out["width"] = chart.width();
    out["height"] = chart.height();
    out["pixels"] = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(chart.constBits()), chart.sizeInBytes()).toBase64());
    QJsonArray controls;
    for (const brv::ChartView::Control& c : view.Controls())
        controls.append(QJsonObject{{"name", QString::fromUtf8(c.Name.data(), static_cast<qsizetype>(c.Name.size()))},
                                    {"caption", QString::fromStdString(c.Caption)},
                                    {"left", c.Left},
                                    {"top", c.Top},
                                    {"width", c.Width},
                                    {"height", c.Height},
                                    {"visible", c.Visible}});
    out["controls"] = controls;
    const QByteArray json = QJsonDocument(out).toJson(QJsonDocument::Compact);
    // The exit code tells only whether the whole JSON was written: a refused batch or a floating
    // point error still returns 0, with the reason in "outcome".
    return std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout) == static_cast<std::size_t>(json.size()) ? 0 : 1;
}
