#include "platform/WholeFile.h"

#include "platform/Paths.h"
#include "support/DiskRefusesLargeFiles.h"
#include "support/FileMode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace {

QByteArray bytesIn(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void putFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace

class WholeFileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(folder)); }
    QStringList files() const {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    const QString folder = Paths::root() + "/whole";
    const QString target = folder + "/record";
    // Smaller than the buffer Qt's own writer keeps before it writes anything.
    const QByteArray before = QByteArray(300, 'b');
    const QByteArray after = QByteArray(400, 'a');
};

TEST_F(WholeFileTest, ReplacesTheFileWithTheModeAskedFor) {
    putFile(target, before);
    ASSERT_TRUE(QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ReadOther));
    QString error = "unset";
    ASSERT_TRUE(writeWholeFile(target, {QByteArrayView(after).first(100), QByteArrayView(after).sliced(100)},
                               Paths::kOwnerOnlyFile, &error));
    EXPECT_EQ(bytesIn(target), after);
    EXPECT_EQ(fileMode(target), 0600u);
    EXPECT_TRUE(error.isEmpty());

    ASSERT_TRUE(writeWholeFile(folder + "/new", before, Paths::kOwnerOnlyFile | QFileDevice::ReadGroup));
    EXPECT_EQ(fileMode(folder + "/new"), 0640u);
    EXPECT_EQ(files(), (QStringList{"new", "record"}));
}

class WholeFileOnARefusingDisk : public WholeFileTest, public testing::WithParamInterface<DiskRoom> {};

// The disk takes none of the bytes, or only their first part: the write fails with its reason, the
// previous file stays byte for byte, and nothing is left beside it.
TEST_P(WholeFileOnARefusingDisk, FailsAndLeavesThePreviousFile) {
    putFile(target, before);
    QString error;
    {
        const DiskRefusesLargeFiles refusing(GetParam().bytes);
        EXPECT_FALSE(writeWholeFile(target, after, Paths::kOwnerOnlyFile, &error));
    }
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(bytesIn(target), before);
    EXPECT_EQ(files(), QStringList{"record"});

    ASSERT_TRUE(writeWholeFile(target, after, Paths::kOwnerOnlyFile));
    EXPECT_EQ(bytesIn(target), after);
}

INSTANTIATE_TEST_SUITE_P(Disks, WholeFileOnARefusingDisk,
                         testing::Values(DiskRoom{"Wholly", 0}, DiskRoom{"PartWay", 120},
                                         DiskRoom{"AllButTheLastByte", 399}),
                         diskRoomName);

TEST_F(WholeFileTest, AFolderItCannotWriteInFailsWithItsReason) {
    QString error;
    EXPECT_FALSE(writeWholeFile(folder + "/missing/record", after, Paths::kOwnerOnlyFile, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(files(), QStringList());
}

struct WholeFileLinkCase {
    const char* name;
    bool relative;
    bool targetExists;
};

void PrintTo(const WholeFileLinkCase& c, std::ostream* os) {
    *os << c.name;
}

class WholeFileThroughALink : public WholeFileTest, public testing::WithParamInterface<WholeFileLinkCase> {};

// A link at the path stays a link: the file it names takes the bytes, and the staged file is made
// beside that file, so that the rename stays within its folder.
TEST_P(WholeFileThroughALink, WritesTheFileTheLinkNames) {
    const QString elsewhere = Paths::root() + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString linked = elsewhere + "/linked";
    if (GetParam().targetExists)
        putFile(linked, before);
    ASSERT_TRUE(QFile::link(GetParam().relative ? "../elsewhere/linked" : linked, target));

    ASSERT_TRUE(writeWholeFile(target, after, Paths::kOwnerOnlyFile));
    EXPECT_TRUE(QFileInfo(target).isSymLink());
    EXPECT_EQ(bytesIn(linked), after);
    EXPECT_EQ(fileMode(linked), 0600u);
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files), QStringList{"linked"});
    EXPECT_EQ(files(), QStringList{"record"});
}

