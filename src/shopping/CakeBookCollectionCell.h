#pragma once

#include "models/PFHotGoodsModel.h"
#include "platform/CollectionViewCell.h"
#include "platform/IndexPath.h"

class CakeBookCellDelegate;
class QLabel;
class QPushButton;

// A goods item of the cake and flower shop grid: picture, name, price and a quantity control. The
// item refuses a plus beyond the stock itself, tells its page of every accepted tap and shows what
// the cart did (which holds a special offer at 2).
class CakeBookCollectionCell final : public CollectionViewCell {
    Q_OBJECT
public:
    static inline const QString kReuseIdentifier = QStringLiteral("cakeCell");

    explicit CakeBookCollectionCell(QWidget* parent = nullptr);

    void setDelegate(CakeBookCellDelegate* delegate) { m_delegate = delegate; }
    IndexPath path() const { return m_path; }
    void setPath(const IndexPath& path) { m_path = path; }

    // Fills the item and sets the record's count from the cart.
    void fillCellWithModel(PFHotGoodsModel& goods);
    void setReduceButtonHidden(bool hidden);

    qint64 inventory() const { return m_inventory; }
    // The shown count; null when the item shows none.
    QString countText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void addCount();
    void reduceCount();

    QLabel* m_cakeImageView;
    QLabel* m_cakeNameLabel;
    QLabel* m_cakeSinglePriceLabel;
    QPushButton* m_reduceButton;
    QLabel* m_cakeCountLabel;
    QPushButton* m_addButton;

    CakeBookCellDelegate* m_delegate = nullptr;
    IndexPath m_path;
    qint64 m_inventory = 0;
};
