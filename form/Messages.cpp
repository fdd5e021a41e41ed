#include "Messages.h"

#include <cerrno>
#include <charconv>

namespace brv::form {
namespace {

// Why a save failed; empty when the system gave no reason.
std::string Reason(int error) {
    switch (error) {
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
            return "немає дозволу на запис";
        case EROFS:
            return "диск доступний лише для читання";
        case ENOENT:
            return "немає такої теки або файлу";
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

std::string_view Otherwise(Saved what) {
    switch (what) {
        case Saved::ChartPng:
            return "не вдалося створити зображення PNG";
        case Saved::ReportPdf:
            return "не вдалося створити звіт PDF";
        default:
            return "не вдалося записати файл";
    }
}

}  // namespace

std::string Decimal(int n) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    return std::string(digits, end);
}

std::string Named(std::string_view prefix, int n) {
    std::string text(prefix);
    text += Decimal(n);
    return text;
}

std::string Counted(int n, std::string_view one, std::string_view few, std::string_view many) {
    const int last = n % 10, lastTwo = n % 100;
    const std::string_view word = last == 1 && lastTwo != 11 ? one : last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14) ? few : many;
    std::string text = Decimal(n);
    text += ' ';
    text += word;
    return text;
}

std::string NotSaved(std::string_view path, const SaveError& error, Saved what) {
    std::string reason = Reason(error.Errno);
    if (reason.empty()) reason = Otherwise(what);
    std::string text = "Не вдалося зберегти файл «";
    text += path;
    text += "»: ";
    text += reason;
    text += '.';
    return text;
}

}  // namespace brv::form
