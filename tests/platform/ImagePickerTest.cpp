/*
 * Checks that ImagePicker::pickImage turns whatever path the chooser answers into an image. It
 * gives a null image when the answer is empty, not a picture, or missing. With no chooser set, it
 * opens a real file dialog that leaves Qt's settings folder untouched. The fixture clears the
 * chooser after each test, so a test that wants the dialog gets it even if an earlier test set a
 * chooser.
 */
#include "platform/ImagePicker.h"

#include "platform/Paths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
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
    // A default QSize is (-1, -1), which isEmpty, so the three failing answers expect a null image
    // while the real picture expects 40×30.
    const Case cases[] = {
        {picture, {40, 30}}, {QString(), {}}, {notAPicture, {}}, {picture + ".missing", {}}};
    for (const auto& c : cases) {
        // The chooser ignores the parent widget it is given and answers this case's path.
        ImagePicker::setChooser([&](QWidget*) { return c.answer; });
        const QImage image = ImagePicker::pickImage();
        EXPECT_EQ(image.isNull(), c.size.isEmpty()) << c.answer.toStdString();
        if (!image.isNull())
            EXPECT_EQ(image.size(), c.size);
    }
}

// Qt's file dialog, as it closes, writes its folders and the folder of the file picked to Qt's own
// settings file in the user's configuration folder; the picker's dialog leaves none anywhere.
TEST_F(PickerAnswer, TheDialogPicksTheTypedFileAndKeepsNoSettingsOfQts) {
    const QString picture = Paths::documents() + "/avatar.png";
    QImage source(40, 30, QImage::Format_RGB32);
    source.fill(Qt::blue);
    ASSERT_TRUE(source.save(picture));
    const QDir config(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    // Hidden entries are listed too, so a dot file left behind would show up as a difference.
    const QStringList configBefore = config.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    // The customer types the file's path and presses Enter.
    QTimer typist;
    // Polls every 10 ms because the dialog only becomes the active modal widget once pickImage has
    // opened it; until then each tick just returns.
    QObject::connect(&typist, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* name = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
        if (!name)
            return;
        // Stopping first means the path is typed once, and a stopped timer is the test's proof
        // below that the dialog appeared.
        typist.stop();
        name->setText(picture);
        QTest::keyClick(name, Qt::Key_Return);
    });
    typist.start(10);
    const QImage image = ImagePicker::pickImage();
    EXPECT_FALSE(typist.isActive()) << "the dialog was shown";
    EXPECT_EQ(image.size(), QSize(40, 30));
    EXPECT_EQ(config.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), configBefore);
    EXPECT_FALSE(QFile::exists(config.filePath("QtProject.conf")));
}

TEST(ImagePicker, ADesktopHasAPhotoLibraryButNoCamera) {
    EXPECT_TRUE(ImagePicker::isSourceTypeAvailable(ImagePicker::SourceType::PhotoLibrary));
    EXPECT_FALSE(ImagePicker::isSourceTypeAvailable(ImagePicker::SourceType::Camera));
}

} // namespace
