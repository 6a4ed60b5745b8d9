#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>

// Small stateless helpers: bar and one-colour images, the mobile-number test and the App Store
// link.
class Common {
public:
    static Common& sharedInstance();

    // As wide as the screen and as high as the navigation bar with its status strip; keeps the
    // colour's alpha.
    QImage navigationBarBackgroundWithTintColor(const QColor& color) const;
    // Opaque, at the screen's scale.
    QImage imageWithColor(const QColor& color, const QSizeF& size) const;
    bool checkPhoneNumber(const QString& phone) const;
    // Whether the system had something to open the App Store page with.
    bool openAppInAppStoreWithAppID(const QString& appId) const;

private:
    Common() = default;
};
