/*
 * Builds the home tab as one scroll page, drawn first from cached lists: a banner carousel, the
 * notice bar, the service category strip, the cake and flower shop strip, activity pictures and a
 * hot goods grid. A chain of requests refreshes the lists in a fixed order (banners, categories,
 * shops, activities, hot goods). Each step stores and caches its list only on a good reply and
 * then starts the next, and the last step reloads or rebuilds the page. Taps are resolved through
 * widget tags against the m_shown lists the widgets were built from. The store record is asked for
 * after the first frame, and a kept store starts the chain.
 */
#include "shopping/HomeViewController.h"

#include "api/NetworkManager.h"
#include "app/VLNavigationController.h"
#include "app/VLTabbarController.h"
#include "chat/VLIMMessageManager.h"
#include "core/CacheManager.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "core/UserLoginViewController.h"
#include "messages/MessageViewController.h"
#include "platform/Application.h"
#include "platform/CollectionView.h"
#include "platform/FirstFrame.h"
#include "platform/ImageLoader.h"
#include "platform/Images.h"
#include "platform/NavigationController.h"
#include "platform/NotificationCenter.h"
#include "platform/PageControl.h"
#include "platform/ScrollView.h"
#include "platform/UserDefaults.h"
#include "platform/WidgetTag.h"
#include "platform/Window.h"
#include "platform/chat/ChatClient.h"
#include "services/ServiceCategoryController.h"
#include "shopping/ActivityDisplayViewController.h"
#include "shopping/BannerDetailViewController.h"
#include "shopping/CHooseCityViewController.h"
#include "shopping/CakeBookViewController.h"
#include "shopping/CartService.h"
#include "shopping/CommunityNameShowView.h"
#include "shopping/HomeCakeCollectionCell.h"
#include "shopping/OpeningHours.h"
#include "shopping/ProductCell.h"
#include "shopping/ServiceCategorySingleView.h"
#include "ui/CycleScrollView.h"
#include "ui/EmptyGoodsTipView.h"
#include "ui/NotInSaleTimeTipView.h"
#include "ui/PlainButton.h"
#include "ui/PlainLabel.h"
#include "ui/SMCommunityDescriptionView.h"
#include "ui/UIColorHex.h"
#include "ui/VLAlertView.h"
#include "ui/VLProgressHUD.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Image name shown while a picture loads, or when it has no URL.
const QString kPlaceholder = QStringLiteral("morentupian");
constexpr int kNoticeHeight = 30;
constexpr int kCategoryHeight = 90;
constexpr int kCakeStripHeight = 80;
constexpr int kHeadingHeight = 30;
constexpr int kTileGap = 4;
// Tags of the notice bar's parts, so that a tap anywhere on it opens the notice.
constexpr int kNoticeTag = 300;

// A one-pixel grey line of the given width, used for the strips' top and bottom edges.
QWidget* hairline(QWidget* parent, int x, int y, int width) {
    auto* line = new QWidget(parent);
    line->setGeometry(x, y, width, 1);
    fillBackground(line, hexColor("#dddddd"));
    return line;
}

int hotCellWidth() {
    // Two goods per row with 12 pixels of margins and gap; a width of 375 gives cells 181 wide.
    return (Window::kWidth - 12) / 2;
}

int hotCellHeight() {
    // Square picture area plus 84 pixels for the texts below it; a width of 375 gives 265.
    return (Window::kWidth - 12) / 2 + 84;
}

// A scroll view that reports a tap (a click that did not become a drag) on its content.
class TapScrollView : public ScrollView {
public:
    using ScrollView::ScrollView;
    std::function<void(QWidget* target)> onTap;

protected:
    // The viewport point is mapped through global coordinates into the content widget, and childAt
    // gives the deepest child there, or null over bare content; the null is still passed on.
    void tapped(QPoint viewportPos) override {
        if (!onTap)
            return;
        QWidget* content = contentView();
        onTap(content->childAt(content->mapFromGlobal(viewport()->mapToGlobal(viewportPos))));
    }
};

// The tagged widget at or above `widget`, up to `root`.
QWidget* taggedAncestor(QWidget* widget, const QWidget* root) {
    // A tag of 0 counts as untagged. The walk stops before `root`, so the content widget itself is
    // never returned.
    for (QWidget* w = widget; w && w != root; w = w->parentWidget()) {
        if (WidgetTag::tag(w) != 0)
            return w;
    }
    return nullptr;
}

// True while the stored community is still the one a request was sent for.
bool stillChosen(const QString& communityId) {
    return UserDefaults::standardUserDefaults().stringForKey(kSelectdCommunityId) == communityId;
}

} // namespace

HomeViewController::HomeViewController(QWidget* parent)
    : ViewController(parent), bannerDataArr(makeRecordList<HomeViewBannerModel>()),
      categoryDataArr(makeRecordList<HomeServiceCategoryModel>()),
      cakeAndFlowerDataArr(makeRecordList<HomeViewCakeFlowerModel>()),
      activityDataArr(makeRecordList<HomeViewActivityModel>()),
      hotSaleGoodsDataArr(makeRecordList<PFHotGoodsModel>()) {
    setObjectName(QStringLiteral("HomeViewController"));
}

// The alert is made without a parent and told not to delete itself on hide, so the controller
// disposes of it.
HomeViewController::~HomeViewController() {
    if (m_alertView)
        m_alertView->deleteLater();
}

