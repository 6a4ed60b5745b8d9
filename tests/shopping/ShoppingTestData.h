#pragma once

// What several of the shopping screens' tests share: the home page's requests they answer, and
// one fixed day to set the shop's clock on.
#include <QDateTime>
#include <string>

inline const std::string kShopPath = "/v2/homePage/queryShopInfo.json";
inline const std::string kIconsPath = "/v2/homePage/getAppBottom.json";

inline QDateTime today(int hour, int minute, int second = 0) {
    return QDateTime(QDate(2026, 12, 12), QTime(hour, minute, second));
}
