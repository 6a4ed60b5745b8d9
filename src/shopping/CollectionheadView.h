#pragma once

#include "models/HomeViewCakeFlowerModel.h"
#include "platform/ReusableView.h"

#include <functional>

class QLabel;
class QWidget;

// The head of a cake or flower shop's grid: logo, name, opening hours, minimum order and notice.
// A tap on the notice runs `block`.
class CollectionheadView final : public ReusableView {
    Q_OBJECT
public:
    static constexpr int kHeight = 110;
    static inline const QString kReuseIdentifier = QStringLiteral("cakeHead");

    explicit CollectionheadView(QWidget* parent = nullptr);

    std::function<void()> block;
    void fillCellWithModel(const HomeViewCakeFlowerModel& shop);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scanNoticeDetail();

    QLabel* m_productImageView;
    QLabel* m_productNameLabel;
    QLabel* m_onSaleTimeLabel;
    QLabel* m_productPriceLabel;
    QWidget* m_noticeView;
    QLabel* m_noticeContentLabel;
    QWidget* m_liheH;
};
