#pragma once

#include "app/BackViewController.h"
#include "models/HomeViewCakeFlowerModel.h"
#include "models/PFHotGoodsModel.h"
#include "models/RecordProperty.h"
#include "platform/CollectionViewDataSource.h"
#include "platform/CollectionViewDelegate.h"
#include "shopping/CakeBookCellDelegate.h"
#include "shopping/CartService.h"

#include <QPointer>
#include <memory>

class CollectionView;
class LoadingStatusView;
class ShopCartBottomBar;

// One cake or flower shop: its head, a two-column grid of its goods with plus and minus, and a
// bottom bar with this shop's goods in the cart. The creator hands over the shop record.
class CakeBookViewController : public BackViewController,
                               private CollectionViewDataSource,
                               private CollectionViewDelegate,
                               private CakeBookCellDelegate {
    Q_OBJECT
public:
    explicit CakeBookViewController(std::shared_ptr<HomeViewCakeFlowerModel> sendModel,
                                    QWidget* parent = nullptr);
    ~CakeBookViewController() override;

    const std::shared_ptr<HomeViewCakeFlowerModel>& sendModel() const { return m_sendModel; }

    void disPlayDataRequest();
    void intoShoppintCart();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupNavigationItem();
    void basicViewSetup();
    void goodsArrived(const QJsonObject& reply, const RecordList<PFHotGoodsModel>& goods);
    void goodsFailed();
    void showNotice();
    void setCartBageWithCount();

    int numberOfItems(CollectionView& collectionView, int section) override;
    CollectionViewCell* cellForItem(CollectionView& collectionView, const IndexPath& indexPath) override;
    ReusableView* viewForHeader(CollectionView& collectionView, int section) override;
    void didSelectItem(CollectionView& collectionView, const IndexPath& indexPath) override;

    CartService::Change cellClickedInAddButton(CakeBookCollectionCell& cell, QPushButton* button,
                                               const QString& content) override;
    void cellClickedInReduceButton(CakeBookCollectionCell& cell, QPushButton* button,
                                   const QString& content) override;
    CartService::Goods goodsAt(int item) const;

    std::shared_ptr<HomeViewCakeFlowerModel> m_sendModel;
    RecordList<PFHotGoodsModel> m_dataSourceArr;
    CartService m_cart{CartService::Screen::CakePage};
    CollectionView* m_cakeListCollectionView = nullptr;
    ShopCartBottomBar* m_bottom = nullptr;
    QPointer<QWidget> m_emptyTip;
    // The no-network pane, laid over the page when its goods could not be asked for.
    QPointer<LoadingStatusView> m_networkPane;
};
