#include "platform/ImagePicker.h"

#include <QFileDialog>
#include <QImageReader>
#include <QSettings>
#include <QStandardPaths>

namespace {

ImagePicker::Chooser& chooser() {
    static ImagePicker::Chooser instance;
    return instance;
}

QString askWithDialog(QWidget* parent) {
    // As it closes, Qt's file dialog writes its folders and its history (the folder of the picture
    // picked among them) to Qt's own user settings, ~/.config/QtProject.conf, readable by all and
    // outside the app's folders; no option of the dialog stops it. The app starts the dialog in
    // the pictures folder each time and hides its list of places, so what it would keep serves
    // nothing: Qt's user settings are pointed at a path that cannot be a folder, and the dialog
    // keeps nothing. The app's own settings name their file and are not affected.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
    QWidget* window = parent ? parent->window() : nullptr;
    QFileDialog dialog(window, QString(), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                       QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The app's window is phone-sized: the dialog covers it rather than spill past its edges, so
    // the list of places gives its room to the files.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (auto* places = dialog.findChild<QWidget*>(QStringLiteral("sidebar")))
        places->hide();
    if (window) {
        dialog.setMinimumSize(0, 0);
        dialog.setGeometry(window->geometry());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

bool ImagePicker::isSourceTypeAvailable(SourceType type) {
    return type == SourceType::PhotoLibrary;
}

QImage ImagePicker::pickImage(QWidget* parent) {
    const QString path = chooser() ? chooser()(parent) : askWithDialog(parent);
    if (path.isEmpty())
        return {};
    QImageReader reader(path);
    // A phone's photos come upright; so should a camera picture with an orientation tag.
    reader.setAutoTransform(true);
    return reader.read();
}

void ImagePicker::setChooser(Chooser chooser) {
    ::chooser() = std::move(chooser);
}
