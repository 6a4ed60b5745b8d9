#include "services/ServiceImage.h"

#include "core/UserDefaultsKeys.h"
#include "platform/ImageLoader.h"
#include "platform/UserDefaults.h"

#include <QLabel>
#include <QUrl>

void ServiceImage::show(QLabel* imageView, const QString& attachmentPath, const QPixmap& placeholder) {
    const QUrl url(UserDefaults::standardUserDefaults().stringForKey(kVLImagePrefix) + attachmentPath);
    ImageLoader::sharedInstance().setImage(imageView, url, QString());
    // A picture already held replaces the placeholder at once; otherwise the placeholder waits.
    if (imageView->pixmap().isNull())
        imageView->setPixmap(placeholder);
}