void HomeViewController::viewDidLoad() {
    auto* page = new TapScrollView(this);
    m_scrollView = page;
    m_scrollView->setObjectName(QStringLiteral("scrollView"));
    m_scrollView->setBackgroundColor(hexColor("#eff4f7"));
    m_scrollView->setBounces(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollView);
    // Page taps go to pageTapped, which handles the notice bar and activity pictures; the category
    // strip has its own tap handler.
    page->onTap = [this](QWidget* target) { pageTapped(target); };
    connect(m_scrollView, &ScrollView::didEndDragging, this, [this] { settleAtTopIfNeverRefreshed(); });

    loadCacheData();
    shopModel = CacheManager::sharedInstance().getPFShopInformation();
    // With no cached store record an empty one is used, so later reads of its times and store id
    // never meet a null pointer.
    if (!shopModel)
        shopModel = std::make_shared<HomeViewCakeFlowerModel>();
    const auto county = CacheManager::sharedInstance().getCommunityInfo();
    // Keeps at most the first eight characters of the cached county's city id, or falls back to
    // the default city.
    cityId = county && !county->cityId.isEmpty() ? county->cityId.left(8) : kDefaultCityId;

    QPointer<HomeViewController> self(this);
    // Any pull marks the page as refreshed, which stops settleAtTopIfNeverRefreshed, and then
    // starts the request chain.
    m_scrollView->setRefreshHeader(new RefreshHeader([self] {
        if (!self)
            return;
        self->isRefresh = true;
        self->loadHomeViewBannerData();
    }));
    setupNavigationItem();
    // The page is drawn from the caches; what it asks the server waits until it has been seen.
    afterFirstFrame(this, [self] {
        if (!self)
            return;
        // Refreshes the open counties and communities for the address editors.
        Global::sharedInstance().loadAllOpenCountyListCompletion([] {});
        Global::sharedInstance().loadAllOpenDistrictListCompletion([] {});
        self->shopInformationRequest();
    });
}

void HomeViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    VLIMMessageManager& messages = VLIMMessageManager::shareInstance();
    QPointer<HomeViewController> self(this);
    // The message button is shared, so its tap handler is set again each time this tab appears.
    messages.setBlock([self](VLIMMessageManager&) {
        if (self)
            self->messageButtonTapped();
    });
    navigationItem()->setRightBarButtonItem(BarButtonItem::withCustomView(messages.messageButton()));
    // Each cell reads its count from the cart again: another tab may have changed it.
    if (m_hotProductListCollectionView)
        m_hotProductListCollectionView->reloadData();
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("bageChanged"));
}

void HomeViewController::loadCacheData() {
    CacheManager& cache = CacheManager::sharedInstance();
    if (auto banners = cache.getHomeViewBannerData())
        bannerDataArr = banners;
    if (auto categories = cache.getHomeViewCategoryData())
        categoryDataArr = categories;
    if (auto shops = cache.getHomeViewFlowerAndCakeData())
        cakeAndFlowerDataArr = shops;
    if (auto activities = cache.getHomeViewActivityData())
        activityDataArr = activities;
    if (auto goods = cache.getHomeViewHotSalesData())
        hotSaleGoodsDataArr = goods;
    // The page is built from the cache only when cached banners exist; otherwise it waits for the
    // refresh chain.
    if (!bannerDataArr->isEmpty())
        setupMainDisplayView();
}

// ---- Store record and opening hours

void HomeViewController::shopInformationRequest() {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    const QString communityId = defaults.stringForKey(kSelectdCommunityId);
    if (communityId.isEmpty()) {
        // With no community chosen, only the opening-hours check runs, against the current store
        // record.
        showNotInSaleTimeTipIfClosed();
        return;
    }
    QPointer<HomeViewController> self(this);
    NetworkManager::sharedInstance().networkerQueryShopInformationByDistrictId(
        communityId.toLongLong(),
        [self, communityId](const QJsonObject& reply) {
            // A community chosen since (on a newer shell) has its own store and screens: this
            // reply is of no use to anything any more.
            if (!self || !stillChosen(communityId))
                return;
            if (!NetworkManager::succeeded(reply)) {
                self->showNotInSaleTimeTipIfClosed();
                return;
            }
            // The record is shared with the cart, so it changes only once the store is kept.
            const QJsonObject shop =
                reply.value(QStringLiteral("datas")).toObject().value(QStringLiteral("shop")).toObject();
            // The reply is applied to a copy, so a store that keepCommunityStore rejects never
            // reaches the shared record.
            auto arrived = std::make_shared<HomeViewCakeFlowerModel>(*self->shopModel);
            arrived->setValuesForKeysWithDictionary(shop);
            if (!Global::keepCommunityStore(arrived, communityId)) {
                self->showNotInSaleTimeTipIfClosed();
                return;
            }
            *self->shopModel = *arrived;
            // Starts the refresh header, whose callback from viewDidLoad runs the request chain.
            self->m_scrollView->refreshHeader()->beginRefreshing();
            VLProgressHUD::hide();
            UserDefaults& defaults = UserDefaults::standardUserDefaults();
            const QJsonValue prefix = reply.value(QStringLiteral("imgPrefix"));
            // A missing or null prefix clears the stored one, so imageUrl then returns empty URLs
            // and pictures show their placeholders.
            if (prefix.isUndefined() || prefix.isNull())
                defaults.removeObjectForKey(kVLImagePrefix);
            else
                defaults.setString(kVLImagePrefix, prefix.toVariant().toString());
            self->showNotInSaleTimeTipIfClosed();
        },
        [self, communityId](const HttpError&) {
            if (self && stillChosen(communityId))
                self->showNotInSaleTimeTipIfClosed();
        });
}

