#pragma once

#include "orders/ServiceOrderCardCell.h"

#include <QPointer>

class QPushButton;
class QVariantAnimation;

// One finished service order in the history: the visit's time, the lines and the total, and
// under them the worker and the service company, or "已取消". In edit mode a choose button
// slides in at the card's left.
class OrderHistoryTableViewCell final : public ServiceOrderCardCell {
    Q_OBJECT
public:
    static constexpr int kEditMs = 200;
    static inline const QString kLineIdentifier = QStringLiteral("CategoryTableViewCell");

    explicit OrderHistoryTableViewCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    static int heightForOrder(const VLOrder& order);

    void fillDataWithOrder(const VLOrder& order);
    void setTableViewCount(int count);
    void initTableViewBackControls() override;
    void edit(bool editing);

    QPushButton* editButton;
    QLabel* dateLabel;
    QLabel* lineLabel2;
    QLabel* serviceIconImageView;
    QLabel* serviceNameLabel;
    QLabel* corporationNameLabel;
    QLabel* cancelLabel;

private:
    QPointer<QVariantAnimation> m_editAnimation;
};
