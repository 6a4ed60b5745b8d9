#include "platform/ImagePicker.h"

#include <QFileDialog>
#include <QImageReader>
#include <QStandardPaths>

namespace {

ImagePicker::Chooser& chooser() {
    static ImagePicker::Chooser instance;
    return instance;
}

QString askWithDialog(QWidget* parent) {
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