void HomeViewController::showNotInSaleTimeTipIfClosed() {
    // An open store shows nothing; a closed one shows a new tip each time this runs.
    if (OpeningHours::isOnSaleTimeWithStartTime(shopModel->startTime, shopModel->endTime))
        return;
    auto* tip = new NotInSaleTimeTipView;
    tip->setBlock([] {});
    tip->show();
}

// ---- The refresh chain: each step swaps its list in only on a good reply, so a failed step
// leaves the page and its taps with the records they were built from.

void HomeViewController::endRefreshing() {
    // Clearing the flag lets the next pull start a new chain; every failure path of every step
    // ends here.
    m_chainRunning = false;
    if (m_scrollView && m_scrollView->refreshHeader())
        m_scrollView->refreshHeader()->endRefreshing();
}

// One chain step: `send` gets a success and a failure callback. On a good reply the records
// replace the member named by `list`, are saved through `save`, and `next` runs; a bad reply or an
// error ends the chain and leaves the old list in place.
template <class R, class Send>
void HomeViewController::runChainStep(Send send, RecordList<R> HomeViewController::*list,
                                      bool (CacheManager::*save)(const RecordList<R>&),
                                      void (HomeViewController::*next)()) {
    QPointer<HomeViewController> self(this);
    send(
        [self, list, save, next](const QJsonObject& reply, const RecordList<R>& records) {
            if (!self)
                return;
            if (!NetworkManager::succeeded(reply))
                return self->endRefreshing();
            (*self).*list = records;
            (CacheManager::sharedInstance().*save)((*self).*list);
            ((*self).*next)();
        },
        [self](const HttpError&) {
            if (self)
                self->endRefreshing();
        });
}

void HomeViewController::loadHomeViewBannerData() {
    // A pull during a running chain is ignored, so two chains never write the same lists.
    if (m_chainRunning)
        return;
    m_chainRunning = true;
    runChainStep(
        [this](NetworkManager::ListSuccess<HomeViewBannerModel> success, NetworkManager::Failure failure) {
            NetworkManager::sharedInstance().netWorkerGetHomeViewBannerDataWithCityId(cityId, success,
                                                                                      failure);
        },
        &HomeViewController::bannerDataArr, &CacheManager::homeViewBannerData,
        &HomeViewController::homeViewEightServiceCategoryDataRequest);
}

void HomeViewController::homeViewEightServiceCategoryDataRequest() {
    runChainStep(
        [this](NetworkManager::ListSuccess<HomeServiceCategoryModel> success,
               NetworkManager::Failure failure) {
            NetworkManager::sharedInstance().networkerQueryHomeViewEightServiceDataWithCityId(cityId, success,
                                                                                              failure);
        },
        &HomeViewController::categoryDataArr, &CacheManager::homeViewCategoryData,
        &HomeViewController::cakeAndFlowerStoreDataRequest);
}

void HomeViewController::cakeAndFlowerStoreDataRequest() {
    const auto county = CacheManager::sharedInstance().getCommunityInfo();
    // Unlike the other steps this one sends the full city id of the cached county, not the
    // shortened cityId.
    const QString areaId = county && !county->cityId.isEmpty() ? county->cityId : kDefaultAreaId;
    runChainStep(
        [areaId](NetworkManager::ListSuccess<HomeViewCakeFlowerModel> success,
                 NetworkManager::Failure failure) {
            NetworkManager::sharedInstance().networkerQueryCakeAndFlowerStoreWithAreaId(areaId, success,
                                                                                        failure);
        },
        &HomeViewController::cakeAndFlowerDataArr, &CacheManager::homeViewFlowerData,
        &HomeViewController::shopsRefreshed);
}

void HomeViewController::shopsRefreshed() {
    // Only the shop strip is reloaded here, and only when the new list differs from the one shown;
    // the rest of the page waits for the last step.
    if (m_flowersAndCakesDisplayCollectionView &&
        Records::archiveList(cakeAndFlowerDataArr) != m_shownRecords.shops)
        m_flowersAndCakesDisplayCollectionView->reloadData();
    homeViewActivityDataRequest();
}

void HomeViewController::homeViewActivityDataRequest() {
    runChainStep(
        [this](NetworkManager::ListSuccess<HomeViewActivityModel> success, NetworkManager::Failure failure) {
            NetworkManager::sharedInstance().activityListWithCityId(cityId, success, failure);
        },
        &HomeViewController::activityDataArr, &CacheManager::homeViewActivityData,
        &HomeViewController::hotSaleGoodsData);
}

void HomeViewController::hotSaleGoodsData() {
    QPointer<HomeViewController> self(this);
    // Shared by a bad reply and a transport error: shows the failure text and ends the chain.
    const auto failed = [self] {
        if (!self)
            return;
        VLProgressHUD::showFailureText(kRefreshFailedText);
        self->endRefreshing();
    };
    NetworkManager::sharedInstance().networkerQueryHotSaleGoodsListWithShopId(
        shopModel->storeId.toLongLong(),
        [self, failed](const QJsonObject& reply, const RecordList<PFHotGoodsModel>& goods) {
            if (!self)
                return;
            if (!NetworkManager::succeeded(reply))
                return failed();
            // Counts arrive zeroed before the list is shown and cached; a cell's count comes from
            // the cart.
            for (const auto& item : *goods)
                item->count = 0;
            self->hotSaleGoodsDataArr = goods;
            VLProgressHUD::hide();
            // The page is rebuilt or reloaded before the list is cached, and the chain ends only
            // after both.
            self->showRefreshedPage();
            CacheManager::sharedInstance().homeViewHotSaleGoodsData(self->hotSaleGoodsDataArr);
            self->endRefreshing();
        },
        [failed](const HttpError&) { failed(); });
}

