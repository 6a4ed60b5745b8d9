#include "platform/Images.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmapCache>
#include <functional>
#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(imageNamed("no_such_picture", QSize(30, 20)).deviceIndependentSize().toSize(), QSize(30, 20));
}

// A drawing is kept on disk, so a later start reads it back instead of drawing it again; a kept file
// that is damaged is drawn again and replaced, never shown.
TEST(Images, DrawingsAreKeptAndReadBackExactly) {
    const QSize size(60, 30);
    QPixmapCache::clear();
    const QImage drawn = imageNamed("morentupian", size).toImage();
    const QDir kept(Paths::caches() + "/renderings");
    const QStringList files = kept.entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString file = kept.filePath(files.first());
    const qint64 whole = QFileInfo(file).size();

    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"kept as drawn", [] {}},
        {"cut short",
         [&] {
             QFile f(file);
             ASSERT_TRUE(f.resize(whole / 2));
         }},
        {"not a drawing",
         [&] {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(whole, 'x'));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        QPixmapCache::clear(); // as at the next start
        const QPixmap again = imageNamed("morentupian", size);
        EXPECT_EQ(again.deviceIndependentSize().toSize(), size);
        EXPECT_EQ(again.toImage().convertToFormat(drawn.format()), drawn);
        EXPECT_EQ(QFileInfo(file).size(), whole) << "a damaged file is written again";
    }

    imageNamed("morentupian", QSize(30, 30));
    EXPECT_EQ(kept.entryList(QDir::Files).size(), 2) << "each size is a drawing of its own";
}
