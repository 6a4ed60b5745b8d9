/*
 * Stores the three given strings. InfomationCellModelMake wraps the constructor in a shared
 * pointer, the form that the member centre's RowModel variant holds.
 */
#include "member/InfomationCellModel.h"

InfomationCellModel::InfomationCellModel(const QString& avatarPath, const QString& name, const QString& phone)
    : avatarPath(avatarPath), name(name), phone(phone) {}

std::shared_ptr<InfomationCellModel> InfomationCellModelMake(const QString& avatarPath, const QString& name,
                                                             const QString& phone) {
    return std::make_shared<InfomationCellModel>(avatarPath, name, phone);
}
