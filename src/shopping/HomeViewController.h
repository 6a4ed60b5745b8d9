#pragma once

#include "models/HomeServiceCategoryModel.h"
#include "models/HomeViewActivityModel.h"
#include "models/HomeViewBannerModel.h"
#include "models/HomeViewCakeFlowerModel.h"
#include "models/PFHotGoodsModel.h"
#include "platform/CollectionViewDataSource.h"
#include "platform/CollectionViewDelegate.h"
#include "platform/ViewController.h"
#include "shopping/ProductCellDelegate.h"

#include <QCborValue>
#include <QPointer>
#include <functional>
#include <memory>

class CacheManager;
class CollectionView;
class CommunityNameShowView;
class CycleScrollView;
class PageControl;
class QLabel;
class QPushButton;
class ScrollView;
class VLAlertView;

// The root of the home tab: one long page of the chosen community's banners, notice, service
// categories, cake and flower shops, activities and the store's hot goods, which go straight into
// the cart. The page is built at once from the caches and then refreshed by a chain of requests,
// banners → categories → shops → activities → hot goods, each refreshing its cache. The screen
// also keeps the community store's record for the rest of the app and says when the store is
// closed.
class HomeViewController : public ViewController,
                           private CollectionViewDataSource,
                           private CollectionViewDelegate,
                           private ProductCellDelegate {
    Q_OBJECT
public:
    static inline const QString kDefaultCityId = QStringLiteral("00020001");
    static inline const QString kDefaultAreaId = QStringLiteral("00000000");
    static inline const QString kNoNoticeText = QStringLiteral("暂无公告！");
    static inline const QString kRefreshFailedText = QStringLiteral("数据刷新失败！");
    static inline const QString kNotOpenText = QStringLiteral("暂未开通");
    static constexpr int kCategoryTagBase = 111;
    static constexpr int kActivityTagBase = 221;
    static constexpr int kShownHotGoods = 6;

    explicit HomeViewController(QWidget* parent = nullptr);
    ~HomeViewController() override;

    QString cityId;
    std::shared_ptr<HomeViewCakeFlowerModel> shopModel;
    RecordList<HomeViewBannerModel> bannerDataArr;
    RecordList<HomeServiceCategoryModel> categoryDataArr;
    RecordList<HomeViewCakeFlowerModel> cakeAndFlowerDataArr;
    RecordList<HomeViewActivityModel> activityDataArr;
    RecordList<PFHotGoodsModel> hotSaleGoodsDataArr;
    bool isRefresh = false;

    void loadCacheData();
    void shopInformationRequest();

    void loadHomeViewBannerData();
    void homeViewEightServiceCategoryDataRequest();
    void cakeAndFlowerStoreDataRequest();
    void homeViewActivityDataRequest();
    void hotSaleGoodsData();

    void setupNavigationItem();
    void setupMainDisplayView();
    void setupHotProductListView();

    // Taps, by the index of the tapped element among those the page was built from; an index the
    // page does not show does nothing.
    void noticeDisplay();
    void bannerTapped(int pageIndex);
    void ForwardToServiceCategory(int index);
    void forwardToActivity(int index);
    void checkMoreProduct();
    void changeCommunity();

    ScrollView* scrollView() const { return m_scrollView; }
    CommunityNameShowView* communityNameInNav() const { return m_communityNameInNav; }
    CollectionView* hotProductListCollectionView() const { return m_hotProductListCollectionView; }
    CollectionView* flowersAndCakesDisplayCollectionView() const {
        return m_flowersAndCakesDisplayCollectionView;
    }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    // The records the page on screen was built from: taps resolve against these, as a refresh
    // swaps the lists in before it rebuilds the page.
    struct Shown {
        QList<std::shared_ptr<HomeViewBannerModel>> banners;
        QList<std::shared_ptr<HomeServiceCategoryModel>> categories;
        QList<std::shared_ptr<HomeViewActivityModel>> activities;
    };

    // Everything the page on screen was drawn from, as records: a refresh whose replies hold the
    // same leaves the page as it is.
    struct PageRecords {
        QCborValue banners;
        QCborValue categories;
        QCborValue shops;
        QCborValue activities;
        QCborValue goods;
        QString notice;
        QString imagePrefix;
        bool operator==(const PageRecords&) const = default;
    };
    PageRecords pageRecords() const;
    // Shows the lists a finished refresh left: nothing is redrawn where they hold what is shown.
    void showRefreshedPage();

    // The page for one tapped category; opened by the service catalogue once it exists.
    void openServiceCatalogue(const std::shared_ptr<HomeServiceCategoryModel>& category, int level,
                              const QString& firstLevelName);
    void openMessageCentre();
    void messageButtonTapped();
    void showNotInSaleTimeTipIfClosed();
    void endRefreshing();
    // One step of the refresh chain: a good reply's list replaces `list`, goes
    // to its cache and `next` runs; anything else ends the refresh and the chain.
    template <class R, class Send>
    void runChainStep(Send send, RecordList<R> HomeViewController::*list,
                      bool (CacheManager::*save)(const RecordList<R>&), void (HomeViewController::*next)());
    void shopsRefreshed();
    void pushFromTab(ViewController* controller);
    QUrl imageUrl(const QString& path) const;

    void setupBannerView(int top);
    int setupNoticeView(int top);
    int setupCategoryView(int top);
    int setupCakeAndFlowerView(int top);
    int setupActivityViews(int top);
    void pageTapped(QWidget* target);
    void settleAtTopIfNeverRefreshed();

    int numberOfItems(CollectionView& collectionView, int section) override;
    CollectionViewCell* cellForItem(CollectionView& collectionView, const IndexPath& indexPath) override;
    void didSelectItem(CollectionView& collectionView, const IndexPath& indexPath) override;
    CartService::Change cellClickedInAddButton(ProductCell* cell, QPushButton* button,
                                               const QString& content) override;
    void cellClickedInReduceButton(ProductCell* cell, QPushButton* button, const QString& content) override;

    Shown m_shown;
    PageRecords m_shownRecords;
    ScrollView* m_scrollView = nullptr;
    QPointer<QWidget> m_mainDisplayView;
    CycleScrollView* m_bannerView = nullptr;
    ScrollView* m_categoryServiceScrollView = nullptr;
    PageControl* m_categoryViewPageCtl = nullptr;
    CollectionView* m_flowersAndCakesDisplayCollectionView = nullptr;
    CollectionView* m_hotProductListCollectionView = nullptr;
    QPushButton* m_moreButton = nullptr;
    CommunityNameShowView* m_communityNameInNav = nullptr;
    QPointer<VLAlertView> m_alertView;
    bool m_chainRunning = false;
};
