/*
 * Checks how named pictures are drawn, stood in for and kept on disk. Drawings come out at their
 * own size or a given size. An unknown or empty name gives a 40×40 opaque box with a cross. Each
 * drawing or stretched tile is written under the caches' renderings folder, so a later start reads
 * it back, and damaged files are made again. A disk that refuses writes must leave the earlier
 * kept picture byte for byte and make keepPicture report failure.
 */
#include "platform/Images.h"

#include "platform/Paths.h"
#include "support/DiskRefusesLargeFiles.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPixmapCache>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// Scales the logical point by the pixmap's pixel ratio before reading, so at ratio 2 the point
// (47, 51) reads device pixel (94, 102); toPoint rounds a half-pixel result.
QColor colourAt(const QPixmap& pixmap, QPointF logical) {
    const QImage image = pixmap.toImage();
    return image.pixelColor((logical * pixmap.devicePixelRatio()).toPoint());
}

} // namespace

TEST(Images, DrawsOurSvgAtItsNaturalOrAGivenSize) {
    const QPixmap natural = imageNamed("morentupian");
    ASSERT_FALSE(natural.isNull());
    EXPECT_EQ(natural.deviceIndependentSize().toSize(), QSize(120, 120));
    EXPECT_EQ(colourAt(natural, {4, 4}), QColor("#eff4f7"));
    EXPECT_EQ(colourAt(natural, {47, 51}), QColor("#cccccc"));

    // 60×30 is not the drawing's shape, so the size is taken as given, not fitted to the aspect
    // ratio.
    const QPixmap small = imageNamed("morentupian", QSize(60, 30));
    EXPECT_EQ(small.deviceIndependentSize().toSize(), QSize(60, 30));
    EXPECT_EQ(colourAt(small, {2, 2}), QColor("#eff4f7"));

    EXPECT_FALSE(iconNamed("morentupian").isNull());
}

TEST(Images, MissingNameGivesAVisiblePlaceholder) {
    for (const QString& name : {QStringLiteral("no_such_picture"), QString()}) {
        const QPixmap missing = imageNamed(name);
        ASSERT_FALSE(missing.isNull()) << name.toStdString();
        EXPECT_EQ(missing.deviceIndependentSize().toSize(), QSize(40, 40));
        EXPECT_EQ(colourAt(missing, {10, 5}).alpha(), 255) << "a box, not a transparent hole";
        EXPECT_NE(colourAt(missing, {20, 20}), colourAt(missing, {10, 5})) << "with a cross through it";
    }
    // A placeholder asked for at a given size takes that size instead of 40×40.
    EXPECT_EQ(imageNamed("no_such_picture", QSize(30, 20)).deviceIndependentSize().toSize(), QSize(30, 20));
}

// A drawing, and a drawing's stretching to a tile, is kept on disk, so a later start reads it back
// instead of making it again; a kept file that is damaged is made again and replaced, never shown.
struct KeptPicture {
    // Labels the case in failures via PrintTo and, with spaces turned to underscores, in the test
    // name, so "drawn at its size" becomes drawn_at_its_size.
    const char* name;
    std::function<QPixmap(QSize)> make;
    // The same pixels made afresh, kept nowhere.
    std::function<QImage(QSize)> reference;
};

void PrintTo(const KeptPicture& picture, std::ostream* os) {
    *os << picture.name;
}

class ImagesKept : public testing::TestWithParam<KeptPicture> {};