// ---- The page

HomeViewController::PageRecords HomeViewController::pageRecords() const {
    // Archived copies of every list plus the notice and image prefix, so two snapshots compare by
    // content rather than by pointer.
    PageRecords records;
    records.banners = Records::archiveList(bannerDataArr);
    records.categories = Records::archiveList(categoryDataArr);
    records.shops = Records::archiveList(cakeAndFlowerDataArr);
    records.activities = Records::archiveList(activityDataArr);
    records.goods = Records::archiveList(hotSaleGoodsDataArr);
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    records.notice = defaults.stringForKey(QStringLiteral("selectedCommunityNotice"));
    records.imagePrefix = defaults.stringForKey(kVLImagePrefix);
    return records;
}

void HomeViewController::showRefreshedPage() {
    const PageRecords now = pageRecords();
    // Nothing on the page changed since it was built, so nothing is redrawn.
    if (m_mainDisplayView && now == m_shownRecords)
        return;
    // Other goods alone are the grid's: its cells are filled again from the new list. The tip over
    // an empty grid comes and goes with the page.
    PageRecords goodsChanged = m_shownRecords;
    // A snapshot equal to the shown one except for the goods: if `now` matches it, only the goods
    // changed.
    goodsChanged.goods = now.goods;
    const bool wasEmpty = m_shownRecords.goods.toArray().isEmpty();
    // A change from no goods to some goods, or back, needs a rebuild because the empty tip is made
    // only in setupMainDisplayView. For example, six goods becoming four only reloads the grid,
    // while none becoming four rebuilds the page.
    if (m_mainDisplayView && m_hotProductListCollectionView && now == goodsChanged &&
        wasEmpty == hotSaleGoodsDataArr->isEmpty()) {
        m_shownRecords.goods = now.goods;
        m_hotProductListCollectionView->reloadData();
        return;
    }
    setupMainDisplayView();
}

QUrl HomeViewController::imageUrl(const QString& path) const {
    const QString prefix = UserDefaults::standardUserDefaults().stringForKey(kVLImagePrefix);
    // A missing prefix or path gives an empty URL, so the loader shows the placeholder; otherwise
    // the prefix and path are simply joined.
    if (prefix.isEmpty() || path.isEmpty())
        return {};
    return QUrl(prefix + path);
}

void HomeViewController::setupMainDisplayView() {
    if (!m_scrollView)
        return;
    // The whole page is thrown away and rebuilt. The shown lists and widget pointers are cleared
    // first, so nothing refers to the deleted widgets.
    if (m_mainDisplayView)
        delete m_mainDisplayView.data();
    m_shown = {};
    m_bannerView = nullptr;
    m_categoryServiceScrollView = nullptr;
    m_categoryViewPageCtl = nullptr;
    m_flowersAndCakesDisplayCollectionView = nullptr;
    m_hotProductListCollectionView = nullptr;
    m_moreButton = nullptr;

    m_mainDisplayView = new QWidget(m_scrollView->contentView());
    m_mainDisplayView->setObjectName(QStringLiteral("mainDisplayView"));
    fillBackground(m_mainDisplayView, hexColor("#eff4f7"));

    // Banner height is 7/15 of the width; 375 gives 175, the top of the notice bar.
    const int bannerHeight = Window::kWidth * 7 / 15;
    setupBannerView(0);
    // Each section is placed at the bottom of the one above it and returns its own bottom, so an
    // empty section takes no space.
    const int noticeBottom = setupNoticeView(bannerHeight);
    const int categoryBottom = setupCategoryView(noticeBottom + kTileGap);
    const int cakeBottom = setupCakeAndFlowerView(categoryBottom);
    const int activitiesBottom = setupActivityViews(cakeBottom);

    auto* heading = new QWidget(m_mainDisplayView);
    heading->setObjectName(QStringLiteral("hotSaleTipView"));
    heading->setGeometry(0, activitiesBottom, Window::kWidth, kHeadingHeight);
    auto* icon = new QLabel(heading);
    icon->setGeometry(10, 8, 11, 14);
    icon->setScaledContents(true);
    icon->setPixmap(imageNamed(QStringLiteral("home_remen"), QSize(11, 14)));
    QLabel* headingLabel =
        plainLabel(QStringLiteral("hotSaleTipLabel"), heading, QRect(10 + 11 + 6, 8, 60, 14), 14);
    setLabelTextColor(headingLabel, hexColor("#333333"));
    headingLabel->setText(QStringLiteral("热门商品"));

    const int gridTop = activitiesBottom + kHeadingHeight;
    // Room for three rows of two cells plus 8 pixels of gaps, whatever the number of goods; a
    // width of 375 gives 3 × 265 + 8 = 803.
    const int gridHeight = 3 * hotCellHeight() + 8;
    m_hotProductListCollectionView = new CollectionView(m_mainDisplayView);
    m_hotProductListCollectionView->setObjectName(QStringLiteral("hotProductListCollectionView"));
    m_hotProductListCollectionView->setGeometry(4, gridTop, Window::kWidth - 8, gridHeight);
    setupHotProductListView();
    if (hotSaleGoodsDataArr->isEmpty()) {
        // The tip lies over the grid's rect as a sibling, not inside the grid.
        auto* empty = new EmptyGoodsTipView(m_hotProductListCollectionView->geometry(), m_mainDisplayView);
        empty->setObjectName(QStringLiteral("emptyGoodsTipView"));
    }

    auto* moreButton = new PlainButton(QStringLiteral("查看更多商品"), m_mainDisplayView);
    moreButton->setObjectName(QStringLiteral("moreButton"));
    moreButton->setGeometry(10, gridTop + gridHeight + 6, Window::kWidth - 20, 30);
    moreButton->setTextColor(colorWithHexString(QStringLiteral("#1a9ef2"), 1.0));
    QFont moreFont = moreButton->font();
    moreFont.setPixelSize(14);
    moreButton->setFont(moreFont);
    m_moreButton = moreButton;
    connect(m_moreButton, &QPushButton::clicked, this, &HomeViewController::checkMoreProduct);

    // The button at +6 with a height of 30 leaves 4 pixels under it.
    const int height = gridTop + gridHeight + 40;
    m_mainDisplayView->setGeometry(0, 0, Window::kWidth, height);
    m_mainDisplayView->show();
    m_scrollView->setContentSize(QSize(Window::kWidth, height));
    // Recorded last, so showRefreshedPage compares against exactly what was built.
    m_shownRecords = pageRecords();
}

