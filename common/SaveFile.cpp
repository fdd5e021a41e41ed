#include "SaveFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string_view>

#include "common/Numerals.h"

namespace brv {
namespace {

// Digits only, and not more than a descriptor can have: the number, or -1.
int DescriptorNumber(std::string_view digits) {
    if (digits.empty() || digits.size() > 9) return -1;
    int n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// "/proc/<this process>/fd/N" or ".../task/<this thread>/fd/N", as the links
// /proc/self and /proc/thread-self resolve: descriptor N, or -1.
int ProcDescriptor(std::string_view path) {
    const std::string process = "/proc/" + DecimalText(getpid()) + "/";
    if (!path.starts_with(process)) return -1;
    path.remove_prefix(process.size());
    const std::string thread = "task/" + DecimalText(gettid()) + "/";
    if (path.starts_with(thread)) path.remove_prefix(thread.size());
    if (!path.starts_with("fd/")) return -1;
    return DescriptorNumber(path.substr(3));
}

// The components of a path, without empty ones and ".".
std::deque<std::string> Components(std::string_view path) {
    std::deque<std::string> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (!part.empty() && part != ".") parts.emplace_back(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

// The spellings that name a descriptor by themselves, read without the file
// system (where /proc is not mounted): /dev/stdin, /dev/stdout, /dev/stderr,
// /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N, repeated slashes and
// "." allowed.
int DescriptorBySpelling(std::string_view path) {
    if (!path.starts_with('/')) return -1;
    const std::deque<std::string> parts = Components(path);
    if (parts.size() == 2 && parts[0] == "dev") {
        if (parts[1] == "stdin") return STDIN_FILENO;
        if (parts[1] == "stdout") return STDOUT_FILENO;
        if (parts[1] == "stderr") return STDERR_FILENO;
    }
    if (parts.size() == 3 && parts[0] == "dev" && parts[1] == "fd") return DescriptorNumber(parts[2]);
    if (parts.size() == 4 && parts[0] == "proc" && (parts[1] == "self" || parts[1] == "thread-self") && parts[2] == "fd")
        return DescriptorNumber(parts[3]);
    return -1;
}

}  // namespace

int NamedDescriptor(const std::string& path) {
    if (const int fd = DescriptorBySpelling(path); fd >= 0) return fd;
    // Any other spelling, or a link: the path is resolved link by link until
    // it reaches this process's /proc/PID/fd/N, where a descriptor stands
    // (following that link would give the file behind it, or a pipe's name).
    std::string resolved;
    if (!path.starts_with('/')) {
        char* cwd = getcwd(nullptr, 0);
        if (!cwd) return -1;
        resolved = cwd;
        std::free(cwd);
        if (resolved == "/") resolved.clear();
    }
    std::deque<std::string> pending = Components(path);
    int links = 0;
    while (!pending.empty()) {
        const std::string part = std::move(pending.front());
        pending.pop_front();
        if (part == "..") {
            resolved.erase(std::min(resolved.size(), resolved.rfind('/')));
            continue;
        }
        const std::string candidate = resolved + "/" + part;
        if (pending.empty())
            if (const int fd = ProcDescriptor(candidate); fd >= 0) return fd;
        struct stat st {};
        if (lstat(candidate.c_str(), &st) != 0) return -1;
        if (!S_ISLNK(st.st_mode)) {
            resolved = candidate;
            continue;
        }
        if (++links > 40) return -1;  // a loop of links
        std::string target(PATH_MAX, '\0');
        const ssize_t length = readlink(candidate.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return -1;
        target.resize(static_cast<std::size_t>(length));
        if (target.starts_with('/')) resolved.clear();
        std::deque<std::string> inner = Components(target);
        pending.insert(pending.begin(), inner.begin(), inner.end());
    }
    return -1;
}

namespace {

// A write to a FIFO nobody reads any more raises SIGPIPE, one past a file-size
// limit SIGXFSZ; either would end the program before it could say what
// failed. Held while writing, and taken back if the write raised them.
class WriteSignalsHeld {
public:
    WriteSignalsHeld() {
        sigemptyset(&held_);
        sigaddset(&held_, SIGPIPE);
        sigaddset(&held_, SIGXFSZ);
        pthread_sigmask(SIG_BLOCK, &held_, &before_);
        sigpending(&pendingBefore_);
    }
    ~WriteSignalsHeld() {
        sigset_t pending;
        sigpending(&pending);
        for (const int signal : {SIGPIPE, SIGXFSZ}) {
            if (!sigismember(&pending, signal) || sigismember(&pendingBefore_, signal) || sigismember(&before_, signal)) continue;
            sigset_t one;
            sigemptyset(&one);
            sigaddset(&one, signal);
            const timespec now{0, 0};
            sigtimedwait(&one, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    WriteSignalsHeld(const WriteSignalsHeld&) = delete;
    WriteSignalsHeld& operator=(const WriteSignalsHeld&) = delete;

private:
    sigset_t held_, before_, pendingBefore_;
};

// The new files being written, for the signal handler: fixed storage that it
// can read without allocating.
struct UnfinishedSlot {
    std::atomic<bool> Used{false};
    char Path[PATH_MAX] = {};
};
std::array<UnfinishedSlot, 8> unfinished;

int Remember(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (std::size_t i = 0; i < unfinished.size(); ++i) {
        UnfinishedSlot& slot = unfinished[i];
        if (slot.Used.load()) continue;
        std::memcpy(slot.Path, path.c_str(), path.size() + 1);
        slot.Used.store(true);
        return static_cast<int>(i);
    }
    return -1;  // more saves at once than slots: that one is not removed on a signal
}

void Forget(int slot) {
    if (slot >= 0) unfinished[static_cast<std::size_t>(slot)].Used.store(false);
}

extern "C" void RemoveUnfinishedAndEnd(int signal) {
    for (UnfinishedSlot& slot : unfinished)
        if (slot.Used.load()) unlink(slot.Path);
    ::signal(signal, SIG_DFL);
    raise(signal);
}

// Six characters for a new file's name: random where the system gives them.
std::string RandomSuffix(unsigned attempt) {
    static constexpr char Alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::array<unsigned char, 6> bytes{};
    if (getrandom(bytes.data(), bytes.size(), GRND_NONBLOCK) != static_cast<ssize_t>(bytes.size())) {
        std::uint64_t seed = static_cast<std::uint64_t>(getpid()) * 2654435761u + attempt * 40503u + static_cast<std::uint64_t>(clock());
        for (unsigned char& b : bytes) b = static_cast<unsigned char>((seed = seed * 6364136223846793005u + 1442695040888963407u) >> 56);
    }
    std::string suffix;
    for (const unsigned char b : bytes) suffix += Alphabet[b % (sizeof Alphabet - 1)];
    return suffix;
}

// The new file is hidden beside the target: ".NAME.XXXXXX.tmp", the name cut
// so that the whole stays within a file name's length.
std::string TempPath(const std::string& target, unsigned attempt) {
    const std::size_t slash = target.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return directory + "." + name.substr(0, 200) + "." + RandomSuffix(attempt) + ".tmp";
}

}  // namespace

std::string ErrorDescription(int errnum) {
#ifdef __GLIBC__
    // Unlike strerror, strerrordesc_np is never translated.
    if (const char* description = strerrordesc_np(errnum)) return description;
#endif
    return "error " + DecimalText(errnum);
}

std::string SaveError::Text() const { return What.empty() ? ErrorDescription(Errno) : What; }

SaveFile::SaveFile(std::string path, SaveOptions options) : path_(std::move(path)), options_(options) {}

SaveFile::~SaveFile() { Discard(); }

bool SaveFile::Fail(int errnum, std::string what) {
    error_.Errno = errnum;
    error_.What = std::move(what);
    Discard();
    return false;
}

bool SaveFile::OpenStraight(int fd) {
    fd_ = fd;
    temp_.clear();
    return true;
}

bool SaveFile::Open() {
    if (fd_ >= 0) {
        error_ = {EBUSY, {}};
        return false;
    }
    error_ = {};
    if (const int named = NamedDescriptor(path_); named >= 0) {
        const int flags = fcntl(named, F_GETFL);
        if (flags >= 0) {
            if ((flags & O_ACCMODE) == O_RDONLY) return Fail(EBADF);
            const int fd = fcntl(named, F_DUPFD_CLOEXEC, 3);
            return fd >= 0 ? OpenStraight(fd) : Fail(errno);
        }
    }
    if (path_.empty()) return Fail(ENOENT);

    struct stat st {};
    target_ = path_;
    replacing_ = false;
    if (stat(path_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return Fail(EISDIR);
        if (!S_ISREG(st.st_mode)) {
            const bool fifo = S_ISFIFO(st.st_mode);
            const int nonBlocking = fifo && !options_.WaitForReader ? O_NONBLOCK : 0;
            int fd;
            do fd = open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | nonBlocking);
            while (fd < 0 && errno == EINTR);
            if (fd < 0) return Fail(errno);
            if (nonBlocking) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return OpenStraight(fd);
        }
        // A link to a file: the file is replaced and the link kept.
        struct stat link {};
        if (lstat(path_.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            char* real = realpath(path_.c_str(), nullptr);
            if (!real) return Fail(errno);
            target_ = real;
            std::free(real);
        }
        // A file the user may not write is not replaced behind their back.
        if (faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) return Fail(errno);
        replacing_ = true;
        mode_ = st.st_mode & 07777;
        owner_ = st.st_uid;
        group_ = st.st_gid;
    } else if (errno == ENOENT) {
        struct stat link {};
        if (lstat(path_.c_str(), &link) == 0) return Fail(ENOENT, "the symbolic link leads to no file");
    } else {
        return Fail(errno);
    }

    // Readable only by the owner while it is written when it replaces a file;
    // a new file gets 0666 less the umask, as any program's would.
    const mode_t mode = replacing_ ? 0600 : 0666;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = TempPath(target_, attempt);
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0) {
            fd_ = fd;
            temp_ = temp;
            slot_ = Remember(temp_);
            return true;
        }
        if (errno != EEXIST && errno != EINTR) return Fail(errno);
    }
    return Fail(EEXIST);
}

bool SaveFile::Write(std::string_view bytes) {
    if (fd_ < 0) return error_.Failed() ? false : Fail(EBADF);  // the first failure is the one to tell
    const WriteSignalsHeld held;
    while (!bytes.empty()) {
        const ssize_t written = write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return Fail(errno);
        }
        if (written == 0) return Fail(EIO);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool SaveFile::Commit() {
    if (fd_ < 0) return error_.Failed() ? false : Fail(EBADF);
    const int fd = fd_;
    fd_ = -1;
    if (temp_.empty()) {  // written straight
        if (close(fd) != 0 && errno != EINTR) return Fail(errno);
        return true;
    }
    const auto failed = [&](int errnum) {
        close(fd);
        return Fail(errnum);
    };
    if (options_.Durability == SaveOptions::Sync::Always || replacing_)
        if (fsync(fd) != 0 && errno != EINVAL && errno != ENOSYS) return failed(errno);
    if (replacing_) {
        // Only the privileged can keep the owner; the group where the user belongs to it.
        if (fchown(fd, owner_, group_) != 0) {
            const int groupOnly = fchown(fd, static_cast<uid_t>(-1), group_);
            (void)groupOnly;
        }
        if (fchmod(fd, mode_) != 0) return failed(errno);
    }
    // Some file systems report a failed write only when the file is closed.
    if (close(fd) != 0 && errno != EINTR) return Fail(errno);
    if (rename(temp_.c_str(), target_.c_str()) != 0) return Fail(errno);
    Forget(slot_);
    slot_ = -1;
    temp_.clear();
    return true;
}

void SaveFile::Discard() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
    Forget(slot_);
    slot_ = -1;
}

bool SaveBytes(const std::string& path, std::string_view bytes, SaveError& error, SaveOptions options) {
    SaveFile file(path, options);
    const bool saved = file.Open() && file.Write(bytes) && file.Commit();
    error = file.Error();
    return saved;
}

void RemoveUnfinishedSavesOnSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) {
        struct sigaction action {};
        if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) continue;  // kept ignored, as nohup asks
        action = {};
        action.sa_handler = RemoveUnfinishedAndEnd;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace brv
