#pragma once

#include "models/FatherModel.h"

// One entry of the server's tab-icon list: the relative paths of a tab's normal and selected icons.
class TabbarModel : public FatherModel {
public:
    QString chckedImg;
    QString createdBy;
    QString creationDate;
    QString defaultImg;
    QString display;
    QString enabledFlag;
    QString ext1;
    QString ext2;
    QString ext3;
    QString tabbarId;
    QString name;
    QString remark;
    QString updatedBy;
    QString updationDate;

    void setValueForUndefinedKey(const QJsonValue& value, const QString& key) override;

protected:
    const std::vector<Property>& properties() const override;
};
