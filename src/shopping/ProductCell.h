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
// its delegate, then shows what the cart did. Its texts are painted on the cell itself, which is
// named for assistive tools as the store tab's goods rows are.
class ProductCell : public CollectionViewCell {
    Q_OBJECT
public:
    static inline const QString kReuseIdentifier = QStringLiteral("productCell");

    explicit ProductCell(const QString& reuseIdentifier = kReuseIdentifier, QWidget* parent = nullptr);

    QLabel* productImageView() const { return m_productImageView; }
    QPushButton* productCountAddButton() const { return m_productCountAddButton; }
    QPushButton* productCountReduceButton() const { return m_productCountReduceButton; }
    // The texts the cell shows; the count is empty when it shows none.
    QString goodsName() const { return m_name; }
    QString standardText() const { return m_standard; }
    QString priceText() const { return m_price; }
    QString countText() const { return m_count; }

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
    void paintEvent(QPaintEvent* event) override;

private:
    void layOut();
    void showText(QString& shown, const QString& text);

    QLabel* m_productImageView;
    QPushButton* m_productCountAddButton;
    QPushButton* m_productCountReduceButton;
    QString m_name;
    QString m_standard;
    QString m_price;
    QString m_count;
};