void HomeViewController::setupBannerView(int top) {
    const QRect frame(0, top, Window::kWidth, Window::kWidth * 7 / 15);
    m_bannerView = new CycleScrollView(frame, 2.0, m_mainDisplayView);
    m_bannerView->setObjectName(QStringLiteral("bannerView"));
    for (const auto& banner : *bannerDataArr) {
        // Banners without a picture are left out, so page indices count only the shown banners,
        // and bannerTapped uses the same list.
        if (banner && !banner->attachmentPath.isEmpty())
            m_shown.banners.append(banner);
    }
    if (m_shown.banners.isEmpty())
        return;
    // The handlers capture their own copy of the list, so they keep matching the pages even after
    // m_shown is cleared by a rebuild.
    const QList<std::shared_ptr<HomeViewBannerModel>> banners = m_shown.banners;
    QPointer<HomeViewController> self(this);
    m_bannerView->setFetchContentViewAtIndex([self, banners, frame](int index) -> QWidget* {
        auto* picture = new QLabel;
        picture->resize(frame.size());
        picture->setScaledContents(true);
        const QUrl url =
            self ? self->imageUrl(banners.value(index) ? banners.value(index)->attachmentPath : QString())
                 : QUrl();
        ImageLoader::sharedInstance().setImage(picture, url, kPlaceholder);
        return picture;
    });
    m_bannerView->setTotalPagesCount([count = banners.size()] { return static_cast<int>(count); });
    m_bannerView->setTapActionBlock([self](int index) {
        if (self)
            self->bannerTapped(index);
    });
}

int HomeViewController::setupNoticeView(int top) {
    auto* bar = new QWidget(m_mainDisplayView);
    bar->setObjectName(QStringLiteral("noticeDisplayView"));
    bar->setGeometry(0, top, Window::kWidth, kNoticeHeight);
    fillBackground(bar, Qt::white);
    WidgetTag::setTag(bar, kNoticeTag);

    auto* icon = new QLabel(bar);
    icon->setGeometry(14, 8, 14, 14);
    icon->setScaledContents(true);
    icon->setPixmap(imageNamed(QStringLiteral("home_gonggao"), QSize(14, 14)));
    QLabel* caption = plainLabel(QStringLiteral("noticeTitleLabel"), bar, QRect(14 + 14 + 6, 9, 60, 12), 12);
    setLabelTextColor(caption, hexColor("#ff6d00"));
    caption->setText(QStringLiteral("社区公告:"));

    QString notice =
        UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("selectedCommunityNotice"));
    if (notice.isEmpty())
        notice = kNoNoticeText;
    auto* strip = new TapScrollView(bar);
    strip->setObjectName(QStringLiteral("noticeDisplayScrollView"));
    // The caption's right edge is 34 + 60 − 1 = 93, so the strip starts at 94 and is
    // Window::kWidth − 94 wide to reach the edge.
    strip->setGeometry(caption->geometry().right() + 1, 0, Window::kWidth - 94, kNoticeHeight);
    strip->setBackgroundColor(Qt::white);
    // The strip takes the taps on itself, so its own handler opens the notice; taps elsewhere on
    // the tagged bar go through pageTapped.
    strip->onTap = [this](QWidget*) { noticeDisplay(); };
    // Width assumes 12 pixels per character; a 40-character notice gives 480 pixels of content,
    // which scrolls inside the strip.
    const int textWidth = static_cast<int>(notice.size()) * 12;
    QLabel* text = plainLabel(QStringLiteral("noticeDisplayLabel"), strip->contentView(),
                              QRect(0, 0, textWidth, kNoticeHeight), 12);
    setLabelTextColor(text, hexColor("#ff6d00"));
    text->setText(notice);
    strip->setContentSize(QSize(textWidth, kNoticeHeight));
    hairline(bar, 0, kNoticeHeight - 1, Window::kWidth);
    return top + kNoticeHeight;
}

