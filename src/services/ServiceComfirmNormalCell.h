#pragma once

#include "platform/TableViewCell.h"

class QLabel;
class ServiceCategoryModel;

// A line of the service order confirmation outside edit mode: picture, name, unit price, quantity
// and the line's total.
class ServiceComfirmNormalCell : public TableViewCell {
    Q_OBJECT
public:
    static constexpr int kHeight = 70;
    static inline const QString kReuseIdentifier = QStringLiteral("comfirmNormalCell");

    ServiceComfirmNormalCell();

    void fillCellWithModel(const ServiceCategoryModel& model);

private:
    QLabel* m_serviceImageView;
    QLabel* m_serviceNameLabel;
    QLabel* m_serviceCountLabel;
    QLabel* m_serviceSinglePriceLabel;
    QLabel* m_serviceTotalPriceLabel;
};
