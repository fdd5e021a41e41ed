#pragma once
// What an output may not be: an input of the run, or a standard stream that
// carries something else. Files are told apart by what they are (device and
// inode), not by how their paths are spelled: "./in.csv" and its absolute
// path, a symbolic link to it, /dev/stdin, /dev/fd/0 and /proc/self/fd/0 are
// all the same input.
//
// An output that is saved by a rename replaces the directory entry it names;
// a hard link to an input is another entry, so replacing it leaves the input
// whole under its own name, and is allowed. Written straight (a FIFO, a
// device, a descriptor named as a file), an output writes into the very file,
// so any name for an input is refused.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace brv::report {

class OutputGuard {
public:
    // `inputs` as given on the command line, "-" for standard input; the
    // standard streams are taken as they are now.
    explicit OutputGuard(const std::vector<std::string>& inputs);

    // Why `path` may not be written, for a message after the path
    // ("would replace the input ./in.csv"); empty when it may.
    // `standardOutput` names what standard output already carries ("the text
    // output"), or is empty when it carries nothing else.
    std::string Conflict(const std::string& path, const std::string& standardOutput) const;

    // Why the text, JSON or CSV output may not go to standard output: it is
    // an input of the run (brv-report in.csv >> in.csv); empty when it may.
    std::string StandardOutputConflict() const;

    // Whether `path` is the file standard output writes to, by any name.
    bool IsStandardOutput(const std::string& path) const;

private:
    struct Known {
        std::string Name;  // as messages name it: "the input ./in.csv", "standard input"
        dev_t Device = 0;
        ino_t Inode = 0;
        std::string Entry;  // the directory entry it was opened by, links resolved; empty when unknown
    };
    struct Target;
    // What the known file is to the run: read (an input: only stored bytes
    // can be lost, so a terminal never is) or written (a stream: anything
    // but /dev/null and its kin mixes two outputs).
    enum class Use { Read, Written };
    static std::optional<Known> Identify(const std::string& name, const std::string& path, int descriptor);
    static bool Overlaps(const Target& target, const Known& known, Use use);
    std::optional<Target> Resolve(const std::string& path) const;
    std::string InputOverwritten(const Target& target) const;

    std::vector<Known> inputs_;
    std::optional<Known> streams_[3];
};

}  // namespace brv::report
