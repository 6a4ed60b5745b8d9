/*
 * Builds one-colour images at the primary screen's pixel ratio, forwards the phone-number test to
 * Global, and opens the App Store page for an app id.
 */
#include "core/Common.h"

#include "core/Global.h"
#include "platform/Application.h"
#include "platform/NavigationBar.h"
#include "platform/Window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <cmath>

namespace {

// Falls back to 1.0 when there is no primary screen, so images still get a size.
qreal screenScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

// Each side is rounded up and kept at least one pixel: 375 by 44 points at ratio 3 gives 1125 by
// 132 pixels, and a zero size gives 1 by 1.
QImage filledImage(const QColor& color, const QSizeF& size, QImage::Format format) {
    const qreal scale = screenScale();
    QImage image(qMax(1, int(std::ceil(size.width() * scale))),
                 qMax(1, int(std::ceil(size.height() * scale))), format);
    image.setDevicePixelRatio(scale);
    image.fill(color);
    return image;
}

} // namespace

Common& Common::sharedInstance() {
    static Common instance;
    return instance;
}

QImage Common::navigationBarBackgroundWithTintColor(const QColor& color) const {
    return filledImage(color, QSizeF(Window::kWidth, NavigationBar::kHeight),
                       QImage::Format_ARGB32_Premultiplied);
}

QImage Common::imageWithColor(const QColor& color, const QSizeF& size) const {
    // RGB32 has no alpha channel, so the alpha is set to 255 to match what the image can hold.
    QColor opaque = color;
    opaque.setAlpha(255);
    return filledImage(opaque, size, QImage::Format_RGB32);
}

bool Common::checkPhoneNumber(const QString& phone) const {
    return Global::checkPhoneNumber(phone);
}

bool Common::openAppInAppStoreWithAppID(const QString& appId) const {
    // The id is percent-encoded, so a slash, question mark or space in it stays part of the id's
    // path segment.
    return Application::sharedApplication().openURL(
        QUrl(QStringLiteral("itms-apps://itunes.apple.com/app/id%1")
                 .arg(QString::fromLatin1(QUrl::toPercentEncoding(appId)))));
}
