// A long random session on the window: typing and pasting all kinds of text
// into the fields in use, clicking the check boxes and pressing the button.
// After every action the window must agree with the cascade's invariants,
// the result reset, and an independent run of the calculation core on the
// same texts.
#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <map>
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "Fakes.h"
#include "GuiFixture.h"
#include "calc/Calculate.h"
#include "common/FloatError.h"

namespace brv::gui {
namespace {

const char* const ResultNames[] = {"z0",      "z1",      "z2",      "z3",      "z4",      "z5",      "z6",      "z7",
                                   "z8",      "z9",      "z10",     "Label79", "Label80", "Label81", "Label82", "Label84",
                                   "Label85", "Label86", "Label87", "Label95", "Label99", "Image4"};
const char* const StatisticsLabels[] = {"Label95", "Label79", "Label80", "Label81"};

// A text for a failure message: other than printable ASCII as \u{..}, long ones cut.
std::string Printable(const QString& text) {
    std::ostringstream out;
    out << '"';
    int n = 0;
    for (char32_t c : text.toUcs4()) {
        if (++n > 60) {
            out << "...";
            break;
        }
        if (c >= 0x20 && c < 0x7f)
            out << static_cast<char>(c);
        else
            out << "\\u{" << std::hex << static_cast<unsigned>(c) << std::dec << '}';
    }
    out << "\" (" << text.size() << " UTF-16 units)";
    return out.str();
}

// A recorder that also keeps every caption the core sets, over many runs.
class CaptionRecorder : public test::RecorderView {
public:
    explicit CaptionRecorder(std::map<std::string, std::string>& captions) : captions_(captions) {}
    void SetCaption(std::string_view c, const std::string& caption) override {
        test::RecorderView::SetCaption(c, caption);
        captions_[std::string(c)] = caption;
    }

private:
    std::map<std::string, std::string>& captions_;
};

// Random texts for the fields.
class TextSource {
public:
    explicit TextSource(std::mt19937& random) : random_(random) {}

    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool Chance(int percent) { return Below(100) < percent; }

    // A size like the ones on a drawing, with comma or point.
    QString Size() {
        const QString mark = Chance(85) ? "," : ".";
        return QString("%1%2%3").arg(19 + Below(3)).arg(mark).arg(Below(100), 2, 10, QChar('0'));
    }
    QString Identification() {
        static const char* const names[] = {"Petrenko", "Іваненко О.", " ", "x", "Ковальчук-2", "№ 17"};
        return QString::fromUtf8(names[Below(static_cast<int>(std::size(names)))]);
    }
    // Numbers the rule reads or nearly reads: huge, tiny, negative, odd forms.
    QString Number() {
        static const char* const fixed[] = {"1e308",   "1,7976931348623157e308",
                                            "1e309",   "1e400",
                                            "9e307",   "-1e300",
                                            "1e-320",  "4,9e-324",
                                            "1e-400",  "-20,35",
                                            "0",       "-0",
                                            "20",      "+20,5",
                                            " 20,5",   "20,5 ",
                                            ".5",      "5.",
                                            "1e5",     "1E+3",
                                            "0x10",    "2,0,0",
                                            "20,,5",   "e5",
                                            "1e",      "-",
                                            "+",       "20,35e0",
                                            "2035E-2", "1e-5",
                                            "$10",     "20 ,5",
                                            "inf",     "nan",
                                            "20.5.",   "00020,50"};
        if (Chance(50)) return QString::fromUtf8(fixed[Below(static_cast<int>(std::size(fixed)))]);
        // sign * mantissa * 10^exponent over the whole double range and beyond
        const double mantissa = std::uniform_real_distribution<double>(1.0, 10.0)(random_);
        const int exponent = Chance(70) ? Below(7) - 3 : Below(661) - 330;
        QString s = QString::number(mantissa, 'g', 1 + Below(17)) + "e" + QString::number(exponent);
        if (Chance(30)) s.prepend('-');
        if (Chance(70)) s.replace('.', ',');
        return s;
    }
    // Characters of every kind: control characters, tabs, letters of other
    // scripts, emoji, combining marks, other digits.
    char32_t AnyCharacter() {
        switch (Below(10)) {
            case 0:
                return static_cast<char32_t>(Below(32));  // control characters, NUL included
            case 1:
                return Chance(50) ? U'\t' : U'\x7f';
            case 2:
                return static_cast<char32_t>(0x410 + Below(64));  // Cyrillic
            case 3:
                return static_cast<char32_t>(0x1F600 + Below(80));  // emoji
            case 4: {
                static const char32_t odd[] = {0xA0,   0x301,  0x200D, 0x200F, 0xFEFF, 0xFFFD,  0x660,   0x663,
                                               0xFF10, 0xFF15, 0x2212, 0x2009, 0x4E00, 0x10348, 0x1D7CE, 0xE000};
                return odd[Below(static_cast<int>(std::size(odd)))];
            }
            case 5:
            case 6:
                return static_cast<char32_t>(U'0' + Below(10));
            case 7:
                return Chance(50) ? U',' : U'.';
            default:
                return static_cast<char32_t>(0x20 + Below(95));  // printable ASCII
        }
    }
    QString Garbage(int length) {
        std::u32string s;
        for (int i = 0; i < length; ++i) s += AnyCharacter();
        return QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size()));
    }
    QString Long() {
        const int length = 1000 + Below(5000);
        switch (Below(4)) {
            case 0:
                return "0," + QString(length, '0') + "1";  // a tiny number written out
            case 1:
                return QString(length, '2');  // far beyond the range
            case 2:
                return "20," + QString(length, '5');  // a size with many decimals
            default:
                return Garbage(length);
        }
    }

private:
    std::mt19937& random_;
};

class RandomUseTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // Looking controls up by name on every step would dominate the run time.
        for (int f = 1; f <= 28; ++f) edits_[static_cast<std::size_t>(f)] = GuiTest::Edit(f);
        for (int k = 16; k <= 25; ++k) checks_[static_cast<std::size_t>(k)] = GuiTest::Check(k);
        for (const char* name : ResultNames) controls_[name] = Find(name);
        for (const char* name : {"Label83", "BitBtn1"}) controls_[name] = Find(name);
        for (int f = 1; f <= 28; ++f) QObject::connect(Edit(f), &QLineEdit::textChanged, form.get(), [this] { ++textChanges_; });
        for (const char* name : StatisticsLabels) captions_[name] = Caption(name).toStdString();
        for (int k = 0; k <= 10; ++k) captions_["z" + std::to_string(k)] = Caption(QString("z%1").arg(k)).toStdString();
    }

    TEdit* Edit(int n) const { return edits_[static_cast<std::size_t>(n)]; }
    QCheckBox* Check(int n) const { return checks_[static_cast<std::size_t>(n)]; }
    QWidget* Control(const std::string& name) const { return controls_.at(name); }

    int CheckedCount() const {
        int m = 0;
        while (m < 10 && Check(16 + m)->isChecked()) ++m;
        return m;
    }

    // Types like a user: printable ASCII through its key, every other
    // character as the text of a key event, as an input method sends it.
    void TypeKeys(QLineEdit* e, const QString& text) {
        for (char32_t c : text.toUcs4()) {
            if (c >= 0x20 && c < 0x7f)
                QTest::keyClick(e, static_cast<char>(c));
            else if (c == U'\t' || c == U'\b' || c == U'\r' || c == U'\x1b')
                QTest::keyClick(e, c == U'\t'   ? Qt::Key_Tab
                                   : c == U'\b' ? Qt::Key_Backspace
                                   : c == U'\r' ? Qt::Key_Return
                                                : Qt::Key_Escape);
            else
                QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString::fromUcs4(&c, 1), Qt::NoModifier);
        }
    }

    // The invariants that hold after every action.
    void CheckInvariants() {
        const int m = CheckedCount();
        for (int j = 1; j <= 10; ++j) {
            SCOPED_TRACE("row " + std::to_string(15 + j));
            ASSERT_EQ(Check(15 + j)->isChecked(), j <= m);
            ASSERT_EQ(Edit(15 + j)->isEnabled(), j <= m);
            if (j > m) {
                ASSERT_TRUE(Edit(15 + j)->text().isEmpty());
                ASSERT_EQ(Edit(15 + j)->Color(), clBtnFace);
            }
        }
        for (int f : {1, 8, 15, 26, 27, 28}) ASSERT_TRUE(Edit(f)->isEnabled()) << f;
        for (const char* name : ResultNames) ASSERT_EQ(Control(name)->isVisible(), visible_.count(name) == 1) << name;
        ASSERT_FALSE(Control("Label83")->isVisible());
        for (const auto& [name, caption] : captions_) ASSERT_EQ(static_cast<QLabel*>(Control(name))->text().toStdString(), caption) << name;
        const Canvas& chart = form->Image3()->canvas();
        ASSERT_EQ(
            std::memcmp(chart.Bits(), chart_.Bits(), sizeof(std::uint32_t) * static_cast<std::size_t>(chart.Width() * chart.Height())), 0)
            << "chart differs from the expected picture";
    }

    void ExpectCleared() {
        visible_.clear();
        if (!chartWhite_) chart_.FillRect(0, 0, chart_.Width(), chart_.Height());
        chartWhite_ = true;
    }

    // The button, compared with the core on the same texts, enabled states and colours.
    void PressCalculate() {
        test::FakeFields fields;
        for (int f = 1; f <= 28; ++f) {
            const std::size_t s = static_cast<std::size_t>(f);
            fields.text[s] = Edit(f)->text().toStdString();
            fields.enabled[s] = Edit(f)->isEnabled();
            fields.color[s] = Edit(f)->Color();
        }
        CalcState state;
        // The picture so far with a fresh pen: nothing but the pixels carries over.
        Canvas image = chart_;
        image.pen() = Pen{};
        image.MoveTo(0, 0);
        CaptionRecorder view(captions_);
        std::string error;
        try {
            brv::Calculate(state, fields, image, view, ",");
        } catch (const FloatError& e) {
            error = e.what();
        }
        chart_ = std::move(image);
        chartWhite_ = false;
        for (const std::string& name : view.shown) visible_.insert(name);

        const std::size_t errorsBefore = RecordedErrors().size();
        QTest::mouseClick(Control("BitBtn1"), Qt::LeftButton);
        if (error.empty()) {
            ASSERT_EQ(RecordedErrors().size(), errorsBefore);
        } else {
            ASSERT_EQ(RecordedErrors().size(), errorsBefore + 1);
            ASSERT_EQ(RecordedErrors().back(), QString::fromStdString(error + "."));
            ++errors_;
        }
        ASSERT_EQ(form->State().SampleSize, state.SampleSize);
        for (int f = 1; f <= 28; ++f) ASSERT_EQ(Edit(f)->Color(), fields.color[static_cast<std::size_t>(f)]) << "Edit" << f;
        if (view.Visible("Label95")) ++shown_;
    }

    std::array<TEdit*, 29> edits_{};
    std::array<QCheckBox*, 26> checks_{};
    std::map<std::string, QWidget*> controls_;
    int textChanges_ = 0;
    std::map<std::string, std::string> captions_;  // what the result labels should read
    std::set<std::string> visible_;                // which result controls should be shown
    Canvas chart_{1129, 505};                      // what the chart should hold
    bool chartWhite_ = true;
    int errors_ = 0, shown_ = 0;
};

