/*
 * Fills a banner record through a table of same-named text fields, with two renames for reply keys
 * no entry names: "id" becomes bannerId and "description" becomes bDescription.
 */
#include "models/HomeViewBannerModel.h"

void HomeViewBannerModel::setValueForUndefinedKey(const QJsonValue& value, const QString& key) {
    if (key == QLatin1String("id"))
        setValue(value, QStringLiteral("bannerId"));
    else if (key == QLatin1String("description"))
        setValue(value, QStringLiteral("bDescription"));
}

const std::vector<FatherModel::Property>& HomeViewBannerModel::properties() const {
    static const std::vector<Property> table{
        {"bannerId", &HomeViewBannerModel::bannerId},
        {"bDescription", &HomeViewBannerModel::bDescription},
        {"title", &HomeViewBannerModel::title},
        {"attachmentPath", &HomeViewBannerModel::attachmentPath},
        {"linkUrl", &HomeViewBannerModel::linkUrl},
    };
    return table;
}
