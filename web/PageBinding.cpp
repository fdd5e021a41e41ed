// The page's binding: plain C functions the page's script calls for what the
// user does, and the calls back through which the form shows its changes.
// Every text crosses as UTF-8 in the module's heap (a pasted text may be
// megabytes; the stack holds a few dozen kilobytes); a returned text lives
// until the next call. A text the heap has no room for changes nothing and
// says so.
#include <emscripten/emscripten.h>

#include <charconv>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <variant>
#include <vector>

#include "common/Numerals.h"
#include "form/CaptionWidth.h"
#include "form/Commands.h"
#include "form/CompactLayout.h"
#include "form/FieldMeasurements.h"
#include "form/FileNames.h"
#include "form/Layout.h"
#include "form/MeasurementsFile.h"
#include "form/Messages.h"
#include "input/ReadInputs.h"
#include "web/PageForm.h"
#include "web/PageSeries.h"

namespace {

using brv::web::PageForm;

// clang-format off
EM_JS(void, ShowFieldInPage, (int field, const char* text, int enabled, unsigned argb, const char* tip), {
    Module.page.showField(field, text ? UTF8ToString(text) : null, enabled !== 0, argb >>> 0, UTF8ToString(tip));
});
EM_JS(void, ShowCheckInPage, (int number, int checked), { Module.page.showCheck(number, checked !== 0); });
EM_JS(void, ShowControlInPage, (const char* name, const char* caption, int left, int top, int width, int visible), {
    Module.page.showControl(UTF8ToString(name), UTF8ToString(caption), left, top, width, visible !== 0);
});
EM_JS(void, ShowChartInPage, (const unsigned char* rgba, int width, int height), {
    Module.page.showChart(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
});
// clang-format on

class PageSurface : public brv::web::Surface {
public:
    void ShowField(int field, const std::string* text, bool enabled, std::uint32_t argb, const std::string& tip) override {
        ShowFieldInPage(field, text ? text->c_str() : nullptr, enabled, argb, tip.c_str());
    }
    void ShowCheck(int number, bool checked) override { ShowCheckInPage(number, checked); }
    void ShowControl(const std::string& name, const std::string& caption, int left, int top, int width, bool visible) override {
        ShowControlInPage(name.c_str(), caption.c_str(), left, top, width, visible);
    }
    void ShowChart(const brv::Canvas& canvas) override {
        Rgba(canvas, rgba_);
        ShowChartInPage(rgba_.data(), canvas.PixelWidth(), canvas.PixelHeight());
    }

    // The canvas's 0xAARRGGBB words as the RGBA bytes of the page's ImageData.
    static void Rgba(const brv::Canvas& canvas, std::vector<unsigned char>& rgba) {
        const std::size_t count = static_cast<std::size_t>(canvas.PixelWidth()) * static_cast<std::size_t>(canvas.PixelHeight());
        rgba.resize(4 * count);
        const std::uint32_t* pixels = canvas.Bits();
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t p = pixels[i];
            rgba[4 * i] = static_cast<unsigned char>(p >> 16);
            rgba[4 * i + 1] = static_cast<unsigned char>(p >> 8);
            rgba[4 * i + 2] = static_cast<unsigned char>(p);
            rgba[4 * i + 3] = 255;
        }
    }

private:
    std::vector<unsigned char> rgba_;
};

PageSurface surface;
std::unique_ptr<PageForm> form;
std::string out;

const char* Out(std::string text) {
    out = std::move(text);
    return out.c_str();
}

std::string Quoted(std::string_view text) {
    std::string q = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + "\"";
}

// The layout table as the page builds its controls from it; a label's width is its caption's.
std::string LayoutJson() {
    using brv::form::ControlKind;
    const auto kind = [](ControlKind k) {
        switch (k) {
            case ControlKind::GroupBox:
                return "group";
            case ControlKind::Label:
                return "label";
            case ControlKind::Edit:
                return "edit";
            case ControlKind::CheckBox:
                return "check";
            case ControlKind::Button:
                return "button";
            case ControlKind::Picture:
                return "picture";
            case ControlKind::ChartImage:
                return "image";
        }
        return "";
    };
    const auto picture = [](const brv::form::Control& c) -> std::string {
        switch (c.Picture) {
            case brv::form::FormulaPicture::Mean:
                return "Mean";
            case brv::form::FormulaPicture::StdDev:
                return "StdDev";
            case brv::form::FormulaPicture::ScatterSymbol:
                return c.Background == brv::clWhite ? "ScatterSymbolWhite" : "ScatterSymbol";
            case brv::form::FormulaPicture::None:
                break;
        }
        return "";
    };
    const auto number = [](int n) { return std::to_string(n); };
    std::string json = "{\"width\":" + number(brv::form::ClientWidth) + ",\"height\":" + number(brv::form::ClientHeight) +
                       ",\"title\":" + Quoted(brv::form::WindowTitle) + ",\"controls\":[";
    bool first = true;
    for (const brv::form::Control& c : brv::form::Controls) {
        if (!first) json += ',';
        first = false;
        const int width = c.Kind == ControlKind::Label ? brv::form::CaptionWidth(c.Caption, c.Font) : c.Width;
        json += "{\"name\":" + Quoted(c.Name) + ",\"kind\":\"" + kind(c.Kind) + "\",\"parent\":" + Quoted(c.Parent) +
                ",\"left\":" + number(c.Left) + ",\"top\":" + number(c.Top) + ",\"width\":" + number(width) +
                ",\"height\":" + number(c.Height) + ",\"caption\":" + Quoted(c.Caption) + ",\"size\":" + number(static_cast<int>(c.Font)) +
                ",\"hidden\":" + (c.Hidden ? "true" : "false") + ",\"picture\":" + Quoted(picture(c)) +
                ",\"white\":" + (c.Background == brv::clWhite ? "true" : "false") + ",\"accessibleName\":" + Quoted(c.AccessibleName) +
                ",\"accessibleDescription\":" + Quoted(c.AccessibleDescription) + "}";
    }
    json += "],\"compactBelow\":" + number(brv::form::CompactBelowWidth) + ",\"tabOrder\":[";
    first = true;
    for (std::string_view name : brv::form::TabOrder) {
        if (!first) json += ',';
        first = false;
        json += Quoted(name);
    }
    // The window's commands: their shortcuts and which need results.
    json += "],\"commands\":[";
    first = true;
    for (const brv::form::CommandEntry& c : brv::form::Commands) {
        if (!c.InPage) continue;
        if (!first) json += ',';
        first = false;
        json += "{\"name\":" + Quoted(c.Name) + ",\"key\":\"" + c.Key + "\",\"shift\":" + (c.Shift ? "true" : "false") +
                ",\"needsResults\":" + (c.NeedsResults ? "true" : "false") + "}";
    }
    return json + "]}";
}

// The chart area as the window composes it: the visible controls over the
// chart in their stacking order, each a box in the chart image's pixels,
// white under a caption, clipped to its box.
std::string ChartControlsJson() {
    std::string json = "[";
    for (std::string_view name : brv::form::ChartControlNames) {
        const PageForm::Result& r = form->ResultControl(name);
        if (!r.Visible) continue;
        const brv::form::Control& c = *brv::form::Find(name);
        if (json.size() > 1) json += ',';
        json += "{\"name\":" + Quoted(name) + ",\"picture\":" + (c.Kind == brv::form::ControlKind::Picture ? "true" : "false") +
                ",\"caption\":" + Quoted(r.Caption) + ",\"left\":" + std::to_string(r.Left - brv::form::ChartImageLeft) +
                ",\"top\":" + std::to_string(r.Top - brv::form::ChartImageTop) + ",\"width\":" + std::to_string(r.Width) +
                ",\"height\":" + std::to_string(c.Height) + ",\"size\":" + std::to_string(static_cast<int>(r.Size)) + "}";
    }
    return json + "]";
}

constexpr const char* NoMemory = "Сторінці забракло пам’яті на цей текст або файл. Нічого не змінено.";

// The compact arrangement for a client area `width` CSS pixels wide.
std::string CompactJson(int width) {
    const brv::form::CompactArrangement a = brv::form::ArrangeCompact(width);
    const auto number = [](int n) {
        char text[16];
        return std::string(text, std::to_chars(text, text + sizeof text, n).ptr);
    };
    std::string json = "{\"width\":" + number(a.Width) + ",\"height\":" + number(a.Height) + ",\"chartLeft\":" + number(a.ChartLeft) +
                       ",\"chartTop\":" + number(a.ChartTop) + ",\"chartWidth\":" + number(a.ChartWidth) + ",\"controls\":[";
    bool first = true;
    for (const brv::form::Placement& p : a.Controls) {
        if (!first) json += ',';
        first = false;
        json += "{\"name\":" + Quoted(p.Name) + ",\"left\":" + number(p.Left) + ",\"top\":" + number(p.Top) +
                ",\"width\":" + number(p.Width) + ",\"height\":" + number(p.Height) + "}";
    }
    return json + "]}";
}

std::vector<unsigned char> windowChart;

// The file of several batches last opened, and the series chart last drawn.
std::unique_ptr<brv::web::PageSeries> series;
std::vector<unsigned char> seriesChart;

// A series chart's size and texts, for the page to paint in the layout font: their boxes in chart pixels.
std::string TextsJson(const brv::SeriesChart& chart) {
    const auto number = [](int n) {
        char text[16];
        return std::string(text, std::to_chars(text, text + sizeof text, n).ptr);
    };
    std::string json = "{\"width\":" + number(chart.Pixels.Width()) + ",\"height\":" + number(chart.Pixels.Height()) + ",\"texts\":[";
    bool first = true;
    for (const brv::ChartText& t : chart.Texts) {
        if (!first) json += ',';
        first = false;
        const std::uint32_t rgb = brv::ColorToArgb(t.Color) & 0xFFFFFFu;
        json += "{\"text\":" + Quoted(t.Text) + ",\"left\":" + number(t.Left) + ",\"top\":" + number(t.Top) + ",\"width\":" + number(t.Width) +
                ",\"height\":" + number(t.Height) + ",\"rgb\":" + number(static_cast<int>(rgb)) +
                ",\"size\":" + number(brv::PixelSize(t.Size)) + ",\"opaque\":" + (t.Opaque ? "true" : "false") + "}";
    }
    return json + "]}";
}

}  // namespace

