#pragma once

#include "models/FatherModel.h"

// A goods item and the cart's line item: the cart finds it by shopId, then onlyId.
class PFHotGoodsModel : public FatherModel {
public:
    QString firstCommission;
    QString firstId;
    QString goodsId;
    QString goodsImgDetailPath;
    QString goodsImgPath;
    QString goodsInPrice;
    QString goodsInventory;
    QString goodsName;
    QString goodsOutPrice;
    QString goodsSalesCount;
    QString goodsType;
    QString onlyId;
    QString secondCommission;
    QString secondId;
    QString shopId;
    QString standard;
    QString goodsProperty;
    // The quantity in the cart.
    qint64 count = 0;

    void setValueForUndefinedKey(const QJsonValue& value, const QString& key) override;
    void readValueForUndefinedKey(const ReplyValue& value, const QString& key) override;

protected:
    const std::vector<Property>& properties() const override;
};
