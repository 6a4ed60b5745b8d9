#pragma once

#include <QString>
#include <memory>

// The entry that gives the member centre its customer row; the row itself always shows the
// logged-in customer.
class InfomationCellModel {
public:
    InfomationCellModel(const QString& avatarPath, const QString& name, const QString& phone);

    QString avatarPath;
    QString name;
    QString phone;
};

std::shared_ptr<InfomationCellModel> InfomationCellModelMake(const QString& avatarPath, const QString& name,
                                                             const QString& phone);