extern "C" {

// The layout as JSON, for the page to build its controls from.
EMSCRIPTEN_KEEPALIVE const char* brv_start_layout() {
    form = std::make_unique<PageForm>(surface);
    return Out(LayoutJson());
}

// The form's first state, through the page's callbacks, once its controls exist.
EMSCRIPTEN_KEEPALIVE void brv_show_state() { form->Flush(); }

// 1, or 0 when the heap had no room for the text: the form kept what it had, and brv_out() says so.
EMSCRIPTEN_KEEPALIVE int brv_type(int field, const char* text) {
    try {
        form->TypeText(field, text);
    } catch (const std::bad_alloc&) {
        Out(NoMemory);
        return 0;
    }
    form->Flush();
    return 1;
}

// The message for a text or file the page could not hand over for want of memory.
EMSCRIPTEN_KEEPALIVE const char* brv_no_memory() { return NoMemory; }

// Why a paste into `field` changed nothing: the engine's text fields hold at most `capacity`
// UTF-16 units, and the field would have held `length` with the pasted text.
EMSCRIPTEN_KEEPALIVE const char* brv_field_too_small(int field, int capacity, int length) {
    return Out("Поле «" + brv::FieldName(field) + "» у цьому браузері вміщує щонайбільше " +
               brv::form::Counted(capacity, "символ", "символи", "символів") + ", а з уставленим текстом їх було б " +
               brv::DecimalText(length) + ". Нічого не змінено.");
}

// The message for a file the browser could not read.
EMSCRIPTEN_KEEPALIVE const char* brv_file_unreadable(const char* fileName) {
    return Out("Не вдалося прочитати файл «" + std::string(fileName) + "».");
}

EMSCRIPTEN_KEEPALIVE void brv_click_check(int number, int checked) {
    form->ClickCheck(number, checked != 0);
    form->Flush();
}

// "" or the error box's text.
EMSCRIPTEN_KEEPALIVE const char* brv_calculate() {
    std::string message = form->Calculate();
    form->Flush();
    return Out(std::move(message));
}

// The calculation alone, the page not told: for timing the core in the browser.
EMSCRIPTEN_KEEPALIVE void brv_calculate_unshown() { form->Calculate(); }

// 0: the browser pastes it; 1: insert brv_out() at the caret; 2: done, brv_out() a message or "".
EMSCRIPTEN_KEEPALIVE int brv_paste(int field, const char* text) {
    std::string message;
    PageForm::PasteOutcome outcome;
    try {
        outcome = form->Paste(field, text, message);
    } catch (const std::bad_alloc&) {
        // A column pasted goes in whole or not at all: the fields change only after its lines are split.
        outcome = PageForm::PasteOutcome::Done;
        message = NoMemory;
    }
    form->Flush();
    Out(std::move(message));
    return static_cast<int>(outcome);
}

// 1 when a pasted column or an opened file was taken back.
EMSCRIPTEN_KEEPALIVE int brv_undo() {
    const bool undone = form->Undo();
    form->Flush();
    return undone;
}

EMSCRIPTEN_KEEPALIVE const char* brv_out() { return out.c_str(); }

// The field's text as the form holds it.
EMSCRIPTEN_KEEPALIVE const char* brv_field_text(int field) { return Out(form->FieldText(field)); }

// The control Enter moves the focus to from `field`.
EMSCRIPTEN_KEEPALIVE const char* brv_next_after(int field) { return Out(form->Enter(field)); }

EMSCRIPTEN_KEEPALIVE int brv_results_shown() { return form->ResultsShown(); }

EMSCRIPTEN_KEEPALIVE const char* brv_results_text() { return Out(form->ResultsShown() ? form->ResultsText() : std::string()); }

EMSCRIPTEN_KEEPALIVE const char* brv_suggested_name(const char* isoDate, const char* extension) {
    return Out(brv::form::SuggestedFileName(form->FieldText(brv::IdentificationField), isoDate, extension));
}

// 1 and the file's text in brv_out(), or 0 and why not.
EMSCRIPTEN_KEEPALIVE int brv_save_measurements() {
    const brv::form::Measurements texts = brv::form::ToMeasurements(form->Fields());
    if (std::string why = brv::form::WhyNotSavable(texts); !why.empty()) {
        Out(std::move(why));
        return 0;
    }
    Out(brv::form::MeasurementsFileText(texts));
    return 1;
}

// 1 when the file's batch is in the fields, 2 when its several batches are
// the series in brv_out() (JSON, PageSeries::Json), or 0 and why nothing changed.
EMSCRIPTEN_KEEPALIVE int brv_open_measurements(const char* bytes, int length, const char* fileName) {
    // The reader reads a file once, front to back: the page's copy of the chosen file goes into the
    // module's memory file system under a fixed name.
    // The copy is removed once read, and a copy that could not be made
    // whole (the memory full) is not read: the reader would meet an old or cut file.
    const char* path = "/measurements";
    std::FILE* copy = std::fopen(path, "wb");
    const bool written = copy && std::fwrite(bytes, 1, static_cast<std::size_t>(length), copy) == static_cast<std::size_t>(length);
    if (!copy || std::fclose(copy) != 0 || !written) {
        std::remove(path);
        Out(NoMemory);
        return 0;
    }
    struct Removed {
        const char* Path;
        ~Removed() { std::remove(Path); }
    } removed{path};
    try {
        // Several batches open in the series section; the form keeps what it holds.
        if (brv::web::HoldsSeveralBatches(path)) {
            auto opened = std::make_unique<brv::web::PageSeries>();
            std::string why;
            if (!opened->Read(path, fileName, why)) {
                Out(std::move(why));
                return 0;
            }
            series = std::move(opened);
            Out(series->Json());
            return 2;
        }
        auto read = brv::form::ReadMeasurements(path, fileName);
        if (auto* why = std::get_if<std::string>(&read)) {
            Out(std::move(*why));
            return 0;
        }
        form->Open(brv::form::ToFieldTexts(std::get<brv::form::Measurements>(read)));
    } catch (const std::bad_alloc&) {
        Out(NoMemory);
        return 0;
    }
    form->Flush();
    Out({});
    return 1;
}

// 1 when the page holds measurements a reload or close would lose.
EMSCRIPTEN_KEEPALIVE int brv_holds_input() { return form->HoldsInput(); }

// The controls over the chart as the saved and copied chart shows them, as JSON.
EMSCRIPTEN_KEEPALIVE const char* brv_chart_controls() { return Out(ChartControlsJson()); }

// The compact arrangement for a client area `width` CSS pixels wide, as JSON.
EMSCRIPTEN_KEEPALIVE const char* brv_compact_layout(int width) { return Out(CompactJson(width)); }

// Draws the chart again for `scale` device pixels a layout pixel.
EMSCRIPTEN_KEEPALIVE void brv_chart_scale(double scale) {
    form->SetChartScale(scale);
    form->Flush();
}

// The chart at the window's pixels, as RGBA bytes (the chart image's width and height): what the page saves and copies.
EMSCRIPTEN_KEEPALIVE const unsigned char* brv_window_chart() {
    PageSurface::Rgba(form->WindowChart(), windowChart);
    return windowChart.data();
}

// Draws chart `kind` (0 X̄, 1 S, 2 the histogram) of series `index` at width × height;
// its texts as JSON, its pixels at brv_series_pixels() as RGBA bytes.
EMSCRIPTEN_KEEPALIVE const char* brv_series_chart(int index, int kind, int width, int height) {
    const brv::SeriesChart chart = series->Draw(static_cast<std::size_t>(index), static_cast<brv::web::SeriesChartKind>(kind), width, height);
    PageSurface::Rgba(chart.Pixels, seriesChart);
    return Out(TextsJson(chart));
}

EMSCRIPTEN_KEEPALIVE const unsigned char* brv_series_pixels() { return seriesChart.data(); }

// Batch `point` of series `index` into the form, as one step to undo.
EMSCRIPTEN_KEEPALIVE void brv_series_load(int index, int point) {
    form->Open(series->Fields(static_cast<std::size_t>(index), static_cast<std::size_t>(point)));
    form->Flush();
}

// The name a saved series chart suggests, as a batch chart's is made.
EMSCRIPTEN_KEEPALIVE const char* brv_series_chart_name(int index, int kind, const char* isoDate) {
    return Out(brv::form::SuggestedFileName(series->ChartName(static_cast<std::size_t>(index), static_cast<brv::web::SeriesChartKind>(kind)),
                                            isoDate, "png"));
}

}  // extern "C"
