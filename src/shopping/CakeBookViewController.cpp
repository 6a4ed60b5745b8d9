/*
 * Runs one store's cake or flower page: a two-column goods grid under a store header, with a cart
 * bar at the bottom. Goods come from one request by store id, made on load, by pull-to-refresh and
 * from the retry pane. A successful reply replaces the list, and an empty reply or a failed first
 * load shows a tip or a network pane instead. Grid items report plus and minus taps back here;
 * these change the cart through m_cart and refresh the bar's badge. Tapping the header shows the
 * store notice, and tapping an item opens the goods detail.
 */
#include "shopping/CakeBookViewController.h"

#include "api/NetworkManager.h"
#include "platform/Application.h"
#include "platform/CollectionView.h"
#include "platform/NavigationController.h"
#include "platform/RefreshHeader.h"
#include "platform/Window.h"
#include "shopping/CakeBookCollectionCell.h"
#include "shopping/CakeDetailViewController.h"
#include "shopping/CollectionheadView.h"
#include "shopping/ShopCartBottomBar.h"
#include "shopping/ShoppingCartViewController.h"
#include "ui/EmptyGoodsTipView.h"
#include "ui/LoadingStatusView.h"
#include "ui/PlainLabel.h"
#include "ui/SMCommunityDescriptionView.h"
#include "ui/UIColorHex.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>

namespace {

// The gap around and between items; three gaps across two columns give the 12 subtracted from the
// width below.
constexpr int kCakeGap = 4;
// Below the square picture of an item: its name, price and quantity control.
constexpr int kItemTextHeight = 84;

} // namespace

CakeBookViewController::CakeBookViewController(std::shared_ptr<HomeViewCakeFlowerModel> sendModel,
                                               QWidget* parent)
    : BackViewController(parent), m_sendModel(std::move(sendModel)),
      m_dataSourceArr(makeRecordList<PFHotGoodsModel>()) {
    // A null model becomes an empty one, so every later m_sendModel access has an object to read.
    if (!m_sendModel)
        m_sendModel = std::make_shared<HomeViewCakeFlowerModel>();
}

CakeBookViewController::~CakeBookViewController() {
    // Detaches the grid from this controller before the members go, so it cannot call back into a
    // page being destroyed.
    if (m_cakeListCollectionView) {
        m_cakeListCollectionView->setDataSource(nullptr);
        m_cakeListCollectionView->setDelegate(nullptr);
    }
}

void CakeBookViewController::viewDidLoad() {
    BackViewController::viewDidLoad();
    basicViewSetup();
    setupNavigationItem();
    disPlayDataRequest();
}

void CakeBookViewController::setupNavigationItem() {
    // shopType "2" gets the flower title; any other value, empty included, gets the cake title.
    setTitle(m_sendModel->shopType == QLatin1String("2") ? QStringLiteral("鲜花预订")
                                                         : QStringLiteral("蛋糕预订"));
}

void CakeBookViewController::basicViewSetup() {
    fillBackground(this, colorWithHexString(QStringLiteral("#eff4f7"), 1.0));
    m_cakeListCollectionView = new CollectionView(this);
    m_cakeListCollectionView->setObjectName(QStringLiteral("cakeListCollectionView"));
    m_cakeListCollectionView->setBackgroundColor(colorWithHexString(QStringLiteral("#eff4f7"), 1.0));
    m_cakeListCollectionView->setMinimumInteritemSpacing(kCakeGap);
    m_cakeListCollectionView->setMinimumLineSpacing(kCakeGap);
    m_cakeListCollectionView->setSectionInset(QMargins(kCakeGap, kCakeGap, kCakeGap, 0));
    m_cakeListCollectionView->registerCell(CakeBookCollectionCell::kReuseIdentifier,
                                           [] { return new CakeBookCollectionCell; });
    m_cakeListCollectionView->registerHeader(CollectionheadView::kReuseIdentifier,
                                             [] { return new CollectionheadView; });
    m_cakeListCollectionView->setDataSource(this);
    m_cakeListCollectionView->setDelegate(this);
    QPointer<CakeBookViewController> self(this);
    // The refresh sends the same request again; the pointer guard drops it if the page has gone.
    m_cakeListCollectionView->setRefreshHeader(new RefreshHeader([self] {
        if (self)
            self->disPlayDataRequest();
    }));

    m_bottom = new ShopCartBottomBar(false, this);
    connect(m_bottom->cartButton(), &QPushButton::clicked, this, [self] {
        if (self)
            self->intoShoppintCart();
    });
    setCartBageWithCount();
    // Called with null to lay out once before the first real resize; resizeEvent then skips the
    // base handler.
    resizeEvent(nullptr);
    // Stacks the bar above the grid.
    m_bottom->raise();
}

