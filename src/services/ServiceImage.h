#pragma once

#include <QPixmap>
#include <QString>

class QLabel;

// Service pictures are relative paths under the image prefix the community choice stored.
namespace ServiceImage {

// Shows `placeholder` at once and the picture of `attachmentPath` when it comes.
void show(QLabel* imageView, const QString& attachmentPath, const QPixmap& placeholder);

} // namespace ServiceImage