int HomeViewController::setupCategoryView(int top) {
    auto* strip = new TapScrollView(m_mainDisplayView);
    m_categoryServiceScrollView = strip;
    strip->setObjectName(QStringLiteral("categoryServiceScrollView"));
    strip->setGeometry(0, top, Window::kWidth, kCategoryHeight);
    strip->setBackgroundColor(Qt::white);
    const int count = static_cast<int>(categoryDataArr->size());
    // Each tile is a quarter of the width, so five to eight categories need a second page; past
    // eight, tiles lie outside the content size.
    strip->setContentSize(QSize(count >= 5 ? 2 * Window::kWidth : Window::kWidth, kCategoryHeight));
    for (int i = 0; i < count; ++i) {
        const auto& category = categoryDataArr->at(i);
        // A null entry leaves its slot empty, but later tiles keep their index-based place and
        // tag.
        if (!category)
            continue;
        auto* tile = new ServiceCategorySingleView(
            imageUrl(category->attachmentPath).toString(),
            QRect(i * Window::kWidth / 4, 0, Window::kWidth / 4, kCategoryHeight), category->name,
            strip->contentView());
        tile->setObjectName(QStringLiteral("category%1").arg(i));
        // The tag carries the index of the category in m_shown.categories for the tap handler.
        WidgetTag::setTag(tile, kCategoryTagBase + i);
    }
    // Category taps read this copy, so a list refreshed by the chain does not move indices under
    // tiles that are still shown.
    m_shown.categories = *categoryDataArr;
    strip->onTap = [this, strip](QWidget* target) {
        if (QWidget* tile = taggedAncestor(target, strip->contentView()))
            ForwardToServiceCategory(WidgetTag::tag(tile) - kCategoryTagBase);
    };
    hairline(m_mainDisplayView, 0, top, Window::kWidth);
    hairline(m_mainDisplayView, 0, top + kCategoryHeight - 1, Window::kWidth);

    m_categoryViewPageCtl = new PageControl(m_mainDisplayView);
    m_categoryViewPageCtl->setObjectName(QStringLiteral("categoryViewPageCtl"));
    // Between the tiles' names and the strip's bottom hairline: the dots never cover a name.
    const int dotsTop = top + ServiceCategorySingleView::kNameBottom;
    // The dots fill the space from the names down to just above the bottom hairline.
    m_categoryViewPageCtl->setGeometry(Window::kWidth / 2 - 50, dotsTop, 100,
                                       top + kCategoryHeight - 1 - dotsTop);
    m_categoryViewPageCtl->setCurrentPageIndicatorTintColor(hexColor("#1a9ef2"));
    m_categoryViewPageCtl->setPageIndicatorTintColor(hexColor("#dddddd"));
    // Dots are shown only when there is a second page.
    m_categoryViewPageCtl->setNumberOfPages(count >= 5 ? 2 : 1);
    m_categoryViewPageCtl->setCurrentPage(0);
    m_categoryViewPageCtl->setVisible(count >= 5);
    // The dots must not take the taps meant for the tiles under them.
    m_categoryViewPageCtl->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The dots show the page that fills most of the strip, wherever the finger, the wheel or a
    // key leaves it.
    QPointer<PageControl> dots(m_categoryViewPageCtl);
    connect(strip, &ScrollView::contentOffsetChanged, this, [dots](QPoint offset) {
        if (dots)
            dots->setCurrentPage(qRound(double(offset.x()) / Window::kWidth));
    });
    return top + kCategoryHeight;
}

int HomeViewController::setupCakeAndFlowerView(int top) {
    // No shops means no strip and no gap, and the activities start at `top`.
    if (cakeAndFlowerDataArr->isEmpty())
        return top;
    m_flowersAndCakesDisplayCollectionView = new CollectionView(m_mainDisplayView);
    CollectionView* strip = m_flowersAndCakesDisplayCollectionView;
    strip->setObjectName(QStringLiteral("flowersAndCakesDisplayCollectionView"));
    strip->setGeometry(0, top + kTileGap, Window::kWidth, kCakeStripHeight);
    strip->setScrollDirection(CollectionView::ScrollDirection::Horizontal);
    strip->setItemSize(QSize(HomeCakeCollectionCell::kWidth, HomeCakeCollectionCell::kHeight));
    strip->setMinimumLineSpacing(kTileGap);
    strip->setMinimumInteritemSpacing(kTileGap);
    strip->setSectionInset(QMargins(kTileGap, 0, kTileGap, 0));
    strip->setBackgroundColor(hexColor("#eff4f7"));
    strip->registerCell(HomeCakeCollectionCell::kReuseIdentifier, [] { return new HomeCakeCollectionCell; });
    strip->setDataSource(this);
    strip->setDelegate(this);
    strip->reloadData();
    // The strip's bottom includes the gap above it: 4 + 80 pixels.
    return top + kTileGap + kCakeStripHeight;
}

int HomeViewController::setupActivityViews(int top) {
    const int width = Window::kWidth - 8;
    // Each picture is the page width minus 8, one third as tall; a width of 375 gives 367 × 122,
    // and each picture moves the bottom down by 126.
    const int height = width / 3;
    int bottom = top;
    for (int i = 0; i < activityDataArr->size(); ++i) {
        const auto& activity = activityDataArr->at(i);
        auto* picture = new QLabel(m_mainDisplayView);
        picture->setObjectName(QStringLiteral("activity%1").arg(i));
        picture->setGeometry(4, bottom + kTileGap, width, height);
        picture->setScaledContents(true);
        WidgetTag::setTag(picture, kActivityTagBase + i);
        // A null or picture-less activity still takes its slot and tag; its picture is left blank.
        if (activity && !activity->attachmentPath.isEmpty())
            ImageLoader::sharedInstance().setImage(picture, imageUrl(activity->attachmentPath), kPlaceholder);
        bottom += kTileGap + height;
    }
    // Activity taps are checked against this copy, so a null entry is ignored there.
    m_shown.activities = *activityDataArr;
    return bottom;
}