TEST_P(ImagesKept, AndReadBackExactly) {
    const KeptPicture& picture = GetParam();
    const QSize size(60, 30);
    // Clearing Qt's pixmap cache makes the picture come from the kept file or a fresh drawing, not
    // from memory.
    QPixmapCache::clear();
    // The natural-size file is made before the listing below, so it counts as already there and
    // the only new file is the one for 60×30.
    imageNamed("morentupian"); // the drawing at its own size, which a stretching starts from
    const QDir kept(Paths::caches() + "/renderings");
    const QStringList before = kept.entryList(QDir::Files);
    const QImage made = picture.make(size).toImage();
    // Both sides are converted to one premultiplied format, so only the pixels are compared, not
    // the format each came in.
    EXPECT_EQ(made.convertToFormat(QImage::Format_ARGB32_Premultiplied),
              picture.reference(size).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    QStringList files = kept.entryList(QDir::Files);
    for (const QString& file : before)
        files.removeOne(file);
    ASSERT_EQ(files.size(), 1);
    const QString file = kept.filePath(files.first());
    const qint64 whole = QFileInfo(file).size();

    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    // Each damage works on the file as the previous case's make left it, which is whole again; the
    // first case, doing nothing, checks a plain read-back.
    const Case cases[] = {
        {"kept as made", [] {}},
        {"cut short",
         [&] {
             QFile f(file);
             ASSERT_TRUE(f.resize(whole / 2));
         }},
        {"not a drawing",
         [&] {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // Same length as the real file, so a read that only checks the size still meets bytes
             // that are not a drawing.
             f.write(QByteArray(whole, 'x'));
         }},
        {"pixels of another format",
         [&] {
             // The header: mark, width, height, pixel ratio, then the pixels' format.
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             // A four-byte mark, width and height plus an eight-byte ratio put the format field at
             // byte 20.
             ASSERT_TRUE(f.seek(4 + 4 + 4 + 8));
             QDataStream(&f) << qint32(QImage::Format_Indexed8);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        QPixmapCache::clear(); // as at the next start
        // make must notice the damage, draw again and overwrite the file; the checks compare
        // against the first result, format included.
        const QPixmap again = picture.make(size);
        EXPECT_EQ(again.deviceIndependentSize().toSize(), size);
        EXPECT_EQ(again.toImage().format(), made.format()) << "read back as Qt made it";
        EXPECT_EQ(again.toImage(), made);
        EXPECT_EQ(QFileInfo(file).size(), whole) << "a damaged file is written again";
    }

    const qsizetype count = kept.entryList(QDir::Files).size();
    // A 30×30 request for the same picture must add a file rather than reuse the 60×30 one.
    picture.make(QSize(30, 30));
    EXPECT_EQ(kept.entryList(QDir::Files).size(), count + 1) << "each size is kept on its own";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ImagesKept,
    testing::Values(KeptPicture{"drawn at its size",
                                [](QSize size) { return imageNamed("morentupian", size); },
                                [](QSize size) {
                                    // The reference draws the SVG resource straight at the size,
                                    // with no cache or kept file in between.
                                    QImageReader reader(":/assets/images/morentupian.svg");
                                    reader.setScaledSize(size);
                                    return reader.read();
                                }},
                    KeptPicture{"stretched from its own size",
                                [](QSize size) { return stretchedImageNamed("morentupian", size, 1.0); },
                                [](QSize size) {
                                    // As a label that scales its contents stretches the picture at its paint.
                                    return imageNamed("morentupian")
                                        .toImage()
                                        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                                }}),
    [](const testing::TestParamInfo<KeptPicture>& info) {
        QString name = QString::fromLatin1(info.param.name);
        name.replace(' ', '_');
        return name.toStdString();
    });

class ImagesKeptOnARefusingDisk : public testing::TestWithParam<DiskRoom> {};

// A tab icon of a few hundred bytes that the disk refuses, wholly or past its first bytes: the one
// kept before stays byte for byte, and the caller hears that the new one was not kept.
TEST_P(ImagesKeptOnARefusingDisk, KeepsThePreviousPicture) {
    const auto filled = [](QColor colour) {
        QPixmap pixmap(8, 8);
        pixmap.fill(colour);
        return pixmap;
    };
    const QString name = "http://img.example/tab.png";
    // The first keep runs on an ordinary disk and must succeed, giving the red file that later
    // checks compare against.
    ASSERT_TRUE(keepPicture(name, filled(Qt::red)));
    const QDir kept(Paths::caches() + "/renderings");
    // Hidden files are listed too, so a temporary file left by the refused write would change the
    // listing.
    const QStringList files = kept.entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(files.size(), 1);
    QFile file(kept.filePath(files.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // Under 1 KiB, so a limit of 0 or 40 bytes cuts into a record of this size.
    ASSERT_LT(before.size(), 1024);
    {
        // The refusing disk is held only in this block, around the second keep alone.
        const DiskRefusesLargeFiles refusing(GetParam().bytes);
        EXPECT_FALSE(keepPicture(name, filled(Qt::blue)));
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(kept.entryList(QDir::Files | QDir::Hidden), files);
    EXPECT_EQ(colourAt(keptPicture(name), {1, 1}), QColor(Qt::red));
}

INSTANTIATE_TEST_SUITE_P(Disks, ImagesKeptOnARefusingDisk,
                         testing::Values(DiskRoom{"Wholly", 0}, DiskRoom{"PartWay", 40}), diskRoomName);
