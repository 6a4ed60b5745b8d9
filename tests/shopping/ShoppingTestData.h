#pragma once

// What several of the shopping screens' tests share: the home page's requests they answer, and
// one fixed day to set the shop's clock on.
#include <QDateTime>
#include <ostream>
#include <string>

inline const std::string kShopPath = "/v2/homePage/queryShopInfo.json";
inline const std::string kIconsPath = "/v2/homePage/getAppBottom.json";

inline QDateTime today(int hour, int minute, int second = 0) {
    return QDateTime(QDate(2026, 12, 12), QTime(hour, minute, second));
}

// The cart holds a special offer at 2 by its own record of the goods, which may be another listing
// of them than a goods cell's (the special offers and a category list the same goods): a plus on
// the cell must show what the cart did, not what the cell's own listing suggests. The goods'
// `goodsProperty` as the cell lists them and as the cart's record has it; what the cell and the
// cart show after the plus; the message shown.
struct ListedAgainstCart {
    const char* name;
    const char* listedProperty;
    const char* cartProperty;
    const char* shownAfter;
    const char* hud;
};

inline void PrintTo(const ListedAgainstCart& c, std::ostream* out) {
    *out << c.name;
}

inline const ListedAgainstCart kListedAgainstCart[] = {
    {"OfferInTheCartListedPlainly", "1", "3", "2", "特价商品限购2件"},
    {"PlainInTheCartListedAsAnOffer", "3", "1", "3", ""},
};
