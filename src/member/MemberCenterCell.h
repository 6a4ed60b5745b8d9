#pragma once

#include "platform/TableViewCell.h"

class MemberCenterCellModel;
class QLabel;

// An icon, a title and, at the right, a subtitle.
class MemberCenterCell final : public TableViewCell {
    Q_OBJECT
public:
    explicit MemberCenterCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    QLabel* iconImageView;
    QLabel* titleLabel;
    QLabel* subTitleLabel;

    void bindDataWithMemberCenterCellModel(const MemberCenterCellModel& model);

protected:
    void resizeEvent(QResizeEvent* event) override;
};
