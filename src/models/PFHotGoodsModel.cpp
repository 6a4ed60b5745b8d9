/*
 * Fills a goods item, also used as a cart line, from a parsed JSON object or from values read
 * straight from reply text; both overrides move the reply's "id" into onlyId, and the static table
 * binds the rest by name.
 */
#include "models/PFHotGoodsModel.h"

void PFHotGoodsModel::setValueForUndefinedKey(const QJsonValue& value, const QString& key) {
    if (key == QLatin1String("id"))
        setValue(value, QStringLiteral("onlyId"));
}

void PFHotGoodsModel::readValueForUndefinedKey(const ReplyValue& value, const QString& key) {
    // The reply decoder calls this after filling the slots whose names sort before "id", the 13
    // from "count" to "goodsType", so an "onlyId" key in the same reply is read afterwards and
    // wins.
    if (key == QLatin1String("id"))
        readValue(value, QStringLiteral("onlyId"));
}

const std::vector<FatherModel::Property>& PFHotGoodsModel::properties() const {
    static const std::vector<Property> table{
        {"firstCommission", &PFHotGoodsModel::firstCommission},
        {"firstId", &PFHotGoodsModel::firstId},
        {"goodsId", &PFHotGoodsModel::goodsId},
        {"goodsImgDetailPath", &PFHotGoodsModel::goodsImgDetailPath},
        {"goodsImgPath", &PFHotGoodsModel::goodsImgPath},
        {"goodsInPrice", &PFHotGoodsModel::goodsInPrice},
        {"goodsInventory", &PFHotGoodsModel::goodsInventory},
        {"goodsName", &PFHotGoodsModel::goodsName},
        {"goodsOutPrice", &PFHotGoodsModel::goodsOutPrice},
        {"goodsSalesCount", &PFHotGoodsModel::goodsSalesCount},
        {"goodsType", &PFHotGoodsModel::goodsType},
        {"onlyId", &PFHotGoodsModel::onlyId},
        {"secondCommission", &PFHotGoodsModel::secondCommission},
        {"secondId", &PFHotGoodsModel::secondId},
        {"shopId", &PFHotGoodsModel::shopId},
        {"standard", &PFHotGoodsModel::standard},
        {"goodsProperty", &PFHotGoodsModel::goodsProperty},
        {"count", &PFHotGoodsModel::count},
    };
    return table;
}
