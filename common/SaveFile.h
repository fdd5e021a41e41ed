#pragma once
// Saving a file all or nothing. The bytes go to a new file beside the target,
// which replaces the target by a rename only once it is complete: a failure at
// any point leaves the old file as it was and no partial file behind.
//
// What the program did not create as a regular file is never removed,
// truncated or renamed over: a device, a FIFO, a socket, or an open
// descriptor named as a file (/dev/stdout, /dev/fd/N, a shell's process
// substitution) is written straight.
#include <sys/types.h>

#include <string>
#include <string_view>

namespace brv {

// The system's description of an error number in English, whatever the
// messages' locale ("No space left on device"); "error N" for one it has none for.
std::string ErrorDescription(int errnum);

// Why a save failed: the system's error number, or a text of our own when
// there is none (the target is a directory, a link leads nowhere).
struct SaveError {
    int Errno = 0;
    std::string What;
    bool Failed() const { return Errno != 0 || !What.empty(); }
    // In English, for the command line.
    std::string Text() const;
};

struct SaveOptions {
    // Synced to the disk before the rename, so that a crash leaves the old or
    // the new file and never an empty one. WhenReplacing skips the sync of a
    // file new at that name (nothing can be lost there): thousands of charts
    // would otherwise wait for the disk.
    enum class Sync { Always, WhenReplacing } Durability = Sync::Always;
    // A FIFO that nobody reads: wait for a reader, as command-line programs
    // do, or fail at once, so that a window never freezes.
    bool WaitForReader = true;
};

class SaveFile {
public:
    explicit SaveFile(std::string path, SaveOptions options = {});
    ~SaveFile();  // a save not committed is discarded
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    // Creates the new file beside the target, or opens a target that is
    // written straight.
    bool Open();
    bool Write(std::string_view bytes);
    // Syncs, gives the new file the target's permission bits and renames it
    // over the target. False, and the old file stays, when anything fails.
    bool Commit();
    // Removes the new file; a straight target is only closed.
    void Discard();

    const SaveError& Error() const { return error_; }
    bool IsOpen() const { return fd_ >= 0; }

private:
    bool Fail(int errnum, std::string what = {});
    bool OpenStraight(int fd);

    std::string path_;    // as given
    std::string target_;  // the file the rename replaces (a link's target)
    std::string temp_;    // the new file beside it; empty when written straight
    SaveOptions options_;
    int fd_ = -1;
    int slot_ = -1;  // where the signal handler finds the new file
    bool replacing_ = false;
    mode_t mode_ = 0;  // the replaced file's permission bits and owners
    uid_t owner_ = 0;
    gid_t group_ = 0;
    SaveError error_;
};

// The descriptor a path names, whatever its spelling and through any
// symbolic link: /dev/stdout, /dev//stdout, /dev/fd/N, /proc/self/fd/N, a
// link to one of them; -1 when it names none.
int NamedDescriptor(const std::string& path);

// The whole of `bytes` saved to `path`.
bool SaveBytes(const std::string& path, std::string_view bytes, SaveError& error, SaveOptions options = {});

// Unfinished new files are removed when the program is ended by a signal
// (SIGINT, SIGTERM, SIGHUP, or SIGPIPE and SIGXFSZ from a write of its own
// elsewhere); the signal then ends it as it would have.
void RemoveUnfinishedSavesOnSignals();

}  // namespace brv
