// Saving all or nothing, by the rules the programs' save tests cannot show:
// links, directories, files the user may not write, a descriptor named as a
// file, and a save that is never committed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "common/SaveFile.h"

namespace brv {
namespace {

namespace fs = std::filesystem;

// The members are public because the case table's lambdas reach them through a SaveFileTest
// reference, which protected access would not allow from the class TEST_F derives.
class SaveFileTest : public ::testing::Test {
public:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X characters, so it needs this modifiable
        // string and not a literal.
        std::string pattern = (fs::temp_directory_path() / "brv-save-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // mkdtemp makes the directory for its owner alone. Others must be able to enter it,
        // because one case saves under another user id.
        fs::permissions(dir, fs::perms(0755));
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the caller goes on.
    void Write(const std::string& name, const std::string& bytes) const { std::ofstream(Path(name), std::ios::binary) << bytes; }
    // A file that is missing or empty reads as an empty string, and a link is followed to its
    // target.
    std::string Read(const std::string& name) const {
        std::ostringstream bytes;
        bytes << std::ifstream(Path(name), std::ios::binary).rdbuf();
        return bytes.str();
    }
    // Links are listed by their own names, so comparing two sets shows both a leftover temporary
    // file and a lost link.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
        return names;
    }

    fs::path dir;
};

TEST_F(SaveFileTest, FollowsTheRulesForWhatItMeetsAtThePath) {
    // Prepare runs in a fresh directory and returns the path to save to. Check runs after the save
    // and looks at what is left there.
    struct Case {
        const char* Name;
        std::function<std::string(SaveFileTest&)> Prepare;  // the path to save to
        int Errno;                                          // 0: saved
        std::function<void(SaveFileTest&)> Check;
    };
    const Case cases[] = {
        {"a link to a file: the file is replaced, the link stays",
         [](SaveFileTest& t) {
             t.Write("real", "old");
             fs::create_symlink("real", t.dir / "link");
             return t.Path("link");
         },
         0,
         [](SaveFileTest& t) {
             EXPECT_TRUE(fs::is_symlink(t.dir / "link"));
             // A rename onto the link's own path would have turned the link into a plain file and
             // left "old" in its target.
             EXPECT_EQ(t.Read("real"), "new");
         }},
        {"a link to nothing is refused and stays",
         [](SaveFileTest& t) {
             fs::create_symlink("nowhere", t.dir / "link");
             return t.Path("link");
         },
         ENOENT, [](SaveFileTest& t) { EXPECT_TRUE(fs::is_symlink(t.dir / "link")); }},
        {"a directory is refused", [](SaveFileTest& t) { return t.dir.string(); }, EISDIR, [](SaveFileTest&) {}},
        {"a file in a missing directory is refused", [](SaveFileTest& t) { return t.Path("missing/file"); }, ENOENT, [](SaveFileTest&) {}},
        {"a file the user may not write is not replaced",
         [](SaveFileTest& t) {
             t.Write("locked", "old");
             fs::permissions(t.dir / "locked", fs::perms(0444));
             // Renaming needs write permission on the directory, not on the file, so the refusal
             // has to come from the file's own mode.
             fs::permissions(t.dir, fs::perms(0777));  // a rename over it would go through
             return t.Path("locked");
         },
         EACCES, [](SaveFileTest& t) { EXPECT_EQ(t.Read("locked"), "old"); }},
        {"a descriptor named as a file is written where it stands, not replaced",
         [](SaveFileTest& t) {
             t.Write("log", "old ");
             // The descriptor is left open for the save, and the loop closes it afterwards.
             // Appending gives "old new", where a replaced file would hold just "new".
             const int fd = open(t.Path("log").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
             return "/dev/fd/" + std::to_string(fd);
         },
         0, [](SaveFileTest& t) { EXPECT_EQ(t.Read("log"), "old new"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // gtest has already called SetUp once, so the directory in use is removed before a new one
        // is made. The last one goes with gtest's own TearDown.
        TearDown();
        SetUp();
        const std::string path = c.Prepare(*this);
        // Taken after Prepare, so the files and links the case itself made are part of the
        // expected names.
        const std::set<std::string> before = Names();
        // The superuser may write any file: the save runs as nobody, for files only.
        const bool asNobody = geteuid() == 0 && c.Errno == EACCES;
        // setfsuid changes the id used for file access and leaves the effective id at 0, which is
        // why the call after the save can switch back before the checks and the cleanup.
        if (asNobody) setfsuid(65534);
        SaveError error;
        const bool saved = SaveBytes(path, "new", error);
        if (asNobody) setfsuid(0);
        // The prefix "/dev/fd/" is 8 characters long, so the number starts at index 8.
        if (path.rfind("/dev/fd/", 0) == 0) close(std::atoi(path.c_str() + 8));
        EXPECT_EQ(saved, c.Errno == 0) << error.Text();
        EXPECT_EQ(error.Errno, c.Errno) << error.Text();
        EXPECT_EQ(Names(), before) << "nothing is added or taken away beside the target";
        c.Check(*this);
    }
}

// A descriptor is named by many spellings and links; each must be written
// where it stands, never taken for a file to replace.
TEST_F(SaveFileTest, NamedDescriptorFollowsEverySpelling) {
    const int fd = open(Path("log").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::string n = std::to_string(fd);
    // The links cover a direct step to a descriptor, a relative link that takes two steps, and a
    // pair that point at each other and never end.
    fs::create_symlink("/dev/fd/" + n, dir / "to-fd");
    fs::create_symlink("/dev/stdout", dir / "to-stdout");
    fs::create_symlink("to-fd", dir / "to-link");
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    // The same descriptor relative to the working directory: up to the root, then down.
    std::string up;
    // One "../" is added for each directory below the root: from /a/b the result is "../../", and
    // "../../dev/fd/5" then names descriptor 5.
    for (const auto& part : fs::current_path().relative_path()) up += part.empty() ? "" : "../";
    struct Case {
        std::string Path;
        int Descriptor;
    };
    // -1 means the path names no descriptor of this process. The log file's ordinary path gives -1
    // although fd is open on it, since the path decides and not the file behind it. The link loop
    // must end in -1 as well.
    const Case cases[] = {
        {"/dev/fd/" + n, fd},
        {"/dev//fd/" + n, fd},
        {"//dev/./fd//" + n, fd},
        {"/proc/self/fd/" + n, fd},
        {"/proc/thread-self/fd/" + n, fd},
        {"/proc/" + std::to_string(getpid()) + "/fd/" + n, fd},
        {"/dev/stdin", 0},
        {"/dev/stdout", 1},
        {"/dev//stdout", 1},
        {"/dev/stderr", 2},
        {"/dev/../dev/stdout", 1},
        {up + "dev/fd/" + n, fd},
        {Path("to-fd"), fd},
        {Path("to-stdout"), 1},
        {Path("to-link"), fd},
        {"/dev/null", -1},
        {"/dev/fd", -1},
        {"/dev/fd/x", -1},
        {"/dev/fd/" + n + "/x", -1},
        {"/proc/1/fd/0", -1},  // another process's descriptor
        {Path("log"), -1},
        {Path("missing"), -1},
        {Path("loop-a"), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(NamedDescriptor(c.Path), c.Descriptor) << c.Path;
    close(fd);
}

TEST_F(SaveFileTest, ASaveNotCommittedLeavesTheOldFileAndNothingElse) {
    Write("saved", "old");
    {
        // The inner block ends the object's life without a commit, so the checks after it see what
        // its destructor leaves behind.
        SaveFile file(Path("saved"));
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write("new, but never committed"));
        // The two names are the untouched "saved" and the new file that is still being written.
        EXPECT_EQ(Names().size(), 2u) << "the new file is written beside the old one";
    }
    EXPECT_EQ(Read("saved"), "old");
    EXPECT_EQ(Names(), std::set<std::string>{"saved"});
}

}  // namespace
}  // namespace brv
