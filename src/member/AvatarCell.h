#pragma once

#include "platform/TableViewCell.h"

class QLabel;

// The profile page's avatar row: a title and the customer's round avatar.
class AvatarCell final : public TableViewCell {
    Q_OBJECT
public:
    explicit AvatarCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    QLabel* avatarImageView;
    QLabel* iconImageView;
    QLabel* titleLabel;
};
