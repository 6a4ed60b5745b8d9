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
    return QFileDialog::getOpenFileName(parent, QString(),
                                        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                        QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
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