void HomeViewController::setupHotProductListView() {
    CollectionView* grid = m_hotProductListCollectionView;
    grid->setItemSize(QSize(hotCellWidth(), hotCellHeight()));
    grid->setMinimumInteritemSpacing(kTileGap);
    grid->setMinimumLineSpacing(kTileGap);
    // The grid is sized for all its rows and scrolls with the page, so it does not scroll on its
    // own.
    grid->setScrollEnabled(false);
    grid->setBackgroundColor(hexColor("#eff4f7"));
    grid->registerCell(ProductCell::kReuseIdentifier, [] { return new ProductCell; });
    grid->setDelegate(this);
    // The grid lies below the fold of the start's first frame: its cells, each a dozen widgets and
    // a picture, are made once that frame is out, unless the grid is in sight when shown.
    fillInSightOrAfterStartFrame(grid, [this, grid = QPointer<CollectionView>(grid)] {
        if (grid)
            grid->setDataSource(this);
    });
}

void HomeViewController::settleAtTopIfNeverRefreshed() {
    // Until the first refresh the page does not rest pulled down.
    if (!isRefresh && m_scrollView->contentOffset().y() <= 0)
        m_scrollView->setContentOffset(QPoint(0, 0), true);
}

// ---- Collection views

int HomeViewController::numberOfItems(CollectionView& collectionView, int) {
    if (&collectionView == m_hotProductListCollectionView)
        return static_cast<int>(qMin<qsizetype>(hotSaleGoodsDataArr->size(), kShownHotGoods));
    const int shops = static_cast<int>(cakeAndFlowerDataArr->size());
    // One or two shops leave room for the "coming soon" item.
    return shops == 1 || shops == 2 ? shops + 1 : shops;
}

CollectionViewCell* HomeViewController::cellForItem(CollectionView& collectionView,
                                                    const IndexPath& indexPath) {
    if (&collectionView == m_hotProductListCollectionView) {
        auto* cell =
            static_cast<ProductCell*>(collectionView.dequeueReusableCell(ProductCell::kReuseIdentifier));
        // value() returns a null model for a row past the list.
        cell->fillCellWithModel(hotSaleGoodsDataArr->value(indexPath.row));
        cell->indexPath = indexPath;
        cell->delegate = this;
        return cell;
    }
    auto* cell = static_cast<HomeCakeCollectionCell*>(
        collectionView.dequeueReusableCell(HomeCakeCollectionCell::kReuseIdentifier));
    if (indexPath.row < cakeAndFlowerDataArr->size()) {
        const auto& shop = cakeAndFlowerDataArr->at(indexPath.row);
        ImageLoader::sharedInstance().setImage(cell->CakeAndFlowerShopImageView(),
                                               imageUrl(shop ? shop->logoAttachmentPath : QString()),
                                               kPlaceholder);
    } else {
        ImageLoader::sharedInstance().setImage(cell->CakeAndFlowerShopImageView(), QUrl(),
                                               QStringLiteral("home_jingqingqidai"));
    }
    return cell;
}

void HomeViewController::didSelectItem(CollectionView& collectionView, const IndexPath& indexPath) {
    // The hot grid's selections and the extra "coming soon" item open nothing here.
    if (&collectionView != m_flowersAndCakesDisplayCollectionView || indexPath.row < 0 ||
        indexPath.row >= cakeAndFlowerDataArr->size())
        return;
    pushFromTab(new CakeBookViewController(cakeAndFlowerDataArr->at(indexPath.row)));
}

// ---- Taps

void HomeViewController::pageTapped(QWidget* target) {
    QWidget* tagged = taggedAncestor(target, m_scrollView->contentView());
    if (!tagged)
        return;
    const int tag = WidgetTag::tag(tagged);
    // Category tags are resolved by the category strip's own handler; here the notice tag and any
    // tag from kActivityTagBase up are handled.
    if (tag == kNoticeTag)
        noticeDisplay();
    else if (tag >= kActivityTagBase)
        forwardToActivity(tag - kActivityTagBase);
}

void HomeViewController::pushFromTab(ViewController* controller) {
    controller->setHidesBottomBarWhenPushed(true);
    // With no navigation controller the pushed page is deleted so that it is not left without an
    // owner.
    if (NavigationController* navigation = navigationController())
        navigation->pushViewController(controller, true);
    else
        delete controller;
}

void HomeViewController::noticeDisplay() {
    Window* window = Application::sharedApplication().keyWindow();
    if (!window)
        return;
    // The notice is read again when opened, so it shows the stored text even if the bar was built
    // earlier.
    const QString notice =
        UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("selectedCommunityNotice"));
    auto* view = new SMCommunityDescriptionView(window->rect(), notice, window->overlayLayer());
    view->setObjectName(QStringLiteral("communityDescriptionView"));
    view->setDescriptionString(notice);
    view->show();
}

void HomeViewController::bannerTapped(int pageIndex) {
    if (pageIndex < 0 || pageIndex >= m_shown.banners.size())
        return;
    auto* page = new BannerDetailViewController;
    page->setLinkUrl(m_shown.banners.at(pageIndex)->linkUrl);
    pushFromTab(page);
}

void HomeViewController::ForwardToServiceCategory(int index) {
    // Indices are checked against the list the tiles were built from, and null entries are
    // skipped.
    if (index < 0 || index >= m_shown.categories.size() || !m_shown.categories.at(index))
        return;
    const auto& category = m_shown.categories.at(index);
    // A state of "0" means the category only shows the not-open text.
    if (category->state == QLatin1String("0")) {
        VLProgressHUD::showFailureText(kNotOpenText);
        return;
    }
    // The first four tiles open as first-level categories; later ones open at level 2.
    if (index <= 3) {
        openServiceCatalogue(category, 1, QString());
        return;
    }
    QString firstLevelName;
    // The parent is looked for only among the first four tiles. For example, tile 5 whose parentId
    // equals tile 2's categoryId opens under tile 2's name.
    for (int i = 0; i <= 3 && i < m_shown.categories.size(); ++i) {
        const auto& first = m_shown.categories.at(i);
        if (first && first->categoryId == category->parentId) {
            firstLevelName = first->name;
            break;
        }
    }
    openServiceCatalogue(category, 2, firstLevelName);
}

