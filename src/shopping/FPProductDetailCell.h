#pragma once

#include "models/PFHotGoodsModel.h"
#include "platform/IndexPath.h"
#include "platform/TableViewCell.h"

#include <QIcon>

class ProductDetailDelegate;
class QLabel;
class QPushButton;
class QWidget;

// A goods row of the store tab: picture, name, size, price, the special-offer tag and a
// quantity control. The row refuses a plus beyond the stock itself, tells its delegate of every
// accepted tap, and keeps its count text in step with what the cart did (which holds a special
// offer at 2).
class FPProductDetailCell final : public TableViewCell {
    Q_OBJECT
public:
    static constexpr int kHeight = 90;
    static inline const QString kReuseIdentifier = QStringLiteral("detailListCell");

    explicit FPProductDetailCell(QWidget* parent = nullptr);

    void setDelegate(ProductDetailDelegate* delegate) { m_delegate = delegate; }
    IndexPath indexPath() const { return m_indexPath; }
    void setIndexPath(const IndexPath& indexPath) { m_indexPath = indexPath; }

    // Fills the row and sets the record's count from the cart.
    void fillCellWithModel(PFHotGoodsModel& goods);

    void setTheSpecialTipImageHidden(bool hidden);
    // true blanks the quantity control (goods out of stock).
    void setStockLackTipLabelHidden(bool hidden);
    // false shows the minus and the count "1"; true hides both.
    void setCountReduceButtonHidden(bool hidden);

    bool isSpecialProduct() const { return m_isSpecialProduct; }
    qint64 inventory() const { return m_inventory; }
    // The shown count; empty when the row shows none.
    QString countText() const { return m_count; }
    // The texts the row shows.
    QString goodsName() const { return m_name; }
    QString sizeText() const { return m_size; }
    QString priceText() const { return m_price; }
    bool showsSpecialTip() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void countAdd();
    void countReduce();
    void showStockLack(bool shown);
    void showText(QString& shown, const QString& text, const QRect& where);
    void showCount(const QString& count);
    void updateAccessibleName();
    QRect countControlRect() const;
    QRect countRect() const;

    QLabel* m_productImageView;
    // Made when the row first shows a special offer, over the picture.
    QLabel* m_specialTipImageView = nullptr;
    QPushButton* m_countReduceButton;
    QPushButton* m_countAddButton;
    QString m_name;
    QString m_size;
    QString m_price;
    QString m_count;
    // Made once per row rather than at every fill.
    const QIcon m_addIcon;
    const QIcon m_reduceIcon;

    ProductDetailDelegate* m_delegate = nullptr;
    IndexPath m_indexPath;
    bool m_isSpecialProduct = false;
    bool m_stockLackShown = false;
    qint64 m_inventory = 0;
};