INSTANTIATE_TEST_SUITE_P(Links, WholeFileThroughALink,
                         testing::Values(WholeFileLinkCase{"Absolute", false, true},
                                         WholeFileLinkCase{"Relative", true, true},
                                         WholeFileLinkCase{"ToNoFileYet", false, false}),
                         [](const testing::TestParamInfo<WholeFileLinkCase>& info) {
                             return std::string(info.param.name);
                         });

// A link in a linked folder names its file from the folder the link really lies in: `..` climbs out
// of real/prefs, not out of the folder the path spells, and the write lands where reading the path
// reads.
TEST_F(WholeFileTest, ALinkInALinkedFolderIsFollowedFromTheRealFolder) {
    ASSERT_TRUE(QDir().mkpath(folder + "/real/prefs"));
    ASSERT_TRUE(QDir().mkpath(folder + "/real/data"));
    const QString kept = folder + "/real/data/yuelin.ini";
    putFile(kept, before);
    ASSERT_TRUE(QFile::link("real/prefs", folder + "/prefs"));
    ASSERT_TRUE(QFile::link("../data/yuelin.ini", folder + "/real/prefs/yuelin.ini"));
    const QString path = folder + "/prefs/yuelin.ini";
    ASSERT_EQ(bytesIn(path), before);

    ASSERT_TRUE(writeWholeFile(path, after, Paths::kOwnerOnlyFile));
    EXPECT_EQ(bytesIn(path), after);
    EXPECT_EQ(bytesIn(kept), after);
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_TRUE(QFileInfo(folder + "/prefs").isSymLink());
    // Nothing made beside the linked folder, nor beside either file.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              (QStringList{"prefs", "real"}));
    EXPECT_EQ(QDir(folder + "/real/data").entryList(QDir::Files | QDir::Hidden), QStringList{"yuelin.ini"});
    EXPECT_EQ(QDir(folder + "/real/prefs").entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{"yuelin.ini"});
}

struct LinkChainCase {
    const char* name;
    // Whether the chain is reached through a linked folder, a link the kernel counts as well.
    bool throughALinkedFolder;
    int links;
    // The last link names the first again rather than the file.
    bool loop;
    // Whether the kernel follows it all: reading the path reads the file, and the write lands there.
    bool followed;
};

void PrintTo(const LinkChainCase& c, std::ostream* os) {
    *os << c.name;
}

class WholeFileThroughAChain : public WholeFileTest, public testing::WithParamInterface<LinkChainCase> {};

// The kernel follows 40 links in one lookup and fails the 41st: a chain it follows is written
// through, one it does not (or a loop) fails the write and leaves every link and the file as they were.
TEST_P(WholeFileThroughAChain, IsWrittenThroughAsFarAsTheKernelFollowsIt) {
    const LinkChainCase& chain = GetParam();
    const QString real = folder + "/real";
    ASSERT_TRUE(QDir().mkpath(real));
    putFile(real + "/file", before);
    const int inChain = chain.links - (chain.throughALinkedFolder ? 1 : 0);
    for (int i = 1; i <= inChain; ++i) {
        const QString next = i < inChain ? QString("link%1").arg(i + 1) : chain.loop ? "link1" : "file";
        ASSERT_TRUE(QFile::link(next, real + QString("/link%1").arg(i)));
    }
    if (chain.throughALinkedFolder)
        ASSERT_TRUE(QFile::link("real", folder + "/linked"));
    const QString path = folder + (chain.throughALinkedFolder ? "/linked" : "/real") + "/link1";
    const QStringList entries = QDir(real).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    ASSERT_EQ(QFile(path).open(QIODevice::ReadOnly), chain.followed);

    QString error;
    EXPECT_EQ(writeWholeFile(path, after, Paths::kOwnerOnlyFile, &error), chain.followed)
        << error.toStdString();
    EXPECT_EQ(bytesIn(real + "/file"), chain.followed ? after : before);
    EXPECT_EQ(error.isEmpty(), chain.followed);
    EXPECT_EQ(QDir(real).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), entries);
    for (int i = 1; i <= inChain; ++i)
        EXPECT_TRUE(QFileInfo(real + QString("/link%1").arg(i)).isSymLink()) << i;
}

