#pragma once

#include <QString>
#include <memory>

// One plain row of the member centre or the profile page: an icon, a title and a subtitle.
class MemberCenterCellModel {
public:
    MemberCenterCellModel(const QString& iconName, const QString& title, const QString& subTitle);

    QString iconName;
    QString title;
    QString subTitle;
};

std::shared_ptr<MemberCenterCellModel>
MemberCenterCellModelMake(const QString& iconName, const QString& title, const QString& subTitle);
