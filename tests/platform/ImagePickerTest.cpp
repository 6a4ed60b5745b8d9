#include "platform/ImagePicker.h"

#include "platform/Paths.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

struct PickerAnswer : testing::Test {
    void TearDown() override { ImagePicker::setChooser({}); }
};

TEST_F(PickerAnswer, ThePictureInTheChosenFileOrNothing) {
    const QString picture = Paths::documents() + "/avatar.png";
    QImage source(40, 30, QImage::Format_RGB32);
    source.fill(Qt::red);
    ASSERT_TRUE(source.save(picture));
    const QString notAPicture = Paths::documents() + "/notes.png";
    QFile file(notAPicture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();

    struct Case {
        QString answer;
        QSize size;
    };
    const Case cases[] = {
        {picture, {40, 30}}, {QString(), {}}, {notAPicture, {}}, {picture + ".missing", {}}};
    for (const auto& c : cases) {
        ImagePicker::setChooser([&](QWidget*) { return c.answer; });
        const QImage image = ImagePicker::pickImage();
        EXPECT_EQ(image.isNull(), c.size.isEmpty()) << c.answer.toStdString();
        if (!image.isNull())
            EXPECT_EQ(image.size(), c.size);
    }
}

TEST(ImagePicker, ADesktopHasAPhotoLibraryButNoCamera) {
    EXPECT_TRUE(ImagePicker::isSourceTypeAvailable(ImagePicker::SourceType::PhotoLibrary));
    EXPECT_FALSE(ImagePicker::isSourceTypeAvailable(ImagePicker::SourceType::Camera));
}

} // namespace