void HomeViewController::openServiceCatalogue(const std::shared_ptr<HomeServiceCategoryModel>& category,
                                              int level, const QString& firstLevelName) {
    // Level 1 opens on `category` as the first-level category; level 2 opens on it as a shortcut
    // under `firstLevelName`, which stays empty when no first-level category of the strip is its
    // parent.
    auto* catalogue = new ServiceCategoryController;
    catalogue->setDataFromCategoryLevel(level);
    if (level == 1) {
        catalogue->setFirstLevelModel(category);
    } else {
        catalogue->setSecondLevelModel(category);
        if (!firstLevelName.isEmpty())
            catalogue->setFirstLevelName(firstLevelName);
    }
    pushFromTab(catalogue);
}

void HomeViewController::forwardToActivity(int index) {
    if (index < 0 || index >= m_shown.activities.size() || !m_shown.activities.at(index))
        return;
    auto* page = new ActivityDisplayViewController;
    page->setUrlString(m_shown.activities.at(index)->linkUrl);
    pushFromTab(page);
}

void HomeViewController::checkMoreProduct() {
    TabBarController* tabs = Global::sharedInstance().rootTabBarController;
    // The root tab controller is preferred; this tab's own controller is the fallback when none is
    // set.
    if (!tabs)
        tabs = tabBarController();
    if (tabs)
        tabs->setSelectedIndex(1);
}

// ---- Navigation bar

void HomeViewController::setupNavigationItem() {
    // The title is hidden until showCommunityName is given the stored name.
    m_communityNameInNav = new CommunityNameShowView(this);
    m_communityNameInNav->hide();
    QPointer<HomeViewController> self(this);
    m_communityNameInNav->setBlcok([self] {
        if (self)
            self->changeCommunity();
    });
    m_communityNameInNav->showCommunityName(
        UserDefaults::standardUserDefaults().stringForKey(kSelectdCommunityName));
    navigationItem()->setTitleView(m_communityNameInNav);
}

void HomeViewController::changeCommunity() {
    // Goods in the cart make the switch ask first; an empty cart switches at once.
    if (!Global::sharedInstance().shoppingCartDataArr->isEmpty()) {
        // Made on the first switch, not with the tab: laying out its text costs the start a font.
        if (!m_alertView) {
            m_alertView = new VLAlertView(QStringLiteral("切换小区会清空当前购物车"), QStringLiteral("取消"),
                                          QStringLiteral("继续"));
            m_alertView->setObjectName(QStringLiteral("communitySwitchAlert"));
            m_alertView->setDeletesOnHide(false);
            QPointer<HomeViewController> self(this);
            m_alertView->setButtonClick([self](int button) {
                // Only the second button, "继续", goes on; any other button leaves the cart as it
                // is.
                if (!self || button != 1)
                    return;
                // The cached hot goods are cleared along with the cart, so no goods from the old
                // community's store are shown from the cache.
                CacheManager::sharedInstance().homeViewHotSaleGoodsData(makeRecordList<PFHotGoodsModel>());
                CartService::emptyForCommunitySwitch();
                self->pushFromTab(new CHooseCityViewController);
            });
        }
        m_alertView->show();
        return;
    }
    CartService::emptyForCommunitySwitch();
    CacheManager::sharedInstance().homeViewHotSaleGoodsData(makeRecordList<PFHotGoodsModel>());
    pushFromTab(new CHooseCityViewController);
}

// ---- Message button

void HomeViewController::messageButtonTapped() {
    VLIMMessageManager& messages = VLIMMessageManager::shareInstance();
    // A client pushed offline by another login reconnects with a new token before the message
    // centre opens.
    if (ChatClient::sharedClient().connectionStatus() == ChatClient::KickedOfflineByOtherClient)
        messages.connectWithNewToken();
    if (Global::isLoggedIn()) {
        openMessageCentre();
        return;
    }
    // A user who is not logged in gets the login screen presented modally instead of the message
    // centre.
    if (TabBarController* tabs = tabBarController())
        tabs->presentViewController(new VLNavigationController(new UserLoginViewController), true);
}

void HomeViewController::openMessageCentre() {
    pushFromTab(new MessageViewController);
}

// ---- Hot goods and the cart

CartService::Change HomeViewController::cellClickedInAddButton(ProductCell* cell, QPushButton*,
                                                               const QString& content) {
    // A cell whose row is no longer in the list changes nothing and returns an empty change.
    if (!cell || cell->indexPath.row < 0 || cell->indexPath.row >= hotSaleGoodsDataArr->size())
        return {};
    // Each tap uses a new CartService for the home screen, with the shared store record as the
    // goods' store.
    return CartService(CartService::Screen::Home)
        .addOne(hotSaleGoodsDataArr->at(cell->indexPath.row), shopModel, content);
}

void HomeViewController::cellClickedInReduceButton(ProductCell* cell, QPushButton*, const QString& content) {
    // The same row check as adding: a row no longer listed is ignored.
    if (!cell || cell->indexPath.row < 0 || cell->indexPath.row >= hotSaleGoodsDataArr->size())
        return;
    CartService(CartService::Screen::Home).reduceOne(hotSaleGoodsDataArr->at(cell->indexPath.row), content);
}
