#pragma once

#include <QImage>
#include <QString>
#include <functional>

class QWidget;

// The photo picker for the avatar: a desktop picks a picture file; it has no camera.
class ImagePicker {
public:
    enum class SourceType { PhotoLibrary, Camera };
    // Answers the file path in place of the dialog; an empty path means the customer cancelled.
    using Chooser = std::function<QString(QWidget* parent)>;

    static bool isSourceTypeAvailable(SourceType type);
    // Asks for a picture file and returns the picture; a null image when the customer cancelled or
    // the file is not a picture.
    static QImage pickImage(QWidget* parent = nullptr);
    // For tests: answer without a dialog. An empty chooser brings the dialog back.
    static void setChooser(Chooser chooser);
};
