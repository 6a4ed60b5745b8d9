#pragma once

#include "platform/CollectionViewCell.h"
#include "platform/IndexPath.h"

#include <memory>

class PFHotGoodsModel;
class ProductCellDelegate;
class QLabel;
class QPushButton;

// A goods item of the home screen's hot-goods grid: picture, name, standard, price and the
// quantity buttons. The cell refuses an add beyond the stock itself; everything else it hands to
// its delegate, then shows the new count.
class ProductCell : public CollectionViewCell {
    Q_OBJECT
public:
    static inline const QString kReuseIdentifier = QStringLiteral("productCell");

    explicit ProductCell(const QString& reuseIdentifier = kReuseIdentifier, QWidget* parent = nullptr);

    QLabel* productImageView() const { return m_productImageView; }
    QLabel* productNameLable() const { return m_productNameLable; }
    QLabel* productDescriptionLabel() const { return m_productDescriptionLabel; }
    QLabel* productSinglePriceLabel() const { return m_productSinglePriceLabel; }
    QPushButton* productCountAddButton() const { return m_productCountAddButton; }
    QLabel* productCountLabel() const { return m_productCountLabel; }
    QPushButton* productCountReduceButton() const { return m_productCountReduceButton; }

    // Not owned; the screen that holds the grid outlives its cells.
    ProductCellDelegate* delegate = nullptr;
    IndexPath indexPath;
    // The goods' stock.
    qint64 inventory = 0;

    // Hiding also clears the shown count.
    void setReduceButtonHidden(bool hidden);
    // Takes the goods' count from the cart's own record of them (0 when they are not in the cart)
    // and shows it.
    void fillCellWithModel(const std::shared_ptr<PFHotGoodsModel>& model);
    void countAdd();
    void countReduce();

    void prepareForReuse() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();

    QLabel* m_productImageView;
    QLabel* m_productNameLable;
    QLabel* m_productDescriptionLabel;
    QLabel* m_productSinglePriceLabel;
    QPushButton* m_productCountAddButton;
    QLabel* m_productCountLabel;
    QPushButton* m_productCountReduceButton;
};
