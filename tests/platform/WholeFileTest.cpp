#include "platform/WholeFile.h"

#include "platform/Paths.h"
#include "support/DiskRefusesLargeFiles.h"
#include "support/FileMode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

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

// What a killed write left is told from every other file by its name alone.
TEST_F(WholeFileTest, RemovesOnlyWhatItsOwnWritesLeft) {
    putFile(target, before);
    const QString staged = stagedFilePrefix(target);
    for (const QString& left : {staged + "Fvwwvz01", staged + "Fvwwvz.lock", target + ".bak",
                                target + ".Fvwwvz", folder + "/other" + kStagedFileMark + "Fvwwvz01"})
        putFile(left, "left");
    removeStagedFiles(target);
    EXPECT_EQ(files(), (QStringList{"other.yl-staged-Fvwwvz01", "record", "record.Fvwwvz", "record.bak"}));
    EXPECT_EQ(bytesIn(target), before);
}
