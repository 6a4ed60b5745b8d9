/*
 * Declares the banner record, whose text fields are filled through its property table and two
 * renamed reply keys.
 */
#pragma once

#include "models/FatherModel.h"

// One banner of the home screen's carousel.
class HomeViewBannerModel : public FatherModel {
public:
    QString bannerId;
    QString bDescription;
    QString title;
    QString attachmentPath;
    QString linkUrl;

    void setValueForUndefinedKey(const QJsonValue& value, const QString& key) override;

protected:
    const std::vector<Property>& properties() const override;
};
