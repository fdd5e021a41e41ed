#pragma once
// The window's own words for what it tells its users (UTF-8, Ukrainian).
#include <string>
#include <string_view>

#include "common/SaveFile.h"

namespace brv::form {

// The number in decimal digits, whatever the locale.
std::string Decimal(int n);

// The prefix followed by the number: Named("D", 7) gives "D7".
std::string Named(std::string_view prefix, int n);

// The number and the noun agreeing with it: Counted(n, "рядок", "рядки", "рядків")
// gives "1 рядок", "3 рядки", "11 рядків".
std::string Counted(int n, std::string_view one, std::string_view few, std::string_view many);

// What was being saved, for the reason given when the system gave none.
enum class Saved { ChartPng, ReportPdf, Measurements };

// "Не вдалося зберегти файл «path»: reason." for a save that failed with `error`.
std::string NotSaved(std::string_view path, const SaveError& error, Saved what);

}  // namespace brv::form
