// Fuzzes one whole calculation on the core: 27 number texts, the
// identification text and the number of enabled optional fields, run on a
// 1129 x 505 chart with ',' as the separator. The calculation must end either
// normally or with exactly one FloatError carrying one of the three texts;
// nothing else may escape. Around that:
//  - every field read is painted once, InvalidFieldColor exactly when its
//    code is non-zero (Edit26: when empty); disabled optional fields are not
//    painted and their sizes are 0;
//  - a failed gate leaves every result control and the picture untouched;
//  - a fault before any result is an overflow: of T = Dmax - Dmin, or of
//    the reading, which stops at a field whose value is beyond the double
//    range and leaves it and the fields after it unpainted;
//    a division by zero or an invalid operation comes after the four
//    statistics labels, and a division by zero only from an empty axis range;
//  - a finished calculation shows the four statistics, the eleven tick
//    labels, the axis caption and the dimension captions of its zones;
//  - pressing the button again with the same inputs gives the same outcome,
//    captions, positions and picture;
//  - the press runs under the users' uk_UA.UTF-8 numeric locale, and the same
//    press under the C library's "C" locale gives the same everything: field
//    colours, state, captions, positions and picture.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "calc/Calculate.h"
#include "common/FloatError.h"
#include "input/NumberRule.h"
#include "input/ReadInputs.h"

namespace {

using namespace brv;

constexpr std::size_t FieldCount = 28;

// The window's default texts (D1..D25, identification, Dmin, Dmax); a field
// the input does not reach keeps its default, so short inputs get deep.
const std::array<std::u32string, FieldCount> Defaults{U"20,10", U"20,20", U"20,20", U"20,30", U"20,30",    U"20,30", U"20,35",
                                                      U"20,35", U"20,35", U"20,35", U"20,40", U"20,40",    U"20,40", U"20,45",
                                                      U"20,45", U"20,45", U"20,50", U"20,50", U"20,60",    U"20,60", U"20,70",
                                                      U"20,75", U"20,80", U"21,00", U"20,55", U"Партія 7", U"20,00", U"20,70"};

class Fields : public InputFields {
public:
    std::array<std::u32string, FieldCount + 1> text{};
    std::array<bool, FieldCount + 1> enabled{};
    std::array<TColor, FieldCount + 1> color{};
    std::array<int, FieldCount + 1> paints{};

    std::u32string Text(int f) const override { return text.at(static_cast<std::size_t>(f)); }
    bool Enabled(int f) const override { return enabled.at(static_cast<std::size_t>(f)); }
    TColor Color(int f) const override { return color.at(static_cast<std::size_t>(f)); }
    void SetColor(int f, TColor c) override {
        color.at(static_cast<std::size_t>(f)) = c;
        ++paints.at(static_cast<std::size_t>(f));
    }
};

class Recorder : public ResultView {
public:
    struct Control {
        std::string Caption;
        int Left = 0, Top = 0;
        bool Visible = false;
        bool operator==(const Control&) const = default;
    };
    std::map<std::string, Control, std::less<>> controls;
    int calls = 0;

