// Every save of the window is all or nothing: the chart, the report and the
// measurements, each against the places a save meets (a full disk, a
// read-only directory, a device, a FIFO, a pipe). A failure is told in the
// window's language and leaves every file as it was, with nothing added; a
// device, FIFO or pipe gets the bytes and is never removed.
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <thread>

#include "GuiFixture.h"

namespace brv::gui {
namespace {

// Every entry of a directory, hidden ones included: a regular file by its
// bytes, anything else by its type (and a device by its numbers).
std::map<std::string, QByteArray> Entries(const QString& directory) {
    std::map<std::string, QByteArray> entries;
    for (const QString& name : QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray path = QFile::encodeName(QDir(directory).filePath(name));
        struct stat st {};
        if (lstat(path.constData(), &st) != 0) continue;
        QByteArray& entry = entries[name.toStdString()];
        if (S_ISREG(st.st_mode)) {
            QFile file(QString::fromLocal8Bit(path));
            entry = file.open(QIODevice::ReadOnly) ? "file " + file.readAll() : "unreadable file";
        } else if (S_ISCHR(st.st_mode)) {
            entry = QByteArray("character device ") + QByteArray::number(major(st.st_rdev)) + ":" + QByteArray::number(minor(st.st_rdev));
        } else {
            entry = S_ISFIFO(st.st_mode) ? "fifo" : S_ISDIR(st.st_mode) ? "directory" : "other";
        }
    }
    return entries;
}

QByteArray ReadAll(int fd) {
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;)
        if (n > 0)
            bytes.append(buffer, n);
        else if (errno != EINTR)
            break;
    return bytes;
}

// Where one save goes: a fresh directory, the path to save to, what must
// be undone after the save, and the bytes a reader received.
struct Place {
    QTemporaryDir Dir;
    QString Path;
    QString Skip;                              // why this machine cannot make the place
    const char* Reason = nullptr;              // the failure's reason, when not the target's own
    std::vector<std::function<void()>> After;  // run after the save, last first
    QByteArray Received;
    std::thread Reader;

