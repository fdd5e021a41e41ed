#pragma once
// The C library's numeric locale a core test runs under. The users run with
// uk_UA.UTF-8 active (decimal point ","), and Qt makes the environment's locale
// the process's; a number conversion that follows it (printf, strtod) then
// writes and reads commas. Tests that must hold under both set the locale
// themselves and prove that the C library really took it: setlocale falls
// back to "C" without a word where a locale is not generated.
#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <ostream>
#include <set>
#include <string>

namespace brv::test {

struct NumericLocale {
    const char* Name;          // for test names
    const char* Locale;        // for setlocale
    const char* DecimalPoint;  // what localeconv() must then report
};

inline constexpr NumericLocale CLocale{"C", "C", "."};
inline constexpr NumericLocale UkrainianLocale{"ukUA", "uk_UA.UTF-8", ","};
#ifdef __EMSCRIPTEN__
// WebAssembly's C library has no locale data: its numeric locale is "C"
// whatever is asked for, so there is no Ukrainian one to run under.
inline constexpr bool HasUkrainianLocale = false;
inline constexpr NumericLocale NumericLocales[] = {CLocale};
#else
inline constexpr bool HasUkrainianLocale = true;
inline constexpr NumericLocale NumericLocales[] = {CLocale, UkrainianLocale};
#endif

// "uk_UA.UTF-8 (decimal point ",")": the locale as the C library reports it.
inline std::string DescribeNumericLocale() {
    const char* name = std::setlocale(LC_NUMERIC, nullptr);
    return std::string(name ? name : "?") + " (decimal point \"" + std::localeconv()->decimal_point + "\")";
}

// Every numeric locale a test of this process ran under, for the run's log.
inline std::set<std::string>& NumericLocalesUsed() {
    static std::set<std::string> used;
    return used;
}

// Sets LC_ALL for its lifetime and restores the previous locale after.
class NumericLocaleScope {
public:
    explicit NumericLocaleScope(const NumericLocale& locale) : wanted_(locale) {
        const char* previous = std::setlocale(LC_ALL, nullptr);
        previous_ = previous ? previous : "C";
        taken_ = std::setlocale(LC_ALL, locale.Locale) != nullptr;
        if (Active()) NumericLocalesUsed().insert(DescribeNumericLocale());
    }
    ~NumericLocaleScope() { std::setlocale(LC_ALL, previous_.c_str()); }
    NumericLocaleScope(const NumericLocaleScope&) = delete;
    NumericLocaleScope& operator=(const NumericLocaleScope&) = delete;

    // The locale was set and its decimal point is the one it must have.
    bool Active() const { return taken_ && std::string(std::localeconv()->decimal_point) == wanted_.DecimalPoint; }

    // Why Active() is false, in words a developer can act on.
    std::string Problem() const {
        if (!taken_) return std::string(wanted_.Locale) + " is not generated on this machine (setlocale refused it): run scripts/setup";
        return std::string(wanted_.Locale) + " gives the decimal point \"" + std::localeconv()->decimal_point + "\", expected \"" +
               wanted_.DecimalPoint + "\"";
    }

private:
    NumericLocale wanted_;
    std::string previous_;
    bool taken_ = false;
};

// Runs `check` once under each numeric locale, set before and restored after,
// with the locale in every failure message; a locale that cannot be set fails
// the test. Table rows use this rather than one test per row and locale, as
// every test is a process of its own and the sanitizer pass pays for each.
template <class Check>
void UnderEachNumericLocale(Check&& check) {
    for (const NumericLocale& locale : NumericLocales) {
        NumericLocaleScope scope(locale);
        if (!scope.Active()) {
            ADD_FAILURE() << scope.Problem();
            continue;
        }
        SCOPED_TRACE(std::string("under the numeric locale ") + locale.Locale);
        check();
    }
}

// A test fixture over the numeric locale alone.
class InNumericLocale : public ::testing::TestWithParam<NumericLocale> {
protected:
    void SetUp() override {
        scope_.emplace(GetParam());
        ASSERT_TRUE(scope_->Active()) << scope_->Problem();
    }
    void TearDown() override { scope_.reset(); }

private:
    std::optional<NumericLocaleScope> scope_;
};

// Test names after the locale alone.
struct LocaleName {
    std::string operator()(const ::testing::TestParamInfo<NumericLocale>& row) const { return row.param.Name; }
};

inline void PrintTo(const NumericLocale& l, std::ostream* os) { *os << l.Locale; }

}  // namespace brv::test
