#include "platform/Images.h"

#include <QImage>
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
