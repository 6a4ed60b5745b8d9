#pragma once

#include "platform/TableViewCell.h"

class QLabel;
class VLUser;

// The customer at the top of the member centre: avatar, name and mobile number.
class InfomationCell final : public TableViewCell {
    Q_OBJECT
public:
    static inline const QString kDefaultAvatar = QStringLiteral("mine_touxiang");
    static inline const QString kDefaultName = QStringLiteral("悦邻用户");

    explicit InfomationCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    QLabel* avatarImageView;
    QLabel* userNameLabel;
    QLabel* userPhoneLabel;

    // A field the customer has not set shows the row's default, never what the row showed for
    // someone before.
    void bindDataWithUser(const VLUser* user);
};
