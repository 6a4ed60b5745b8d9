/*
 * Declares the home screen's activity record, whose text fields are filled through the property
 * table in its source.
 */
#pragma once

#include "models/FatherModel.h"

// One activity of the home screen.
class HomeViewActivityModel : public FatherModel {
public:
    QString activityId;
    QString title;
    QString content;
    QString attachmentPath;
    QString linkUrl;

    void setValueForUndefinedKey(const QJsonValue& value, const QString& key) override;

protected:
    const std::vector<Property>& properties() const override;
};