INSTANTIATE_TEST_SUITE_P(Links, WholeFileThroughAChain,
                         testing::Values(LinkChainCase{"FortyLinks", false, 40, false, true},
                                         LinkChainCase{"FortyOneLinks", false, 41, false, false},
                                         LinkChainCase{"FortyWithTheLinkedFolder", true, 40, false, true},
                                         LinkChainCase{"FortyOneWithTheLinkedFolder", true, 41, false, false},
                                         LinkChainCase{"ALoop", false, 2, true, false}),
                         [](const testing::TestParamInfo<LinkChainCase>& info) {
                             return std::string(info.param.name);
                         });

// The names the writers make: writeWholeFile's eight random letters and digits after the mark,
// and the settings writer's draft (QTemporaryFile's six letters), with the lock, the staged file
// and the read-back name made beside it.
const QStringList kNamesWritersLeave = {
    "record.yl-staged-Fvwwvz01",          "User.archive.yl-staged-0a9Zq7Kx",
    "yuelin.ini.yl-staged-Fvwwvz",        "yuelin.ini.yl-staged-Fvwwvz.lock",
    "yuelin.ini.yl-staged-Fvwwvz.KQpcUe", "yuelin.ini.yl-staged-Fvwwvz.read",
};

// Names that carry the mark but that no writer makes: a user's or another program's files.
const QStringList kNamesNoWriterMakes = {
    "keepme.yl-staged-mine",
    "report.yl-staged-old.txt",
    "x.yl-staged-",
    "record.yl-staged-Fvwwvz0",
    "record.yl-staged-Fvwwvz012",
    "record.yl-staged-Fvwwvz01.txt",
    "record.yl-staged-Fvw-vz01",
    "record.yl-staged-Fvwwvz01~",
    "yuelin.ini.yl-staged-Fvwwv1",
    "yuelin.ini.yl-staged-Fvwwvz.txt",
    "yuelin.ini.yl-staged-Fvwwvz.KQpc",
    "yuelin.ini.yl-staged-Fvwwvz.read.1",
    "yl-staged-Fvwwvz01",
    ".yl-staged-Fvwwvz01",
    "record.bak",
};

QStringList sorted(QStringList names) {
    names.sort();
    return names;
}

// What a killed write left beside a file is told from every other file by its name alone: the
// file's name, the mark and a writer's random part.
TEST_F(WholeFileTest, RemovesOnlyWhatItsOwnWritesLeft) {
    putFile(target, before);
    const QString staged = stagedFilePrefix(target);
    for (const QString& left :
         {staged + "Fvwwvz01", staged + "Fvwwvz.lock", staged + "Fvwwvz", target + ".bak", target + ".Fvwwvz",
          staged + "mine", staged + "Fvwwvz01.txt", folder + "/other" + kStagedFileMark + "Fvwwvz01"})
        putFile(left, "left");
    removeStagedFiles(target);
    EXPECT_EQ(files(), (QStringList{"other.yl-staged-Fvwwvz01", "record", "record.Fvwwvz", "record.bak",
                                    "record.yl-staged-Fvwwvz01.txt", "record.yl-staged-mine"}));
    EXPECT_EQ(bytesIn(target), before);
}

