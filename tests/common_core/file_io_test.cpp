#include "common/core/file_io.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <thread>

using sardon::io::FileAccess;
using sardon::io::NamedReplacement;
using sardon::io::ReplacementFile;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Writes bytes through the shared writer the way every report and save does.
bool replace(const QString &target, const QByteArray &bytes, FileAccess access = FileAccess::KeepTarget)
{
    ReplacementFile file(target, access);
    if (!file.open())
        return false;
    if (!sardon::io::writeAll(file.fd(), bytes.constData(), std::size_t(bytes.size()))) {
        file.discard();
        return false;
    }
    return file.commit();
}

mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

mode_t typeOf(const QString &path, bool follow = false)
{
    struct stat st;
    const QByteArray name = QFile::encodeName(path);
    const int r = follow ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st);
    return r == 0 ? (st.st_mode & S_IFMT) : 0;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
}

// A PID that no process has: a child that has ended and been reaped.
pid_t deadPid()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

} // namespace

// What is not a regular file is written where it is: the device, the pipe or
// the descriptor stays what it was and gets the bytes; a descriptor opened
// for appending keeps what it held (`--output /dev/stdout >> log.txt`).
TEST(ReplacementFile, WritesWhatIsNotARegularFileInPlace)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray bytes = "report\n";

    // A FIFO, directly and through a link; a reader takes what comes.
    for (const bool viaLink : {false, true}) {
        const QString fifo = dir.filePath(viaLink ? "fifo2" : "fifo1");
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString target = viaLink ? dir.filePath("to-fifo") : fifo;
        if (viaLink) {
            ASSERT_TRUE(QFile::link(fifo, target));
        }
        QByteArray got;
        std::thread reader([&] { got = readAll(fifo); });
        EXPECT_TRUE(replace(target, bytes)) << viaLink;
        reader.join();
        EXPECT_EQ(got, bytes) << viaLink;
        EXPECT_EQ(typeOf(fifo), mode_t(S_IFIFO)) << viaLink;
        EXPECT_EQ(typeOf(target), mode_t(viaLink ? S_IFLNK : S_IFIFO)) << viaLink;
    }

    // A pipe named by this process's descriptor.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    EXPECT_TRUE(replace(QStringLiteral("/proc/self/fd/%1").arg(ends[1]), bytes));
    ::close(ends[1]);
    char buffer[64] = {};
    EXPECT_EQ(::read(ends[0], buffer, sizeof buffer), bytes.size());
    EXPECT_EQ(QByteArray(buffer), bytes);
    ::close(ends[0]);

    // A log opened for appending, named as /dev/fd/N and /proc/self/fd/N.
    const QString log = dir.filePath("log.txt");
    writeAll(log, "earlier\n");
    const int fd = ::open(QFile::encodeName(log).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(replace(QStringLiteral("/dev/fd/%1").arg(fd), "one\n"));
    EXPECT_TRUE(replace(QStringLiteral("/proc/self/fd/%1").arg(fd), "two\n"));
    ::close(fd);
    EXPECT_EQ(readAll(log), QByteArray("earlier\none\ntwo\n"));
    EXPECT_EQ(entries(dir.path()), QStringList({"fifo1", "fifo2", "log.txt", "to-fifo"}));
}

// A device node (of our own, so that a fault cannot touch the system's
// /dev/null) reached through a link is written, never replaced by a file.
TEST(ReplacementFile, LeavesADeviceNodeADevice)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString node = dir.filePath("null");
    if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "no right to make a device node here";
    const QString link = dir.filePath("out.txt");
    ASSERT_TRUE(QFile::link(node, link));
    EXPECT_TRUE(replace(link, "discarded"));
    EXPECT_EQ(typeOf(node), mode_t(S_IFCHR));
    EXPECT_EQ(typeOf(link), mode_t(S_IFLNK));
    EXPECT_EQ(entries(dir.path()), QStringList({"null", "out.txt"}));
}

// A regular file behind a link is replaced and the link stays; a missing
// one is made.
TEST(ReplacementFile, ReplacesRegularFilesAndKeepsLinks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString real = dir.filePath("real.txt");
    writeAll(real, "old");
    ASSERT_TRUE(QFile::link(real, dir.filePath("link.txt")));
    EXPECT_TRUE(replace(dir.filePath("link.txt"), "new"));
    EXPECT_EQ(readAll(real), QByteArray("new"));
    EXPECT_EQ(typeOf(dir.filePath("link.txt")), mode_t(S_IFLNK));

    ASSERT_TRUE(QFile::link(dir.filePath("made.txt"), dir.filePath("dangling.txt")));
    EXPECT_TRUE(replace(dir.filePath("dangling.txt"), "made"));
    EXPECT_EQ(readAll(dir.filePath("made.txt")), QByteArray("made"));
    EXPECT_EQ(entries(dir.path()), QStringList({"dangling.txt", "link.txt", "made.txt", "real.txt"}));
}

namespace {

// A folder where the replacement cannot be made or cannot be written whole.
struct NoRoomCase
{
    const char *name;
    // Prepares the folder, returns the target (empty: skip, with why).
    std::function<QString(const QString &folder, std::string &skip)> prepare;
    bool opens; // the replacement is made but cannot be filled
};

// A small tmpfs mounted over folder for the test's length.
bool mountTiny(const QString &folder, const char *options)
{
    return ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options) == 0;
}

} // namespace

