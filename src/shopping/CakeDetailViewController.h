#pragma once

#include "app/BackViewController.h"
#include "models/HomeViewCakeFlowerModel.h"
#include "models/PFHotGoodsModel.h"
#include "shopping/CartService.h"

#include <QImage>
#include <QPointer>
#include <memory>

class QLabel;
class ScrollView;
class ShopCartBottomBar;

// "商品详情": one goods of a cake or flower shop with its picture, name, price and long detail
// picture, and a bottom bar with the shop's goods in the cart, the way to the cart and an add
// button.
class CakeDetailViewController : public BackViewController {
    Q_OBJECT
public:
    CakeDetailViewController(std::shared_ptr<PFHotGoodsModel> sendModel,
                             std::shared_ptr<HomeViewCakeFlowerModel> shopModel, QWidget* parent = nullptr);

    // After an add, the cart's own record of the goods.
    const std::shared_ptr<PFHotGoodsModel>& sendModel() const { return m_sendModel; }

    void addToShoppingCart();
    void goToShoppingCart();
    void setCartBageWithCount();
    // Places the long detail picture under the goods; a picture without size is not placed.
    void detailPictureArrived(const QImage& image);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::shared_ptr<PFHotGoodsModel> m_sendModel;
    std::shared_ptr<HomeViewCakeFlowerModel> m_shopModel;
    CartService m_cart{CartService::Screen::DetailPage};

    ScrollView* m_scrollView = nullptr;
    QWidget* m_mainView = nullptr;
    QLabel* m_productImageView = nullptr;
    QLabel* m_productNameLabel = nullptr;
    QLabel* m_productSinglePriceLabel = nullptr;
    QWidget* m_tipView = nullptr;
    QPointer<QLabel> m_detailImageView;
    ShopCartBottomBar* m_bottomView = nullptr;
};