void CakeBookViewController::resizeEvent(QResizeEvent* event) {
    if (event)
        BackViewController::resizeEvent(event);
    if (!m_cakeListCollectionView)
        return;
    const int w = width();
    // The grid takes all the height above the bar.
    const int gridHeight = qMax(0, height() - ShopCartBottomBar::kHeight);
    m_cakeListCollectionView->setGeometry(0, 0, w, gridHeight);
    // Example: width 375 gives items 181 wide and 265 tall.
    const int side = (w - 12) / 2;
    m_cakeListCollectionView->setItemSize(QSize(side, side + kItemTextHeight));
    m_cakeListCollectionView->setHeaderReferenceSize(QSize(w, CollectionheadView::kHeight));
    m_bottom->setGeometry(0, gridHeight, w, ShopCartBottomBar::kHeight);
    // The empty tip covers only the grid below the header, so the header stays visible.
    if (m_emptyTip)
        m_emptyTip->setGeometry(0, CollectionheadView::kHeight, w,
                                qMax(0, gridHeight - CollectionheadView::kHeight));
}

void CakeBookViewController::viewWillAppear(bool animated) {
    BackViewController::viewWillAppear(animated);
    // Reloading on each appearance makes every item sync its count from the cart again.
    m_cakeListCollectionView->reloadData();
    setCartBageWithCount();
}

void CakeBookViewController::setCartBageWithCount() {
    m_bottom->setCartBageWithCount(m_sendModel->storeId);
}

void CakeBookViewController::disPlayDataRequest() {
    QPointer<CakeBookViewController> self(this);
    NetworkManager::sharedInstance().networkerQueryFlowerAndCakeDataByShopId(
        m_sendModel->storeId.toLongLong(),
        [self](const QJsonObject& reply, const RecordList<PFHotGoodsModel>& goods) {
            if (self)
                self->goodsArrived(reply, goods);
        },
        [self](const HttpError&) {
            if (self)
                self->goodsFailed();
        });
}

void CakeBookViewController::goodsFailed() {
    m_cakeListCollectionView->refreshHeader()->endRefreshing();
    // Goods already shown stay; a page that has none says why and offers to ask again, rather than
    // staying blank.
    if (!m_dataSourceArr->isEmpty() || m_emptyTip)
        return;
    // The pane is created once and reused by later failures; its retry sends the same request.
    if (!m_networkPane) {
        m_networkPane = new LoadingStatusView(this);
        m_networkPane->setObjectName(QStringLiteral("loadingStatusView"));
        QPointer<CakeBookViewController> self(this);
        m_networkPane->setTryAgainClick([self] {
            if (self)
                self->disPlayDataRequest();
        });
        m_networkPane->showLoadingToView(this);
    }
    m_networkPane->showNetworkError();
}

void CakeBookViewController::goodsArrived(const QJsonObject& reply,
                                          const RecordList<PFHotGoodsModel>& goods) {
    m_cakeListCollectionView->refreshHeader()->endRefreshing();
    // Any code other than "000000" counts as a failed reply, and the list and the empty tip are
    // left as they were.
    if (reply.value(QStringLiteral("code")).toString() != QLatin1String("000000")) {
        // A retry from the no-network pane must not leave it loading.
        if (m_networkPane && !m_networkPane->isHidden())
            m_networkPane->showNetworkError();
        return;
    }
    // A pane left by an earlier failure is told that loading succeeded.
    if (m_networkPane)
        m_networkPane->showSuccess();
    // The reply replaces the whole list; a refresh never appends.
    m_dataSourceArr = goods;
    m_cakeListCollectionView->reloadData();
    // An earlier empty reply's tip goes once goods have come.
    if (m_emptyTip) {
        m_emptyTip->hide();
        m_emptyTip->deleteLater();
        m_emptyTip = nullptr;
    }
    // An empty reply shows the tip, placed by resizeEvent, with the bar raised above it.
    if (m_dataSourceArr->isEmpty()) {
        auto* tip = new EmptyGoodsTipView(QRect(), this);
        tip->setObjectName(QStringLiteral("emptyGoodsTipView"));
        tip->messageTipViewLabel()->setText(QStringLiteral("暂无商品"));
        m_emptyTip = tip;
        resizeEvent(nullptr);
        tip->show();
        m_bottom->raise();
    }
}

