/*
 * Stores the three given strings. MemberCenterCellModelMake wraps the constructor in a shared
 * pointer, as the member centre's RowModel variant expects.
 */
#include "member/MemberCenterCellModel.h"

MemberCenterCellModel::MemberCenterCellModel(const QString& iconName, const QString& title,
                                             const QString& subTitle)
    : iconName(iconName), title(title), subTitle(subTitle) {}

std::shared_ptr<MemberCenterCellModel>
MemberCenterCellModelMake(const QString& iconName, const QString& title, const QString& subTitle) {
    return std::make_shared<MemberCenterCellModel>(iconName, title, subTitle);
}
