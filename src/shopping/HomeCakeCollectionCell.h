#pragma once

#include "platform/CollectionViewCell.h"

class QLabel;

// An item of the home screen's cake and flower strip: the shop's logo over the whole item.
class HomeCakeCollectionCell : public CollectionViewCell {
    Q_OBJECT
public:
    static inline const QString kReuseIdentifier = QStringLiteral("cakeCollectionCell");
    static constexpr int kWidth = 150;
    static constexpr int kHeight = 80;

    explicit HomeCakeCollectionCell(const QString& reuseIdentifier = kReuseIdentifier,
                                    QWidget* parent = nullptr);

    QLabel* CakeAndFlowerShopImageView() const { return m_cakeAndFlowerShopImageView; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_cakeAndFlowerShopImageView;
};
