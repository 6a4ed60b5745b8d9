#pragma once

#include "models/FatherModel.h"

// One of the home screen's service categories; state "0" means not open yet.
class HomeServiceCategoryModel : public FatherModel {
public:
    QString categoryId;
    QString name;
    QString parentId;
    QString state;
    QString attachmentPath;
    QString type;

    void setValueForUndefinedKey(const QJsonValue& value, const QString& key) override;

protected:
    const std::vector<Property>& properties() const override;
};