// When no replacement can be made the write fails and the old file stays
// whole: no fallback truncates it and leaves half a file.
TEST(ReplacementFile, FailsAndKeepsTheOldFileWhenThereIsNoRoom)
{
    const QByteArray old(20000, 'o');
    const QByteArray fresh(200000, 'n');
    // The old file on a tmpfs with too little room for the new one.
    const auto onTinyTmpfs = [&](const char *options) {
        return [&, options](const QString &folder, std::string &skip) {
            if (!mountTiny(folder, options)) {
                skip = "tmpfs cannot be mounted here";
                return QString();
            }
            const QString target = folder + QStringLiteral("/report.txt");
            writeAll(target, old);
            return target;
        };
    };
    const NoRoomCase cases[] = {
        {"name too long for the replacement",
         [&](const QString &folder, std::string &) {
             const QString target = folder + u'/' + QString(250, u'x');
             writeAll(target, old);
             return target;
         },
         false},
        {"no inodes left", onTinyTmpfs("size=128k,nr_inodes=2"), false},
        {"no space left", onTinyTmpfs("size=64k,nr_inodes=16"), true},
    };
    for (const NoRoomCase &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        std::string skip;
        const QString target = c.prepare(dir.path(), skip);
        if (target.isEmpty()) {
            std::printf("skipped \"%s\": %s\n", c.name, skip.c_str());
            continue;
        }
        {
            ReplacementFile file(target);
            const bool opened = file.open();
            EXPECT_EQ(opened, c.opens);
            if (opened) {
                EXPECT_FALSE(sardon::io::writeAll(file.fd(), fresh.constData(), std::size_t(fresh.size())));
                file.discard();
            } else {
                EXPECT_NE(file.error(), 0);
            }
        }
        EXPECT_EQ(readAll(target), old);
        EXPECT_EQ(entries(dir.path()).size(), 1);
        ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
    }
}

// The replacements of a killed write go at the next write into that folder;
// those of a live process, and names that only look alike, stay.
TEST(ReplacementFile, RemovesStaleReplacementsOfDeadProcesses)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dead = QStringLiteral("tmp.xlsx.~%1-3.tmp").arg(deadPid());
    const QString live = QStringLiteral("tmp.xlsx.~%1-0.tmp").arg(::getppid());
    const QStringList alike = {QStringLiteral("notes.~12x-1.tmp"), QStringLiteral("notes.~-1.tmp"),
                               QStringLiteral(".~%1-1.tmp").arg(deadPid()), QStringLiteral("a.~1-1.tmp.bak")};
    for (const QString &name : QStringList{dead, live} + alike)
        writeAll(dir.filePath(name), "left over");

    EXPECT_TRUE(replace(dir.filePath("tmp.html"), "<html/>"));
    QStringList expected = QStringList{live, QStringLiteral("tmp.html")} + alike;
    expected.sort();
    EXPECT_EQ(entries(dir.path()), expected);
}

// Owner-only files are private from the moment they exist, and an existing
// one is tightened; other files keep their target's rights.
TEST(ReplacementFile, SetsRightsBeforeAnyByteIsWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString settings = dir.filePath("registry.ini");
    {
        ReplacementFile file(settings, FileAccess::OwnerOnly);
        ASSERT_TRUE(file.open());
        EXPECT_EQ(modeOf(QFile::decodeName(file.temporaryName())), mode_t(0600));
        ASSERT_TRUE(file.commit());
    }
    EXPECT_EQ(modeOf(settings), mode_t(0600));

    ASSERT_EQ(::chmod(QFile::encodeName(settings).constData(), 0644), 0);
    EXPECT_TRUE(replace(settings, "[x]", FileAccess::OwnerOnly));
    EXPECT_EQ(modeOf(settings), mode_t(0600));

    const QString report = dir.filePath("report.txt");
    writeAll(report, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(report).constData(), 0640), 0);
    EXPECT_TRUE(replace(report, "new"));
    EXPECT_EQ(modeOf(report), mode_t(0640));
}

// A writer that wants a name (a spreadsheet library) writes a regular target
// through its replacement and a pipe through a scratch file copied on commit.
TEST(NamedReplacement, HandsWritersANameForEveryKindOfTarget)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto writeByName = [](const QByteArray &name, const QByteArray &bytes) {
        FILE *f = std::fopen(name.constData(), "wb");
        if (!f)
            return false;
        // Seeks back as a zip writer does to finish a header.
        std::fwrite("xxxx", 1, 4, f);
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), f);
        std::fseek(f, 0, SEEK_SET);
        std::fwrite("head", 1, 4, f);
        return std::fclose(f) == 0;
    };

    const QString target = dir.filePath("book.xlsx");
    writeAll(target, "old");
    {
        NamedReplacement file(target);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(writeByName(file.writeName(), "body"));
        EXPECT_EQ(readAll(target), QByteArray("old"));
        ASSERT_TRUE(file.commit());
    }
    EXPECT_EQ(readAll(target), QByteArray("headbody"));

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    {
        NamedReplacement file(QStringLiteral("/proc/self/fd/%1").arg(ends[1]));
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(writeByName(file.writeName(), "piped"));
        ASSERT_TRUE(file.commit());
    }
    ::close(ends[1]);
    char buffer[64] = {};
    EXPECT_EQ(::read(ends[0], buffer, sizeof buffer), 9);
    EXPECT_EQ(QByteArray(buffer), QByteArray("headpiped"));
    ::close(ends[0]);
    EXPECT_EQ(entries(dir.path()), QStringList({"book.xlsx"}));
}
