/*
 * Builds Ukrainian wording from numbers, error codes and what was being saved. Counted and
 * SystemReason give fragments that callers place inside their own sentences, while NotSaved gives
 * a whole one: it asks SystemReason first and falls back to Otherwise when there was no error
 * number.
 */
#include "Messages.h"

#include <cerrno>

namespace brv::form {

std::string SystemReason(int error, Access access) {
    switch (error) {
        // The empty result is a signal: NotSaved tests for it to choose its fallback.
        case 0:
            return {};
        case ENOSPC:
            return "на диску не лишилося місця";
        case EDQUOT:
            return "вичерпано дискову квоту";
        case EFBIG:
            return "файл перевищує дозволений розмір";
        case EACCES:
        case EPERM:
            return access == Access::Read ? "немає дозволу на читання" : "немає дозволу на запис";
        case EROFS:
            return "диск доступний лише для читання";
        case ENOENT:
            // When writing, a missing path usually means a missing folder, since the file itself
            // would be created.
            return access == Access::Read ? "такого файлу немає" : "немає такої теки або файлу";
        case ENOTDIR:
            return "частина шляху — не тека";
        case EISDIR:
            return "це тека, а не файл";
        case ENAMETOOLONG:
            return "задовга назва файлу";
        case ENXIO:
            return "з цього каналу ніхто не читає, або пристрій недоступний";
        case EPIPE:
            return "читач закрив канал, не дочитавши";
        case EBUSY:
        case ETXTBSY:
            return "файл зайнятий";
        case EIO:
            return "помилка введення-виведення";
        default:
            return Named("системна помилка ", error);
    }
}

namespace {

std::string_view Otherwise(Saved what) {
    switch (what) {
        case Saved::ChartPng:
            return "не вдалося створити зображення PNG";
        case Saved::ReportPdf:
            return "не вдалося створити звіт PDF";
        // Also covers Saved::Measurements, which has no wording of its own.
        default:
            return "не вдалося записати файл";
    }
}

}  // namespace

std::string Named(std::string_view prefix, int n) {
    std::string text(prefix);
    text += DecimalText(n);
    return text;
}

std::string Counted(std::int64_t n, std::string_view one, std::string_view few, std::string_view many) {
    const std::int64_t last = n % 10, lastTwo = n % 100;
    // The last digit picks the form, except that 11 to 14 take the third: 21 gives "21 рядок", 24
    // "24 рядки", but 11 and 112 "рядків", as does 0. Counts must not be negative, because their
    // remainders would be negative too and match neither test.
    const std::string_view word = last == 1 && lastTwo != 11 ? one : last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14) ? few : many;
    std::string text = DecimalText(n);
    text += ' ';
    text += word;
    return text;
}

std::string NotSaved(std::string_view path, const SaveError& error, Saved what) {
    std::string reason = SystemReason(error.Errno, Access::Write);
    // With ENOSPC the sentence ends "на диску не лишилося місця."; with 0 and Saved::ReportPdf it
    // ends "не вдалося створити звіт PDF."
    if (reason.empty()) reason = Otherwise(what);
    std::string text = "Не вдалося зберегти файл «";
    text += path;
    text += "»: ";
    text += reason;
    text += '.';
    return text;
}

}  // namespace brv::form
