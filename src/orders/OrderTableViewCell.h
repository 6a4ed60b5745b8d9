#pragma once

#include "orders/ServiceOrderCardCell.h"

#include <array>

class QPushButton;

// One unfinished service order in its list: under the card's lines either the minutes left to
// pay and the pay button (unpaid) or the five steps of the order's progress (paid and later).
class OrderTableViewCell final : public ServiceOrderCardCell {
    Q_OBJECT
public:
    enum Style { kUnpaidStyle = 0, kPaidStyle = 1 };
    static inline const QString kLineIdentifier = QStringLiteral("CategoryTableViewCell2");

    explicit OrderTableViewCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    // The row's height for an order: its lines and, under them, the pay row or the progress.
    static int heightForOrder(const VLOrder& order);

    void fillDataWithOrder(const VLOrder& order);
    void setTableViewCount(int count, int style);
    void initTableViewBackControls() override;
    void setProcessWithStep(qint64 step);

    int cellStyle = kUnpaidStyle;

    QLabel* countdownLabel;
    QPushButton* payButton;
    QWidget* stepView;
    // "成功下单", "已派工人", "上门中", "服务完成", "服务评价".
    std::array<QLabel*, 5> stepLabels;
    // The arrows after the first four steps.
    std::array<QLabel*, 4> stepImageViews;
    QLabel* stepLineLabel;
};