void CakeBookViewController::showNotice() {
    Window* window = Application::sharedApplication().window();
    if (!window)
        return;
    // The notice goes on the window's overlay layer and covers the whole window rather than this
    // page.
    auto* page = new SMCommunityDescriptionView(window->rect(), m_sendModel->notice, window->overlayLayer());
    page->setObjectName(QStringLiteral("noticePage"));
    page->setDescriptionString(m_sendModel->notice);
    page->show();
}

void CakeBookViewController::intoShoppintCart() {
    auto* cart = new ShoppingCartViewController;
    cart->setHidesBottomBarWhenPushed(true);
    if (NavigationController* navigation = navigationController())
        navigation->pushViewController(cart, true);
    else
        delete cart;
}

int CakeBookViewController::numberOfItems(CollectionView&, int) {
    return int(m_dataSourceArr->size());
}

CollectionViewCell* CakeBookViewController::cellForItem(CollectionView& collectionView,
                                                        const IndexPath& indexPath) {
    auto* cell = static_cast<CakeBookCollectionCell*>(
        collectionView.dequeueReusableCell(CakeBookCollectionCell::kReuseIdentifier));
    cell->setPath(indexPath);
    // goodsAt gives null for an index outside the list, and the cell is then not refilled.
    if (const CartService::Goods goods = goodsAt(indexPath.item()))
        cell->fillCellWithModel(*goods);
    // The path set above is how the tap handlers find the goods; the delegate is set again on
    // every dequeue.
    cell->setDelegate(this);
    return cell;
}

ReusableView* CakeBookViewController::viewForHeader(CollectionView& collectionView, int) {
    auto* head = static_cast<CollectionheadView*>(
        collectionView.dequeueReusableHeader(CollectionheadView::kReuseIdentifier));
    QPointer<CakeBookViewController> self(this);
    // The block is set again on every dequeue, so a reused header always calls back to this page.
    head->block = [self] {
        if (self)
            self->showNotice();
    };
    head->fillCellWithModel(*m_sendModel);
    return head;
}

void CakeBookViewController::didSelectItem(CollectionView&, const IndexPath& indexPath) {
    const CartService::Goods goods = goodsAt(indexPath.item());
    NavigationController* navigation = navigationController();
    if (!goods || !navigation)
        return;
    auto* detail = new CakeDetailViewController(goods, m_sendModel);
    detail->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(detail, true);
}

CartService::Goods CakeBookViewController::goodsAt(int item) const {
    // Gives null for any index outside the current list, so a handler given a stale path does
    // nothing.
    if (item < 0 || item >= m_dataSourceArr->size())
        return nullptr;
    return m_dataSourceArr->at(item);
}

CartService::Change CakeBookViewController::cellClickedInAddButton(CakeBookCollectionCell& cell, QPushButton*,
                                                                   const QString& content) {
    const CartService::Goods goods = goodsAt(cell.path().item());
    if (!goods)
        return {};
    // The store model goes along with the goods; content is the count the item showed before the
    // tap.
    const CartService::Change change = m_cart.addOne(goods, m_sendModel, content);
    // The badge is refreshed after each add, from the cart's count for this store's id.
    setCartBageWithCount();
    return change;
}

void CakeBookViewController::cellClickedInReduceButton(CakeBookCollectionCell& cell, QPushButton*,
                                                       const QString& content) {
    if (const CartService::Goods goods = goodsAt(cell.path().item())) {
        // A reduce returns nothing; the item updates its own count.
        m_cart.reduceOne(goods, content);
        setCartBageWithCount();
    }
}