    void SetCaption(std::string_view c, const std::string& caption) override {
        ++calls;
        controls[std::string(c)].Caption = caption;
    }
    int Left(std::string_view c) const override {
        if (c == "Image3") return 16;
        const auto it = controls.find(c);
        return it == controls.end() ? 0 : it->second.Left;
    }
    // Labels grow with their captions, 7 pixels a character; Image4 is fixed.
    int Width(std::string_view c) const override {
        if (c == "Image4") return 52;
        const auto it = controls.find(c);
        return it == controls.end() ? 0 : 7 * static_cast<int>(it->second.Caption.size());
    }
    void SetLeft(std::string_view c, int left) override {
        ++calls;
        controls[std::string(c)].Left = left;
    }
    void SetTop(std::string_view c, int top) override {
        ++calls;
        controls[std::string(c)].Top = top;
    }
    void Show(std::string_view c) override {
        ++calls;
        controls[std::string(c)].Visible = true;
    }
    bool Visible(std::string_view c) const {
        const auto it = controls.find(c);
        return it != controls.end() && it->second.Visible;
    }
};

struct Outcome {
    std::optional<FloatError::Kind> Error;
};

Outcome Run(CalcState& state, Fields& fields, Canvas& image, Recorder& view) {
    Outcome outcome;
    try {
        Calculate(state, fields, image, view, ",");
    } catch (const FloatError& error) {
        const std::string_view text = error.what();
        const char* expected = error.kind() == FloatError::Kind::DivisionByZero     ? "Floating point division by zero"
                               : error.kind() == FloatError::Kind::InvalidOperation ? "Invalid floating point operation"
                                                                                    : "Floating point overflow";
        BRV_FUZZ_CHECK(text == expected, std::string(text));
        outcome.Error = error.kind();
    } catch (const std::exception& other) {
        brv::fuzz::Fail("only FloatError escapes a calculation", other.what());
    } catch (...) {
        brv::fuzz::Fail("only FloatError escapes a calculation", "unknown exception");
    }
    return outcome;
}

constexpr int ImageWidth = 1129, ImageHeight = 505;
constexpr std::size_t PixelBytes = std::size_t{ImageWidth} * ImageHeight * sizeof(std::uint32_t);

// The chart image and its copies live for the whole run, as the window's
// does: a fresh 2 MB picture per input would spend most of the time in the
// allocator.
Canvas& Image() {
    static Canvas image(ImageWidth, ImageHeight);
    return image;
}

bool AllWhite(const Canvas& image) {
    static const std::vector<std::uint8_t> white(PixelBytes, 0xFF);
    return std::memcmp(image.Bits(), white.data(), PixelBytes) == 0;
}

template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool SameState(const CalcState& a, const CalcState& b) {
    return SameBits(a.Sizes, b.Sizes) && a.SampleSize == b.SampleSize && SameBits(a.LowerLimit, b.LowerLimit) &&
           SameBits(a.UpperLimit, b.UpperLimit) && a.ParseCodes == b.ParseCodes && SameBits(a.ToleranceField, b.ToleranceField) &&
           SameBits(a.MeanSize, b.MeanSize) && SameBits(a.StdDev, b.StdDev) && SameBits(a.ScatterField, b.ScatterField) &&
           SameBits(a.ScatterLow, b.ScatterLow) && SameBits(a.ScatterHigh, b.ScatterHigh) && a.AxisBaseline == b.AxisBaseline &&
           SameBits(a.RangeValues, b.RangeValues) && SameBits(a.AxisMin, b.AxisMin) && SameBits(a.AxisMax, b.AxisMax) &&
           SameBits(a.AxisScale, b.AxisScale) && SameBits(a.SmallestSize, b.SmallestSize) && SameBits(a.LargestSize, b.LargestSize);
}

// One press of the button on the typed fields, from a state and picture as
// an earlier calculation might have left them.
Outcome PressOnce(const Fields& typed, Fields& fields, CalcState& state, Canvas& image, Recorder& view) {
    fields = typed;
    state = CalcState{};
    // Results of an earlier calculation must not matter: start from garbage.
    state.Sizes.fill(-7.5);
    state.ParseCodes.fill(3);
    state.AxisMin = state.AxisMax = 1;
    std::memset(image.Bits(), 0xFF, PixelBytes);  // white
    image.pen() = Pen{};
    image.MoveTo(0, 0);
    return Run(state, fields, image, view);
}

std::string Inputs(const Fields& fields, int optional) {
    std::string out = "enabled optional fields: " + std::to_string(optional) + "\n";
    for (std::size_t f = 1; f <= FieldCount; ++f) out += "Edit" + std::to_string(f) + " = " + brv::fuzz::Show(fields.text[f]) + "\n";
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brv::fuzz::NumericLocales::Report("fuzz_calculation");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 4096) return 0;
    const int optional = data[0] % 11;
    brv::fuzz::TextReader reader(data + 1, size - 1);

