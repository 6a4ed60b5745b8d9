/*
 * Checks KeyedArchive writing a CBOR tree to a file and reading it back. A good round trip returns
 * the same tree in an owner-only file. A missing, empty, damaged or foreign file reads as no
 * value. A write cut off before commit, a rewrite of an unchanged tree and a disk that refuses the
 * write all leave the earlier file in place. All tests share one path in the caches folder.
 */
#include "platform/KeyedArchive.h"

#include "platform/Paths.h"
#include "support/DiskRefusesLargeFiles.h"

#include <QCborArray>
#include <QCborMap>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtNumeric>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QString archivePath() {
    return Paths::caches() + "/user.archive";
}

// A map holding a string, a number and an array of maps, so the round trip covers nesting.
QCborValue sampleTree() {
    QCborMap user;
    user.insert(QStringLiteral("name"), QStringLiteral("张三"));
    user.insert(QStringLiteral("sex"), 2);
    user.insert(QStringLiteral("addressList"), QCborArray{QCborMap{{QStringLiteral("addressId"), 7}}});
    return user;
}

} // namespace

TEST(KeyedArchive, RoundTripsATreeOwnerOnly) {
    ASSERT_TRUE(KeyedArchive::archiveRootObject(sampleTree(), archivePath()));
    const auto read = KeyedArchive::unarchiveObjectWithFile(archivePath());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, sampleTree());
    // The file must be readable by its owner only, with no group or other read bit.
    EXPECT_FALSE(QFile::permissions(archivePath()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup));
}

struct BadFileCase {
    const char* name;
    QByteArray bytes;
};

