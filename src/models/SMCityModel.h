#pragma once

#include "models/FatherModel.h"

// A node of the server's region tree: a province, city or county with its children, or a
// community (whose notice is cmDescription).
class SMCityModel : public FatherModel {
public:
    // Null when the reply had no "childList"; empty when it had an empty one.
    RecordList<SMCityModel> childCityList;
    QString cityId;
    QString name;
    QString pid;
    QString cmDescription;

    void setValueForUndefinedKey(const QJsonValue& value, const QString& key) override;

protected:
    const std::vector<Property>& properties() const override;
};