    Fields entered;
    for (std::size_t f = 1; f <= FieldCount; ++f) {
        entered.text[f] = reader.AtEnd() ? Defaults[f - 1] : reader.Until(U'\n');
        entered.enabled[f] = f < FirstOptionalField || f > LastOptionalField || static_cast<int>(f) < FirstOptionalField + optional;
        entered.color[f] = clWindow;
    }
    const std::string inputs = Inputs(entered, optional);

    const brv::fuzz::NumericLocales& locales = brv::fuzz::NumericLocales::Get();
    const brv::fuzz::UseLocale ukrainian(locales.Ukrainian);
    Fields fields;
    CalcState state;
    Canvas& image = Image();
    Recorder view;
    const Outcome outcome = PressOnce(entered, fields, state, image, view);
    static std::vector<std::uint8_t> picture(PixelBytes);
    std::memcpy(picture.data(), image.Bits(), PixelBytes);

    // The same press under "C".
    {
        const brv::fuzz::UseLocale c(locales.C);
        Fields fieldsInC;
        CalcState stateInC;
        Recorder viewInC;
        const Outcome outcomeInC = PressOnce(entered, fieldsInC, stateInC, image, viewInC);
        BRV_FUZZ_CHECK(outcomeInC.Error == outcome.Error, inputs + "outcome under C");
        BRV_FUZZ_CHECK(fieldsInC.color == fields.color && fieldsInC.paints == fields.paints, inputs + "field colours under C");
        BRV_FUZZ_CHECK(SameState(stateInC, state), inputs + "calculation state under C");
        BRV_FUZZ_CHECK(viewInC.controls == view.controls && viewInC.calls == view.calls, inputs + "captions and positions under C");
        BRV_FUZZ_CHECK(std::memcmp(picture.data(), image.Bits(), PixelBytes) == 0, inputs + "picture under C");
    }

    // Sample size and painting of the fields.
    BRV_FUZZ_CHECK(state.SampleSize == 15 + optional, inputs);
    // Edit28 is read last: once it is painted, the reading is complete.
    const bool reachedGate = fields.paints[UpperLimitField] == 1;
    BRV_FUZZ_CHECK(reachedGate || outcome.Error, inputs + "reading ended early without a fault");
    if (reachedGate) {
        BRV_FUZZ_CHECK(fields.paints[IdentificationField] == 1, inputs);
        BRV_FUZZ_CHECK((fields.color[IdentificationField] == InvalidFieldColor) == fields.text[IdentificationField].empty(), inputs);
        for (int f = 1; f <= static_cast<int>(FieldCount); ++f) {
            if (f == IdentificationField) continue;
            const std::size_t i = static_cast<std::size_t>(f);
            const int slot = f <= LastOptionalField ? f : f - 1;
            const std::int32_t code = state.ParseCodes[static_cast<std::size_t>(slot)];
            if (!fields.enabled[i]) {
                BRV_FUZZ_CHECK(fields.paints[i] == 0 && code == 0 && state.Sizes[i] == 0, inputs + "disabled Edit" + std::to_string(f));
                continue;
            }
            BRV_FUZZ_CHECK(fields.paints[i] == 1, inputs + "Edit" + std::to_string(f));
            BRV_FUZZ_CHECK(code >= 0 && static_cast<std::size_t>(code) <= fields.text[i].size() + 1, inputs);
            BRV_FUZZ_CHECK((fields.color[i] == InvalidFieldColor) == (code != 0), inputs + "Edit" + std::to_string(f));
        }
    }

    bool gatePassed = false;
    if (reachedGate) {
        gatePassed = fields.color[IdentificationField] != InvalidFieldColor;
        for (int slot = 1; slot <= NumberFields; ++slot) gatePassed = gatePassed && state.ParseCodes[static_cast<std::size_t>(slot)] == 0;
    }