void PrintTo(const BadFileCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyedArchiveBadFile : public testing::TestWithParam<BadFileCase> {};

TEST_P(KeyedArchiveBadFile, ReadsAsNothing) {
    QFile file(archivePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().bytes);
    file.close();
    EXPECT_FALSE(KeyedArchive::unarchiveObjectWithFile(archivePath()).has_value());
}

// Each case's bytes are written over the archive. A file cut 2 bytes short, a bare number instead
// of a map, and version values of NaN or 1.0 must all read as no value. So even a version equal to
// 1 is refused when it is stored as a float.
INSTANTIATE_TEST_SUITE_P(
    Files, KeyedArchiveBadFile,
    testing::Values(
        BadFileCase{"empty", QByteArray()}, BadFileCase{"garbage", QByteArray("not cbor at all \xff\xfe")},
        BadFileCase{"truncated", QCborValue(QCborMap{{QStringLiteral("yl-archive"), 1}}).toCbor().chopped(2)},
        BadFileCase{"foreignCbor", QCborValue(42).toCbor()},
        BadFileCase{"versionNotANumber",
                    QCborValue(QCborMap{{QStringLiteral("yl-archive"), qQNaN()}, {QStringLiteral("root"), 1}})
                        .toCbor()},
        BadFileCase{
            "versionAsAFloat",
            QCborValue(QCborMap{{QStringLiteral("yl-archive"), 1.0}, {QStringLiteral("root"), 1}}).toCbor()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyedArchive, MissingFileReadsAsNothing) {
    EXPECT_FALSE(KeyedArchive::unarchiveObjectWithFile(archivePath()).has_value());
}

TEST(KeyedArchive, AWriteCutShortBeforeCommitLeavesTheOldFile) {
    ASSERT_TRUE(KeyedArchive::archiveRootObject(sampleTree(), archivePath()));
    {
        // A save file destroyed without commit drops its temporary file, so the archive keeps the
        // first tree.
        QSaveFile interrupted(archivePath());
        ASSERT_TRUE(interrupted.open(QIODevice::WriteOnly));
        interrupted.write("half");
        // Destroyed without commit, as when the process dies mid-write.
    }
    const auto read = KeyedArchive::unarchiveObjectWithFile(archivePath());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, sampleTree());
}

// A write of what the file already holds leaves the file as it is (no new file, nothing synced), but
// only when the file is owner-only: anything else is written again.
struct RewriteCase {
    const char* name;
    QFileDevice::Permissions extra; // given to the file before the second write
    bool sameTree;
    // Whether the file is expected to keep its inode, the test's sign that it was not written
    // again.
    bool fileKept;
};

void PrintTo(const RewriteCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyedArchiveRewrite : public testing::TestWithParam<RewriteCase> {
protected:
    // Returns the archive's inode, or 0 when stat fails, which the test treats as a missing file.
    static ino_t inode() {
        struct stat info {};
        return ::stat(QFile::encodeName(archivePath()).constData(), &info) == 0 ? info.st_ino : 0;
    }
};

TEST_P(KeyedArchiveRewrite, WritesOnlyWhatChanged) {
    const RewriteCase& c = GetParam();
    ASSERT_TRUE(KeyedArchive::archiveRootObject(sampleTree(), archivePath()));
    // Adds group or other read bits on top of the owner-only ones the first write left.
    if (c.extra)
        ASSERT_TRUE(QFile::setPermissions(archivePath(), QFile::permissions(archivePath()) | c.extra));
    const ino_t before = inode();
    ASSERT_NE(before, ino_t(0));

    QCborValue tree = sampleTree();
    if (!c.sameTree)
        tree = QCborMap{{QStringLiteral("name"), QStringLiteral("李四")}};
    ASSERT_TRUE(KeyedArchive::archiveRootObject(tree, archivePath()));

    // The same tree in an owner-only file keeps its inode; another tree, or a file others can
    // read, gets a new file.
    EXPECT_EQ(inode() == before, c.fileKept);
    EXPECT_EQ(KeyedArchive::unarchiveObjectWithFile(archivePath()), std::optional<QCborValue>(tree));
    // Even a rewrite caused by loose permissions ends owner-only again.
    EXPECT_FALSE(QFile::permissions(archivePath()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup));
}

INSTANTIATE_TEST_SUITE_P(Writes, KeyedArchiveRewrite,
                         testing::Values(RewriteCase{"theSameTree", {}, true, true},
                                         RewriteCase{"anotherTree", {}, false, false},
                                         RewriteCase{"theSameTreeInAFileOthersCanRead",
                                                     QFileDevice::ReadGroup | QFileDevice::ReadOther, true,
                                                     false}),
                         [](const auto& info) { return std::string(info.param.name); });

class KeyedArchiveOnARefusingDisk : public testing::TestWithParam<DiskRoom> {};

// A record of a few hundred bytes, less than Qt's own writer buffers before it writes: the disk
// refuses it wholly or past its first bytes, and the write says so and leaves the previous file.
TEST_P(KeyedArchiveOnARefusingDisk, FailsAndLeavesThePreviousFile) {
    ASSERT_TRUE(KeyedArchive::archiveRootObject(sampleTree(), archivePath()));
    QFile file(archivePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // 300 copies of a character three bytes long in UTF-8 give a record near 900 bytes, larger
    // than the first and beyond both limits of 0 and 64 bytes.
    const QCborValue larger = QCborMap{{QStringLiteral("name"), QString(300, QChar(u'李'))}};
    {
        const DiskRefusesLargeFiles refusing(GetParam().bytes);
        EXPECT_FALSE(KeyedArchive::archiveRootObject(larger, archivePath()));
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // Only the archive remains in its folder, with no temporary file left by the refused write.
    EXPECT_EQ(QFileInfo(archivePath()).dir().entryList(QDir::Files | QDir::Hidden),
              QStringList{"user.archive"});
    EXPECT_EQ(KeyedArchive::unarchiveObjectWithFile(archivePath()), std::optional<QCborValue>(sampleTree()));
}

INSTANTIATE_TEST_SUITE_P(Disks, KeyedArchiveOnARefusingDisk,
                         testing::Values(DiskRoom{"Wholly", 0}, DiskRoom{"PartWay", 64}), diskRoomName);
