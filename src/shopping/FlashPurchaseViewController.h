#pragma once

#include "models/FlashPurchaseFirstModel.h"
#include "models/HomeViewCakeFlowerModel.h"
#include "models/PFHotGoodsModel.h"
#include "models/RecordProperty.h"
#include "platform/TableViewDataSource.h"
#include "platform/TableViewDelegate.h"
#include "platform/ViewController.h"
#include "shopping/CartService.h"
#include "shopping/ProductDetailDelegate.h"

#include <QList>
#include <QPointer>
#include <QSet>

class LoadingStatusView;
class QLabel;
class QPushButton;
class QScrollArea;
class TableView;
class VLAlertView;

// The community store tab: the store's opening hours and notice, its first-level categories in a
// left column (the special offers first, when the store has any), a bar of second-level filters
// and the goods with their quantity controls. Each category's goods are asked for once, the first
// time it is selected. The title switches the community, which empties the cart.
class FlashPurchaseViewController : public ViewController,
                                    private TableViewDataSource,
                                    private TableViewDelegate,
                                    private ProductDetailDelegate {
    Q_OBJECT
public:
    static constexpr int kNoticeHeight = 30;
    static constexpr int kFirstColumnWidth = 90;
    static constexpr int kSecondBarHeight = 50;

    explicit FlashPurchaseViewController(QWidget* parent = nullptr);
    ~FlashPurchaseViewController() override;

    void FPFirstLevelDataRequest();
    void specailProductListData();
    void normalGoodsListData();
    void noticeDisplay();
    // The title's community switch: asks first when the cart holds goods.
    void changeCommunity();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void basicSetup();
    void setupNavigationItem();
    void secondProductNameViewSetup(const RecordList<FlashPurchaseFirstModel>& names);
    void clickedSecondProductNameButton(QPushButton* button);
    // Shows every goods of the selected category, with "全部" selected.
    void showAllGoodsOfSelectedCategory();
    void categoryArrived(int category, const RecordList<PFHotGoodsModel>& goods,
                         const RecordList<FlashPurchaseFirstModel>& seconds);
    void categoryFailed(int category);
    void removeGoodsLoadingView();
    void switchCommunity();
    void layOutTables();

    int numberOfRows(TableView& tableView, int section) override;
    TableViewCell* cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    int heightForRow(TableView& tableView, const IndexPath& indexPath) override;
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;

    CartService::Change cellClickedCountAddButton(FPProductDetailCell& cell, QPushButton* button,
                                                  const QString& content) override;
    void cellClickedCountReduceButton(FPProductDetailCell& cell, QPushButton* button,
                                      const QString& content) override;
    // The goods of the cell's row, or nothing for a row that is no longer listed.
    CartService::Goods goodsOfCell(const FPProductDetailCell& cell) const;

    RecordList<FlashPurchaseFirstModel> m_firstListDataArr;
    RecordList<PFHotGoodsModel> m_specialListDataArr;
    QList<RecordList<FlashPurchaseFirstModel>> m_secondNameListDataArr;
    QList<RecordList<PFHotGoodsModel>> m_secondGoodsDataArr;
    RecordList<PFHotGoodsModel> m_detailListDataArr;
    int m_firstSelected = 0;
    int m_secondSelcted = 0;
    std::shared_ptr<HomeViewCakeFlowerModel> m_shopModel;
    CartService m_cart{CartService::Screen::StoreTab};

    QLabel* m_noticeContentLabel = nullptr;
    TableView* m_productFirstNameList = nullptr;
    TableView* m_productDetailList = nullptr;
    int m_scrollViewH = 0;
    QPointer<QScrollArea> m_secondProductNameScrollView;
    QList<QPointer<QPushButton>> m_secondButtons;
    QPointer<QWidget> m_communityNameInNav;
    QPointer<VLAlertView> m_alertView;

    QPointer<LoadingStatusView> m_loadingView;
    QPointer<LoadingStatusView> m_goodsLoadingView;
    int m_goodsLoadingCategory = -1;
    QPointer<QWidget> m_emptyTip;
    // Categories whose goods are being asked for, so that a second selection waits for the same
    // reply instead of asking twice.
    QSet<int> m_categoriesInFlight;
};