    static const char* const Statistics[] = {"Label95", "Label79", "Label80", "Label81"};
    if (outcome.Error && view.calls == 0) {
        // A fault before any result is an overflow: either T = Dmax - Dmin,
        // the first result, or the reading of a field (below).
        BRV_FUZZ_CHECK(*outcome.Error == FloatError::Kind::Overflow, inputs + "fault before any result");
        BRV_FUZZ_CHECK(AllWhite(image), inputs + "picture after an overflow before any result");
        if (reachedGate)
            BRV_FUZZ_CHECK(gatePassed && std::isinf(static_cast<double>(Extended{state.UpperLimit} - state.LowerLimit)),
                           inputs + "overflow before any result with every field read");
    }
    if (outcome.Error && !reachedGate) {
        // A value beyond the double range stops the reading at its field:
        // the fields before it are painted, it and the ones after are not.
        BRV_FUZZ_CHECK(view.calls == 0, inputs + "results after a fault while reading");
        BRV_FUZZ_CHECK(fields.paints[IdentificationField] == 1, inputs);
        int stopped = 0;
        for (int f : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 28}) {
            const std::size_t i = static_cast<std::size_t>(f);
            if (!fields.enabled[i]) {
                BRV_FUZZ_CHECK(fields.paints[i] == 0, inputs);
                continue;
            }
            if (stopped == 0 && fields.paints[i] == 0) stopped = f;
            BRV_FUZZ_CHECK(fields.paints[i] == (stopped == 0 ? 1 : 0), inputs + "Edit" + std::to_string(f) + " after an overflow");
        }
        BRV_FUZZ_CHECK(stopped != 0, inputs + "overflow with every field painted");
        std::u32string typed = fields.text[static_cast<std::size_t>(stopped)];
        std::replace(typed.begin(), typed.end(), U',', U'.');
        const ParsedNumber parsed = ParseNumber(typed);
        BRV_FUZZ_CHECK(parsed.Position == 0 && !(std::fabs(parsed.Value) <= std::numeric_limits<double>::max()),
                       inputs + "overflow stopped at Edit" + std::to_string(stopped));
    }
    if (outcome.Error) {
        if (*outcome.Error != FloatError::Kind::Overflow)
            for (const char* label : Statistics) BRV_FUZZ_CHECK(view.Visible(label), inputs + label);
        if (*outcome.Error == FloatError::Kind::DivisionByZero) {
            BRV_FUZZ_CHECK(state.AxisMax == state.AxisMin, inputs);
            BRV_FUZZ_CHECK(!view.Visible("z0") && AllWhite(image), inputs + "chart after division by zero");
        }
    } else if (!gatePassed) {
        BRV_FUZZ_CHECK(view.calls == 0, inputs + "results after a failed gate");
        BRV_FUZZ_CHECK(AllWhite(image), inputs + "picture after a failed gate");
    } else {
        for (const char* label : Statistics) {
            BRV_FUZZ_CHECK(view.Visible(label), inputs + label);
            const std::string& caption = view.controls[label].Caption;
            BRV_FUZZ_CHECK(caption.starts_with("= ") && caption.ends_with(" мм"), inputs + caption);
        }
        for (int k = 0; k <= 10; ++k) BRV_FUZZ_CHECK(view.Visible("z" + std::to_string(k)), inputs);
        for (const char* label : {"Label86", "Label87", "Label82", "Label99", "Image4"})
            BRV_FUZZ_CHECK(view.Visible(label), inputs + label);
        BRV_FUZZ_CHECK(view.Visible("Label85") == (state.SmallestSize < state.LowerLimit), inputs + "Label85");
        BRV_FUZZ_CHECK(view.Visible("Label84") == (state.LargestSize > state.UpperLimit), inputs + "Label84");
        BRV_FUZZ_CHECK(!view.Visible("Label83"), inputs);
    }

    // The same inputs again, on the same state and picture (the press under
    // "C" left both as the first press did).
    const bool finished = !outcome.Error && gatePassed;
    Recorder again;
    const Outcome second = Run(state, fields, image, again);
    BRV_FUZZ_CHECK(second.Error == outcome.Error, inputs + "second press");
    if (finished) {
        BRV_FUZZ_CHECK(again.controls == view.controls, inputs + "captions of the second press");
        BRV_FUZZ_CHECK(std::memcmp(picture.data(), image.Bits(), PixelBytes) == 0, inputs + "picture of the second press");
    }
    return 0;
}