    QString File(const QString& name) const { return Dir.filePath(name); }
    void Write(const QString& name, const QByteArray& bytes, mode_t mode = 0644) {
        QFile file(File(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        chmod(QFile::encodeName(File(name)).constData(), mode);
    }
    // Reads `fd` until every writer has gone.
    void ReadInBackground(int fd) {
        Reader = std::thread([this, fd] {
            Received = ReadAll(fd);
            close(fd);
        });
        After.push_back([this] { Reader.join(); });
    }
    void Undo() {
        for (auto undo = After.rbegin(); undo != After.rend(); ++undo) (*undo)();
        After.clear();
    }
};

const QByteArray OldBytes = "the file as it was before the save\n";

struct Target {
    const char* Name;
    std::function<void(Place&)> Prepare;
    const char* Reason;  // the reason the message gives; null when the save succeeds
};

const Target Targets[] = {
    {"NewFile", [](Place& p) { p.Path = p.File("saved.dat"); }, nullptr},
    {"ExistingFileKeepsItsPermissionBits",
     [](Place& p) {
         p.Write("saved.dat", OldBytes, 0640);
         p.Path = p.File("saved.dat");
     },
     nullptr},
    {"FullDisk",
     [](Place& p) {
         const QByteArray disk = QFile::encodeName(p.File("disk"));
         mkdir(disk.constData(), 0755);
         if (mount("tmpfs", disk.constData(), "tmpfs", 0, "size=64k") != 0) {
             // Without a tmpfs, a file-size limit below anything a save writes.
             p.Write("disk/saved.dat", OldBytes);
             rlimit before{};
             getrlimit(RLIMIT_FSIZE, &before);
             const rlimit limit{rlim_t(OldBytes.size()), before.rlim_max};
             setrlimit(RLIMIT_FSIZE, &limit);
             p.After.push_back([before] { setrlimit(RLIMIT_FSIZE, &before); });
             p.Reason = "файл перевищує дозволений розмір";
             p.Path = p.File("disk/saved.dat");
             return;
         }
         p.After.push_back([disk] { umount2(disk.constData(), MNT_DETACH); });
         p.Write("disk/saved.dat", OldBytes);
         // The rest of the disk filled up.
         const int fd = open(disk + "/filler", O_WRONLY | O_CREAT, 0644);
         const std::string block(1024, 'x');
         while (write(fd, block.data(), block.size()) > 0) {
         }
         close(fd);
         p.Path = p.File("disk/saved.dat");
     },
     "на диску не лишилося місця"},
    {"ReadOnlyDirectory",
     [](Place& p) {
         p.Write("saved.dat", OldBytes);
         chmod(QFile::encodeName(p.Dir.path()).constData(), 0555);
         p.After.push_back([&p] { chmod(QFile::encodeName(p.Dir.path()).constData(), 0700); });
         // The superuser writes anywhere: the save runs as nobody then, for files only.
         if (geteuid() == 0) {
             setfsuid(65534);
             p.After.push_back([] { setfsuid(0); });
         }
         p.Path = p.File("saved.dat");
     },
     "немає дозволу на запис"},
    {"DeviceNode",
     [](Place& p) {
         if (mknod(QFile::encodeName(p.File("null")).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
             p.Skip = QStringLiteral("no device node can be made here: ") + QString::fromLocal8Bit(strerror(errno));
             return;
         }
         p.Path = p.File("null");
     },
     nullptr},
    {"DeviceThatIsFull",
     [](Place& p) {
         if (mknod(QFile::encodeName(p.File("full")).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
             p.Skip = QStringLiteral("no device node can be made here: ") + QString::fromLocal8Bit(strerror(errno));
             return;
         }
         p.Path = p.File("full");
     },
     "на диску не лишилося місця"},
    {"FifoWithAReader",
     [](Place& p) {
         const QByteArray fifo = QFile::encodeName(p.File("fifo"));
         ASSERT_EQ(mkfifo(fifo.constData(), 0644), 0);
         const int reader = open(fifo.constData(), O_RDONLY | O_NONBLOCK);
         // A writer of the test's own keeps the reader waiting until the save has written.
         const int writer = open(fifo.constData(), O_WRONLY);
         ASSERT_TRUE(reader >= 0 && writer >= 0);
         fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) & ~O_NONBLOCK);
         p.ReadInBackground(reader);
         p.After.push_back([writer] { close(writer); });
         p.Path = p.File("fifo");
     },
     nullptr},
    {"FifoNobodyReads",
     [](Place& p) {
         ASSERT_EQ(mkfifo(QFile::encodeName(p.File("fifo")).constData(), 0644), 0);
         p.Path = p.File("fifo");
     },
     "з цього каналу ніхто не читає, або пристрій недоступний"},
    {"PipeNamedAsADescriptor",  // a shell's process substitution, >(command)
     [](Place& p) {
         int ends[2];
         ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
         p.ReadInBackground(ends[0]);
         p.After.push_back([writer = ends[1]] { close(writer); });
         p.Path = QStringLiteral("/dev/fd/") + QString::number(ends[1]);
     },
     nullptr},
};

struct Save {
    const char* Name;
    void (WindowCommands::*Command)();
    QByteArray Start;  // how the saved bytes begin
};

const Save Saves[] = {
    {"Chart", &WindowCommands::SaveChart, "\x89PNG\r\n"},
    {"Report", &WindowCommands::SaveReport, "%PDF-"},
    {"Measurements", &WindowCommands::SaveMeasurements, "Ідентифікація;Dmin;Dmax;D1;"},
};

void PrintTo(const Save& save, std::ostream* os) { *os << save.Name; }
void PrintTo(const Target& target, std::ostream* os) { *os << target.Name; }

class WindowSaveTest : public GuiTest, public ::testing::WithParamInterface<std::tuple<Save, Target>> {};

TEST_P(WindowSaveTest, SavesWholeOrLeavesEverythingAsItWas) {
    const auto& [save, target] = GetParam();
    Edit(26)->setText("Партія 7");
    Calculate();  // the chart and report entries need results on screen

    Place place;
    ASSERT_TRUE(place.Dir.isValid());
    chmod(QFile::encodeName(place.Dir.path()).constData(), 0755);  // for nobody in the read-only case
    ASSERT_NO_FATAL_FAILURE(target.Prepare(place));
    if (!place.Skip.isEmpty()) {
        place.Undo();
        GTEST_SKIP() << place.Skip.toStdString();
    }
    const auto before = Entries(place.Dir.path());
    const auto beforeOnDisk = Entries(place.File("disk"));
    const mode_t umaskNow = umask(0);
    umask(umaskNow);

    form->Commands().SetFileChooser([&](QWidget*, const FileRequest&) { return place.Path; });
    (form->Commands().*save.Command)();
    const auto afterOnDisk = Entries(place.File("disk"));  // before the disk goes
    struct stat st {};
    const bool targetThere = stat(QFile::encodeName(place.Path).constData(), &st) == 0;  // before the pipe closes
    place.Undo();

    const char* reason = place.Reason ? place.Reason : target.Reason;
    if (reason) {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], QStringLiteral("Не вдалося зберегти файл «") + place.Path + QStringLiteral("»: ") +
                                   QString::fromUtf8(reason) + QLatin1Char('.'));
        EXPECT_EQ(Entries(place.Dir.path()), before) << "a file changed, went or was added";
        EXPECT_EQ(afterOnDisk, beforeOnDisk) << "a file on the full disk changed, went or was added";
        return;
    }
    EXPECT_EQ(messages, std::vector<QString>{});
    ASSERT_TRUE(targetThere) << "the target is gone";
    auto after = Entries(place.Dir.path());
    if (S_ISREG(st.st_mode)) {
        QFile file(place.Path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        place.Received = file.readAll();
        EXPECT_EQ(st.st_mode & 07777, std::string(target.Name) == "NewFile" ? 0666 & ~umaskNow : 0640);
        EXPECT_EQ(after.size(), 1u) << "nothing beside the saved file";
    } else {
        EXPECT_EQ(after, before) << "a device or FIFO stays what it was, and nothing is added beside it";
    }
    if (std::string(target.Name) == "DeviceNode") return;  // it keeps nothing to look at
    EXPECT_TRUE(place.Received.startsWith(save.Start)) << place.Received.left(40).toStdString();
    if (save.Start == "%PDF-") {
        EXPECT_TRUE(place.Received.trimmed().endsWith("%%EOF")) << "the whole report";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPlace, WindowSaveTest, ::testing::Combine(::testing::ValuesIn(Saves), ::testing::ValuesIn(Targets)),
                         [](const auto& param) {
                             return std::string(std::get<0>(param.param).Name) + "To" + std::get<1>(param.param).Name;
                         });

}  // namespace
}  // namespace brv::gui
