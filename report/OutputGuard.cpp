#include "OutputGuard.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>

#include "common/Numerals.h"
#include "common/SaveFile.h"

namespace brv::report {
namespace {

// The path with every link resolved, or empty when that fails (a pipe's
// descriptor names no path).
std::string RealPath(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return {};
    std::string resolved = real;
    std::free(real);
    return resolved;
}

std::string DescriptorPath(int descriptor) { return "/proc/self/fd/" + DecimalText(descriptor); }

}  // namespace

struct OutputGuard::Target {
    dev_t Device = 0;
    ino_t Inode = 0;
    bool Straight = false;   // written into the file itself, not renamed over it
    bool Character = false;  // a character device (a terminal, /dev/null) keeps nothing that could be lost
    bool Sink = false;       // /dev/null and its kin, where nothing can be mixed either
    nlink_t Links = 0;
    std::string Entry;
};

OutputGuard::OutputGuard(const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) {
        const bool standardInput = input == "-";
        if (std::optional<Known> known =
                Identify(standardInput ? "standard input" : "the input " + input, input, standardInput ? STDIN_FILENO : -1))
            inputs_.push_back(std::move(*known));
    }
    const char* names[] = {"standard input", "standard output", "standard error"};
    for (int fd = 0; fd < 3; ++fd) streams_[fd] = Identify(names[fd], {}, fd);
}

std::optional<OutputGuard::Known> OutputGuard::Identify(const std::string& name, const std::string& path, int descriptor) {
    struct stat st {};
    if ((descriptor >= 0 ? fstat(descriptor, &st) : stat(path.c_str(), &st)) != 0) return std::nullopt;
    return Known{name, st.st_dev, st.st_ino, RealPath(descriptor >= 0 ? DescriptorPath(descriptor) : path)};
}

std::optional<OutputGuard::Target> OutputGuard::Resolve(const std::string& path) const {
    struct stat st {};
    Target target;
    // A descriptor named as a file is written straight, as SaveFile writes it.
    const int named = NamedDescriptor(path);
    if (named >= 0 && fstat(named, &st) == 0) {
        target.Straight = true;
        target.Entry = RealPath(DescriptorPath(named));
    } else if (stat(path.c_str(), &st) == 0) {
        target.Straight = !S_ISREG(st.st_mode);
        target.Entry = RealPath(path);
    } else {
        return std::nullopt;  // a new file replaces nothing
    }
    target.Device = st.st_dev;
    target.Inode = st.st_ino;
    target.Links = st.st_nlink;
    target.Character = S_ISCHR(st.st_mode);
    target.Sink = target.Character && major(st.st_rdev) == 1;  // the memory devices: null, zero, full
    return target;
}

bool OutputGuard::Overlaps(const Target& target, const Known& known, Use use) {
    if (target.Device != known.Device || target.Inode != known.Inode) return false;
    if (use == Use::Read ? target.Character : target.Sink) return false;
    if (target.Straight) return true;
    // Renamed over: only the entry it names is replaced. Another hard link to
    // the file is another entry; when the entries cannot be told, it counts as the same.
    return target.Links <= 1 || target.Entry.empty() || known.Entry.empty() || target.Entry == known.Entry;
}

std::string OutputGuard::Conflict(const std::string& path, const std::string& standardOutput) const {
    const std::optional<Target> target = Resolve(path);
    if (!target) return {};
    if (std::string input = InputOverwritten(*target); !input.empty()) return input;
    if (streams_[0] && Overlaps(*target, *streams_[0], Use::Read)) return "would overwrite standard input";
    if (streams_[1] && !standardOutput.empty() && Overlaps(*target, *streams_[1], Use::Written))
        return "standard output carries the " + standardOutput + " already";
    if (streams_[2] && Overlaps(*target, *streams_[2], Use::Written)) return "standard error carries the messages already";
    return {};
}

std::string OutputGuard::StandardOutputConflict() const {
    const std::optional<Target> target = Resolve("/dev/stdout");
    return target ? InputOverwritten(*target) : std::string();
}

std::string OutputGuard::InputOverwritten(const Target& target) const {
    for (const Known& input : inputs_)
        if (Overlaps(target, input, Use::Read)) return "would overwrite " + input.Name;
    return {};
}

bool OutputGuard::IsStandardOutput(const std::string& path) const {
    const std::optional<Target> target = Resolve(path);
    return target && streams_[1] && Overlaps(*target, *streams_[1], Use::Written);
}

}  // namespace brv::report