TEST_F(RandomUseTest, TwentyThousandRandomActionsKeepTheWindowConsistent) {
    constexpr unsigned Seed = 20250607;
    // The sanitizer pass runs a shorter session (BRV_RANDOM_USE_STEPS); the plain build runs 20,000.
    const char* stepsSetting = std::getenv("BRV_RANDOM_USE_STEPS");
    const int Steps = stepsSetting ? std::max(1000, std::atoi(stepsSetting)) : 20000;
    std::mt19937 random(Seed);
    TextSource source(random);
    // Fields whose last text was not a plain size; typing a size prefers them,
    // so that calculations get through regularly.
    std::set<int> unusual{26};
    // Now and then the user corrects every unusual field in a row, or writes
    // one size into every field (which makes the scale degenerate).
    std::deque<std::pair<int, QString>> planned;
    int calculations = 0, clicks = 0, typings = 0;

    for (int step = 0; step < Steps; ++step) {
        std::ostringstream trace;
        trace << "seed " << Seed << ", step " << step << ": ";
        if (planned.empty() && source.Chance(4)) {
            const int m = CheckedCount();
            const bool same = source.Chance(25);
            // Sizes whose running sums stay exact give S = 0 and a degenerate scale.
            static const char* const exact[] = {"20,00", "20", "20,50", "19.75"};
            const QString size = source.Chance(50) ? QString(exact[source.Below(4)]) : source.Size();
            for (int f = 1; f <= 28; ++f)
                if ((f <= 15 + m || f >= 26) && (unusual.count(f) || (same && f != 26)))
                    planned.emplace_back(f, f == 26 ? source.Identification() : same ? size : source.Size());
        }
        const int action = planned.empty() ? source.Below(100) : 99;

        if (action < 25) {
            ++calculations;
            trace << "calculate";
            SCOPED_TRACE(trace.str());
            ASSERT_NO_FATAL_FAILURE(PressCalculate());
        } else if (action < 35) {
            ++clicks;
            const int box = 16 + source.Below(10);
            const bool keyboard = source.Chance(30);
            const int m = CheckedCount(), k = box - 15;
            trace << "click CheckBox" << box << (keyboard ? " by space" : "") << " with m = " << m;
            SCOPED_TRACE(trace.str());
            if (keyboard)
                QTest::keyClick(Check(box), Qt::Key_Space);
            else
                QTest::mouseClick(Check(box), Qt::LeftButton);
            ASSERT_EQ(CheckedCount(), k <= m ? k - 1 : k);
            if (k > m)
                for (int j = m + 1; j <= k; ++j) unusual.insert(15 + j);  // switched on empty
            ExpectCleared();
        } else {
            ++typings;
            std::vector<int> inUse;
            const int m = CheckedCount();
            for (int f = 1; f <= 28; ++f)
                if (f <= 15 + m || f >= 26) inUse.push_back(f);
            int field = inUse[static_cast<std::size_t>(source.Below(static_cast<int>(inUse.size())))];
            QString text;
            const int kind = planned.empty() ? source.Below(100) : 0;
            if (!planned.empty()) {
                std::tie(field, text) = planned.front();
                planned.pop_front();
            } else if (kind < 60) {
                std::vector<int> candidates;
                for (int f : unusual)
                    if (f <= 15 + m || f >= 26) candidates.push_back(f);
                if (!candidates.empty()) field = candidates[static_cast<std::size_t>(source.Below(static_cast<int>(candidates.size())))];
                text = field == 26 ? source.Identification() : source.Size();
            } else {
                text = kind < 75 ? source.Number() : kind < 98 ? source.Garbage(source.Below(13)) : source.Long();
            }
            TEdit* e = Edit(field);
            const QString before = e->text();
            const int changesBefore = textChanges_;
            const int method = source.Below(100);
            trace << "Edit" << field << " ";
            if (text.size() > 40 || method < 25) {
                if (source.Chance(80) || before.size() > 20000)
                    e->selectAll();
                else
                    e->end(false);
                trace << "insert " << Printable(text) << (e->hasSelectedText() ? "" : " at the end");
                e->insert(text);
            } else if (method < 35) {
                trace << "setText " << Printable(text);
                e->setText(text);
            } else if (method < 45) {
                trace << "paste " << Printable(text);
                QGuiApplication::clipboard()->setText(text);
                e->selectAll();
                QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
            } else if (method < 48) {
                trace << "undo";
                QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
            } else {
                trace << "type " << Printable(text);
                e->selectAll();
                if (text.isEmpty())
                    QTest::keyClick(e, Qt::Key_Delete);
                else
                    TypeKeys(e, text);
            }
            SCOPED_TRACE(trace.str());
            if (kind < 60 && e->text() == text)
                unusual.erase(field);
            else
                unusual.insert(field);
            if (e->text() != before) {
                ASSERT_GT(textChanges_, changesBefore) << "text changed without a change event";
            }
            if (textChanges_ > changesBefore) {
                ExpectCleared();
                for (const char* name : ResultNames) ASSERT_FALSE(Control(name)->isVisible()) << name;
            }
        }
        SCOPED_TRACE(trace.str());
        ASSERT_NO_FATAL_FAILURE(CheckInvariants());
    }
    // The session must have exercised the whole path, not only the gate.
    EXPECT_GT(shown_, calculations / 10) << "calculations that showed results: " << shown_ << " of " << calculations;
    EXPECT_GT(errors_, Steps / 2000);
    EXPECT_GT(clicks, Steps / 20);
    EXPECT_GT(typings, Steps * 2 / 5);
    std::map<QString, int> errorTexts;
    for (const QString& e : RecordedErrors()) ++errorTexts[e];
    std::printf("%d calculations (%d showed results, %d errors), %d clicks, %d typings\n", calculations, shown_, errors_, clicks, typings);
    for (const auto& [text, count] : errorTexts) std::printf("  %d x %s\n", count, text.toStdString().c_str());
}

}  // namespace
}  // namespace brv::gui
