#pragma once
// The window's own words for what it tells its users (UTF-8, Ukrainian).
#include <cstdint>
#include <string>
#include <string_view>

#include "common/Numerals.h"
#include "common/SaveFile.h"

namespace brv::form {

// The prefix followed by the number: Named("D", 7) gives "D7".
std::string Named(std::string_view prefix, int n);

// The number and the noun agreeing with it: Counted(n, "рядок", "рядки", "рядків")
// gives "1 рядок", "3 рядки", "11 рядків".
std::string Counted(std::int64_t n, std::string_view one, std::string_view few, std::string_view many);

// Whether a file was being read or written when the system refused it.
enum class Access { Read, Write };

// Why the system refused a file, from its error number: "немає дозволу на
// запис"; "системна помилка N" for one without words of its own, and empty
// for 0 (no number given).
std::string SystemReason(int error, Access access);

// What was being saved, for the reason given when the system gave none.
enum class Saved { ChartPng, ReportPdf, Measurements };

// "Не вдалося зберегти файл «path»: reason." for a save that failed with `error`.
std::string NotSaved(std::string_view path, const SaveError& error, Saved what);

}  // namespace brv::form