// Every file a write left in a folder goes, whatever the file it was written for; a name that
// only carries the mark, a folder, and the file a write was for stay.
TEST_F(WholeFileTest, RemovesFromAFolderWhatAnyOfItsWritesLeft) {
    putFile(target, before);
    for (const QString& left : kNamesWritersLeave + kNamesNoWriterMakes)
        putFile(folder + "/" + left, "left");
    ASSERT_TRUE(QDir().mkpath(folder + "/images.yl-staged-Fvwwvz01"));

    EXPECT_TRUE(removeStagedFilesIn(folder));
    EXPECT_EQ(
        sorted(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)),
        sorted(kNamesNoWriterMakes + QStringList{"images.yl-staged-Fvwwvz01", "record"}));
    for (const QString& kept : kNamesNoWriterMakes)
        EXPECT_EQ(bytesIn(folder + "/" + kept), "left") << kept.toStdString();
    EXPECT_EQ(bytesIn(target), before);
    // A folder that is not there has nothing to remove, and is not made.
    EXPECT_TRUE(removeStagedFilesIn(folder + "/missing"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/missing"));
}

// How a write under way holds the folder it stages in: by the writer's own hold in this process,
// or by another process's lock on the folder (flock(1), as a writer there takes it).
enum class WriteUnderWay { InThisProcess, InAnotherProcess };

std::string writeUnderWayName(WriteUnderWay where) {
    return where == WriteUnderWay::InThisProcess ? "InThisProcess" : "InAnotherProcess";
}

void PrintTo(WriteUnderWay where, std::ostream* os) {
    *os << writeUnderWayName(where);
}

class WholeFileWhileAWriteIsUnderWay : public WholeFileTest,
                                       public testing::WithParamInterface<WriteUnderWay> {};

// A staged file that a write still uses stays, and so does every leftover in its folder; once the
// write is done, the leftovers go.
TEST_P(WholeFileWhileAWriteIsUnderWay, RemovesNothingFromItsFolder) {
    const QString staged = stagedFilePrefix(target) + "Fvwwvz01";
    putFile(staged, "in use");
    {
        std::optional<StagingHold> hold;
        QProcess other;
        if (GetParam() == WriteUnderWay::InThisProcess) {
            hold.emplace(QFile::encodeName(folder));
        } else {
            // Holds the lock until its input ends.
            other.start("flock", {"--shared", folder, "sh", "-c", "echo held; exec cat"});
            ASSERT_TRUE(other.waitForStarted());
            ASSERT_TRUE(QTest::qWaitFor([&] { return other.canReadLine(); }, 10000));
        }
        EXPECT_FALSE(removeStagedFilesIn(folder));
        EXPECT_EQ(files(), QStringList{"record.yl-staged-Fvwwvz01"});
        other.closeWriteChannel();
        if (other.state() != QProcess::NotRunning)
            ASSERT_TRUE(other.waitForFinished());
    }
    EXPECT_TRUE(removeStagedFilesIn(folder));
    EXPECT_EQ(files(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Holds, WholeFileWhileAWriteIsUnderWay,
                         testing::Values(WriteUnderWay::InThisProcess, WriteUnderWay::InAnotherProcess),
                         [](const testing::TestParamInfo<WriteUnderWay>& info) {
                             return writeUnderWayName(info.param);
                         });

// Writes go on while leftovers are removed beside them, over and over: none of them loses its
// staged file to the removal, and the last one's bytes are the file's.
TEST_F(WholeFileTest, WritesBesideARemovalOfLeftoversAllLand) {
    std::atomic<bool> writing{true};
    std::thread removing([&] {
        while (writing)
            removeStagedFilesIn(folder);
    });
    int written = 0;
    for (char fill = 'a'; fill <= 't'; ++fill)
        written += writeWholeFile(target, QByteArray(16 * 1024, fill), Paths::kOwnerOnlyFile) ? 1 : 0;
    writing = false;
    removing.join();
    EXPECT_EQ(written, 20);
    EXPECT_TRUE(bytesIn(target) == QByteArray(16 * 1024, 't'));
    EXPECT_EQ(files(), QStringList{"record"});
}
