/*
 * Turns a store::Error or the counts of an insertion into one Ukrainian sentence.
 * HistoryFailureText picks the sentence by the error's Kind and fills in the fields that this kind
 * uses, with Quoted, Number and Reason formatting the parts. No state is kept between calls, and
 * Kind None gives an empty string.
 */
#include "HistoryText.h"

#include <cerrno>
#include <charconv>

namespace brv {
namespace {

// 24 characters hold any 64-bit long with its sign (at most 20), so to_chars cannot run out of
// room. It writes no terminating zero, so the string ends at the pointer it returns.
std::string Number(long n) {
    char digits[24];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

std::string Quoted(const std::string& text) { return "«" + text + "»"; }

// The system's reason, from its error number, or the library's own words.
std::string Reason(const store::Error& e) {
    // The number decides first. The library's own text stands alone at 0, and otherwise appears
    // only in brackets after a number that has no wording here, as in "системна помилка 5 (...)".
    switch (e.SystemError) {
        case 0:
            return e.Reason;
        case ENOENT:
            return "такої теки немає";
        case EACCES:
        case EPERM:
            return "немає дозволу";
        case EROFS:
            return "файлова система лише для читання";
        case ENOSPC:
            return "на диску немає місця";
        case EISDIR:
            return "це тека, а не файл";
        default:
            return "системна помилка " + Number(e.SystemError) + (e.Reason.empty() ? "" : " (" + e.Reason + ")");
    }
}

}  // namespace

std::string HistoryFailureText(const store::Error& e) {
    using store::Failure;
    // Most sentences start with this; without a place it is the bare "Історія партій", so no empty
    // quotes appear.
    const std::string where = e.Where.empty() ? std::string("Історія партій") : "Історія партій " + Quoted(e.Where);
    switch (e.Kind) {
        case Failure::None:
            return {};
        case Failure::NoLocation:
            return "Історію партій не названо, а домашньої теки для типового файлу немає (задайте місце історії або BRV_HISTORY).";
        case Failure::CannotOpen:
            // Without a path the place stands in for the file's name.
            return where + ": не вдалося відкрити файл " + Quoted(e.Path.empty() ? e.Where : e.Path) + ": " + Reason(e) + ".";
        case Failure::NotADatabase:
            return where + ": це не база даних SQLite, тож не історія; файл залишено як є.";
        case Failure::NotAHistory:
            return where + ": це база даних SQLite іншої програми, а не історія; файл залишено як є.";
        case Failure::BadAddress:
            return "Адресу PostgreSQL не вдалося прочитати: " + e.Reason + ".";
        case Failure::PasswordInAddress:
            return "Адреса PostgreSQL містить пароль, тож її не використано: задайте пароль у ~/.pgpass, у файлі служб "
                   "(~/.pg_service.conf) або в PGPASSWORD.";
        // The braces keep `text` local, since later case labels may not jump past its
        // initialization. Empty connection fields are left out of the sentence.
        case Failure::CannotConnect: {
            std::string text = where + ": не вдалося з'єднатися";
            if (!e.Host.empty()) text += " з сервером " + Quoted(e.Host);
            if (!e.Port.empty()) text += ", порт " + e.Port;
            if (!e.Database.empty()) text += ", база " + Quoted(e.Database);
            if (!e.User.empty()) text += ", користувач " + Quoted(e.User);
            return text + ": " + e.Reason;
        }
        // Reason carries the encoding's name for this kind, not a cause.
        case Failure::NotUtf8:
            return where + ": база " + Quoted(e.Database) + " має кодування " + e.Reason + "; історії потрібне UTF8.";
        case Failure::NewerLayout:
            return where + " створена новішою версією BRV (схема " + Number(e.Found) + ", ця версія знає до " +
                   Number(store::SchemaVersion) + "); її залишено як є.";
        case Failure::BrokenLayout:
            return where + ": це не історія в тому вигляді, в якому її залишає BRV (" + e.Reason + "); її залишено як є.";
        case Failure::BackupFailed:
            return where + " не оновлено, бо не вдалося записати її копію " + Quoted(e.Path) + ": " + Reason(e) + ".";
        case Failure::NotStorable:
            return where + " не може зберегти поле «" + e.Reason + "» як воно є.";
        case Failure::BadTime:
            return Quoted(e.Reason) + " — не дата.";
        // Goes on to the general sentence below the switch.
        case Failure::Database:
            break;
    }
    return where + ": помилка бази даних: " + e.Reason;
}

std::string AddedText(const store::Counts& counts, const std::string& identification, const std::string& where) {
    // A zero count is worded as a duplicate, not as a failure.
    if (counts.Added > 0) return "Партію " + Quoted(identification) + " додано до історії " + Quoted(where) + ".";
    return "Партія " + Quoted(identification) + " вже є в історії " + Quoted(where) + "; її не додано вдруге.";
}

}  // namespace brv
