#pragma once

#include "models/FatherModel.h"

// One node of the home-service catalogue: a tab (second level), a section (third level) or an
// item of a section. `count` is the customer's quantity; the catalogue and the order confirmation
// change it on the very record both show.
class ServiceCategoryModel : public FatherModel {
public:
    QString categoryId;
    QString name;
    QString price;
    QString unit;
    QString attachmentPath;
    QString cityId;
    QString parentId;
    QString categoryDescription;
    QString commission;
    QString displayIndex;
    QString fullId;
    QString introduce;
    QString type;
    // The items of a section; null when the reply had none.
    RecordList<ServiceCategoryModel> categoryChildList;
    qint64 count = 0;

    bool hasItems() const { return categoryChildList && !categoryChildList->isEmpty(); }

    void setValueForUndefinedKey(const QJsonValue& value, const QString& key) override;

protected:
    const std::vector<Property>& properties() const override;
};
