/*
 * Runs the store tab's goods page: a notice strip on top, a left column of first-level categories,
 * an optional bar of second-level filter buttons and a right list of goods rows. viewDidLoad
 * builds the tables and asks for the categories. Their reply asks for the special offers, whose
 * reply makes one empty name list and one empty goods list per category and loads the selected
 * category. Each category's goods are fetched at most once at a time and kept for later visits;
 * the filter buttons only narrow m_detailListDataArr, which the goods table reads. Quantity taps
 * on rows go to the cart service, and a community switch empties the cart before opening the city
 * chooser.
 */
#include "shopping/FlashPurchaseViewController.h"

#include "api/NetworkManager.h"
#include "app/VLNavigationController.h"
#include "chat/VLIMMessageManager.h"
#include "core/CacheManager.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "core/UserLoginViewController.h"
#include "messages/MessageViewController.h"
#include "platform/Application.h"
#include "platform/NavigationController.h"
#include "platform/TabBarController.h"
#include "platform/TableView.h"
#include "platform/UserDefaults.h"
#include "platform/WidgetTag.h"
#include "platform/Window.h"
#include "platform/chat/ChatClient.h"
#include "shopping/CHooseCityViewController.h"
#include "shopping/CommunityNameShowView.h"
#include "shopping/FPFirstListCell.h"
#include "shopping/FPProductDetailCell.h"
#include "ui/EmptyGoodsTipView.h"
#include "ui/LoadingStatusView.h"
#include "ui/PlainLabel.h"
#include "ui/SMCommunityDescriptionView.h"
#include "ui/UIColorHex.h"
#include "ui/VLAlertView.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>

namespace {

// The shop id is kept in user defaults as text under this key; without the key no category or
// goods request is sent at all.
const QString kStoreShopIdKey = QStringLiteral("FPShopId");
// Filter button i gets the tag kAllTag + i, with i 0 being "全部", so a tap recovers the index by
// subtracting kAllTag.
constexpr int kAllTag = 666;
// The chat kit's status for an account that signed in on another device.
constexpr int kSignedInElsewhere = 6;

// Checks only that the key exists, not that its text is a usable id.
bool hasShopId() {
    return UserDefaults::standardUserDefaults().hasKey(kStoreShopIdKey);
}

// Text that is not a number gives 0 from toLongLong.
qint64 shopId() {
    return UserDefaults::standardUserDefaults().stringForKey(kStoreShopIdKey).toLongLong();
}

// A filter button's width: 70, or 14 points a character and 14 more for a name of more than three.
int filterButtonWidth(const QString& title) {
    // For example "全部" has 2 characters and gets 70; a five-character name gets 5 * 14 + 14 = 84.
    return title.size() > 3 ? int(title.size()) * 14 + 14 : 70;
}

// The border is one device pixel wide: at a scale of 2 it is 0.5 logical pixels. The checked state
// is what turns the text blue through the :checked rule, so the style sheet and setChecked must
// agree.
void setFilterButtonLook(QPushButton* button, bool selected, const char* borderColor) {
    const double scale = button->devicePixelRatioF() > 0 ? button->devicePixelRatioF() : 1.0;
    button->setChecked(selected);
    button->setStyleSheet(QStringLiteral("QPushButton { border: %1px solid %2; border-radius: 4px; "
                                         "background: transparent; color: #333333; font-size: 14px; }"
                                         "QPushButton:checked { color: #1a9ef2; }")
                              .arg(1.0 / scale)
                              .arg(QString::fromLatin1(borderColor)));
}

} // namespace

// The three record lists start empty rather than null, because numberOfRows and cellForRow call
// size() on them before any reply has come.
FlashPurchaseViewController::FlashPurchaseViewController(QWidget* parent)
    : ViewController(parent), m_firstListDataArr(makeRecordList<FlashPurchaseFirstModel>()),
      m_specialListDataArr(makeRecordList<PFHotGoodsModel>()),
      m_detailListDataArr(makeRecordList<PFHotGoodsModel>()) {}

// The tables are children and are deleted after this body runs, so their data source and delegate
// are cleared first to keep them from calling into a page being torn down.
FlashPurchaseViewController::~FlashPurchaseViewController() {
    for (TableView* table : {m_productFirstNameList, m_productDetailList}) {
        if (table) {
            table->setDataSource(nullptr);
            table->setDelegate(nullptr);
        }
    }
}

// The tables must exist before the category request, because its replies reload them.
void FlashPurchaseViewController::viewDidLoad() {
    basicSetup();
    setupNavigationItem();
    FPFirstLevelDataRequest();
}

// Selection starts at the first category and the "全部" filter; normalGoodsListData later reads
// m_firstSelected as the category to load.
void FlashPurchaseViewController::basicSetup() {
    fillBackground(this, Qt::white);
    m_detailListDataArr = makeRecordList<PFHotGoodsModel>();
    m_firstSelected = 0;
    m_secondSelcted = 0;

    m_productFirstNameList = new TableView(this);
    m_productFirstNameList->setObjectName(QStringLiteral("productFirstNameList"));
    m_productFirstNameList->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_productFirstNameList->setBackgroundColor(hexColor("#eff4f7"));
    m_productFirstNameList->registerCell(FPFirstListCell::kReuseIdentifier,
                                         [] { return new FPFirstListCell; });
    m_productFirstNameList->setDataSource(this);
    m_productFirstNameList->setDelegate(this);

    m_productDetailList = new TableView(this);
    m_productDetailList->setObjectName(QStringLiteral("productDetailList"));
    m_productDetailList->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_productDetailList->registerCell(FPProductDetailCell::kReuseIdentifier,
                                      [] { return new FPProductDetailCell; });
    m_productDetailList->setDataSource(this);
    m_productDetailList->setDelegate(this);

    // The cached shop may be null; the notice strip then stays empty and the cart gets a null
    // shop.
    m_shopModel = CacheManager::sharedInstance().getPFShopInformation();

    m_noticeContentLabel = plainLabel(QStringLiteral("noticeContentLabel"), this, QRect(), 12);
    setLabelTextColor(m_noticeContentLabel, hexColor("#747474"));
    fillBackground(m_noticeContentLabel, hexColor("#fff9e6"));
    m_noticeContentLabel->installEventFilter(this);
    m_noticeContentLabel->setCursor(Qt::PointingHandCursor);
    if (m_shopModel) {
        // The hours read "start-end"; the notice part is added only when the shop has one.
        const QString hours = QStringLiteral("%1-%2").arg(m_shopModel->startTime, m_shopModel->endTime);
        if (m_shopModel->notice.isEmpty())
            m_noticeContentLabel->setText(QStringLiteral("   本小区营业时间为:%1").arg(hours));
        else
            m_noticeContentLabel->setText(
                QStringLiteral("   本小区营业时间为:%1   店铺公告:%2").arg(hours, m_shopModel->notice));
    }
    // Needed here because a resize before this point returned early from layOutTables.
    layOutTables();
}

// The title view holds only a guarded pointer, so a tap after the page is gone does nothing.
void FlashPurchaseViewController::setupNavigationItem() {
    auto* title = new CommunityNameShowView;
    QPointer<FlashPurchaseViewController> self(this);
    title->setBlcok([self] {
        if (self)
            self->changeCommunity();
    });
    const QString name = UserDefaults::standardUserDefaults().stringForKey(kSelectdCommunityName);
    title->showCommunityName(name);
    // The store tab gives a name 60 points of margin.
    if (!name.isEmpty())
        title->resize(int(name.size()) * 14 + 60, CommunityNameShowView::kHeight);
    m_communityNameInNav = title;
    navigationItem()->setTitleView(title);
}

// Runs on every appearance and again from categoryArrived, each time replacing the chat manager's
// block and the right bar button.
void FlashPurchaseViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    VLIMMessageManager& chat = VLIMMessageManager::shareInstance();
    // An account signed in on another device reconnects with a new token before the chat button is
    // shown.
    if (ChatClient::sharedClient().connectionStatus() == kSignedInElsewhere)
        chat.connectWithNewToken();

    QPointer<FlashPurchaseViewController> self(this);
    chat.setBlock([self](VLIMMessageManager&) {
        if (!self)
            return;
        // A signed-in customer gets the message centre pushed; anyone else gets the login page
        // presented modally from the tab bar.
        if (Global::isLoggedIn()) {
            auto* centre = new MessageViewController;
            centre->setHidesBottomBarWhenPushed(true);
            if (NavigationController* navigation = self->navigationController())
                navigation->pushViewController(centre, true);
            else
                delete centre;
            return;
        }
        if (TabBarController* tabs = self->tabBarController())
            tabs->presentViewController(new VLNavigationController(new UserLoginViewController), true);
    });
    navigationItem()->setRightBarButtonItem(BarButtonItem::withCustomView(chat.messageButton()));

    // The goods lists exist only after the special-offer reply; reloading then redraws rows, whose
    // fill reads each record's count from the cart again.
    if (!m_secondGoodsDataArr.isEmpty())
        m_productDetailList->reloadData();
}

void FlashPurchaseViewController::resizeEvent(QResizeEvent* event) {
    ViewController::resizeEvent(event);
    layOutTables();
}

// Returns early until basicSetup has made the tables, since a resize can arrive before
// viewDidLoad.
void FlashPurchaseViewController::layOutTables() {
    if (!m_productDetailList)
        return;
    const int w = width();
    const int h = height();
    m_noticeContentLabel->setGeometry(0, 0, w, kNoticeHeight);
    m_productFirstNameList->setGeometry(0, kNoticeHeight, kFirstColumnWidth, qMax(0, h - kNoticeHeight));
    // The goods list starts below the notice and, when a filter bar is shown, below that bar too;
    // m_scrollViewH is 0 or kSecondBarHeight.
    const int top = kNoticeHeight + m_scrollViewH;
    m_productDetailList->setGeometry(kFirstColumnWidth, top, qMax(0, w - kFirstColumnWidth),
                                     qMax(0, h - top));
    if (m_secondProductNameScrollView)
        m_secondProductNameScrollView->setGeometry(kFirstColumnWidth, kNoticeHeight,
                                                   m_productDetailList->width(), kSecondBarHeight);
    // The empty-goods tip always covers the whole page.
    if (m_emptyTip)
        m_emptyTip->setGeometry(0, 0, w, h);
}

// Only a left-button release on the notice strip opens the notice page, and that event is
// consumed.
bool FlashPurchaseViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_noticeContentLabel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        noticeDisplay();
        return true;
    }
    return ViewController::eventFilter(watched, event);
}

// Does nothing without a window; with no shop the page shows an empty notice.
void FlashPurchaseViewController::noticeDisplay() {
    Window* window = Application::sharedApplication().window();
    if (!window)
        return;
    const QString notice = m_shopModel ? m_shopModel->notice : QString();
    // The page covers the whole window and sits on its overlay layer, above the tab bar and
    // navigation bar.
    auto* page = new SMCommunityDescriptionView(window->rect(), QStringLiteral("   %1").arg(notice),
                                                window->overlayLayer());
    page->setObjectName(QStringLiteral("noticePage"));
    page->show();
}

// --- Loading.

void FlashPurchaseViewController::FPFirstLevelDataRequest() {
    // With no shop id not even a loading cover is shown.
    if (!hasShopId())
        return;
    // A cover from an earlier attempt is replaced, so only one page-wide cover exists.
    if (m_loadingView)
        m_loadingView->deleteLater();
    auto* loading = new LoadingStatusView(this);
    m_loadingView = loading;
    QPointer<FlashPurchaseViewController> self(this);
    loading->setTryAgainClick([self] {
        if (!self)
            return;
        if (self->m_loadingView)
            self->m_loadingView->deleteLater();
        self->FPFirstLevelDataRequest();
    });
    loading->showLoadingToView(this);

    // Both per-category lists are cleared so the special-offer reply can rebuild them, one per
    // category in the new reply.
    m_secondNameListDataArr.clear();
    m_secondGoodsDataArr.clear();
    m_firstListDataArr = makeRecordList<FlashPurchaseFirstModel>();
    // Held as a guarded pointer, since "try again" deletes this cover before a late reply could
    // touch it.
    QPointer<LoadingStatusView> cover(loading);
    NetworkManager::sharedInstance().networkerQueryFlashPurchaseFirstLevelGoodsListWithShopId(
        shopId(),
        [self, cover](const QJsonObject& reply, const RecordList<FlashPurchaseFirstModel>& firsts) {
            if (!self)
                return;
            if (!NetworkManager::succeeded(reply)) {
                if (cover)
                    cover->showNetworkError();
                return;
            }
            self->m_firstListDataArr->append(*firsts);
            if (cover)
                cover->showSuccess();
            // Special offers are asked for only after the categories, because their reply sizes
            // the per-category lists by the category count.
            self->specailProductListData();
            // A shop with no categories gets an empty-goods tip over the page; nothing else is
            // loaded since the later goods lists have nothing to fill.
            if (self->m_firstListDataArr->isEmpty()) {
                auto* tip = new EmptyGoodsTipView(QRect(0, 0, self->width(), self->height()), self);
                tip->setObjectName(QStringLiteral("emptyGoodsTipView"));
                tip->show();
                tip->raise();
                self->m_emptyTip = tip;
            }
        },
        [cover](const HttpError&) {
            if (cover)
                cover->showNetworkError();
        });
}

// Starts from an empty special list so a repeated load never shows offers twice.
void FlashPurchaseViewController::specailProductListData() {
    m_specialListDataArr = makeRecordList<PFHotGoodsModel>();
    if (!hasShopId())
        return;
    QPointer<FlashPurchaseViewController> self(this);
    NetworkManager::sharedInstance().networkerQuerySpecialProductListWithShopId(
        shopId(),
        [self](const QJsonObject& reply, const RecordList<PFHotGoodsModel>& specials) {
            // Only a successful reply goes on; the per-category lists and the goods load wait for
            // it.
            if (!self || !NetworkManager::succeeded(reply))
                return;
            self->m_specialListDataArr->append(*specials);
            // One names list and one goods list per category, at the same index as the category in
            // m_firstListDataArr.
            for (qsizetype i = 0; i < self->m_firstListDataArr->size(); ++i) {
                self->m_secondNameListDataArr.append(makeRecordList<FlashPurchaseFirstModel>());
                self->m_secondGoodsDataArr.append(makeRecordList<PFHotGoodsModel>());
            }
            // Loads the category in m_firstSelected, which is 0 after basicSetup.
            self->normalGoodsListData();
            self->m_productFirstNameList->reloadData();
            if (!self->m_firstListDataArr->isEmpty())
                self->m_productFirstNameList->selectRow({0, 0}, true, TableView::ScrollPosition::Middle);
        },
        {});
}

// Leaves at once when the per-category lists are not yet made or the index is out of range in any
// of the three lists.
void FlashPurchaseViewController::normalGoodsListData() {
    const int f = m_firstSelected;
    if (m_secondGoodsDataArr.isEmpty() || f < 0 || f >= m_secondGoodsDataArr.size() ||
        f >= m_secondNameListDataArr.size() || f >= m_firstListDataArr->size())
        return;
    // A cover left by another category's request would hide this one's goods.
    if (m_goodsLoadingCategory != f)
        removeGoodsLoadingView();

    const RecordList<PFHotGoodsModel> goods = m_secondGoodsDataArr.at(f);
    // Goods already held mean the category was loaded before, so no request is made and the bar
    // and list come from what is held.
    if (!goods->isEmpty()) {
        secondProductNameViewSetup(m_secondNameListDataArr.at(f));
        showAllGoodsOfSelectedCategory();
        return;
    }
    // Category 0 shows the special offers when there are any, without a request; its bar is then
    // built from an empty names list, so no filter bar shows.
    if (!m_specialListDataArr->isEmpty() && f == 0) {
        goods->append(*m_specialListDataArr);
        showAllGoodsOfSelectedCategory();
        secondProductNameViewSetup(m_secondNameListDataArr.at(f));
        return;
    }
    if (!hasShopId())
        return;

    // An existing cover is reused rather than stacked over the goods list.
    if (!m_goodsLoadingView) {
        auto* loading = new LoadingStatusView(this);
        m_goodsLoadingView = loading;
        QPointer<FlashPurchaseViewController> self(this);
        loading->setTryAgainClick([self] {
            if (!self)
                return;
            self->removeGoodsLoadingView();
            self->normalGoodsListData();
        });
        loading->showLoadingToView(m_productDetailList);
    }
    m_goodsLoadingCategory = f;
    // A category already being fetched gets no second request; returning to it before its reply
    // only shows the cover again, which the reply then removes.
    if (m_categoriesInFlight.contains(f))
        return;
    m_categoriesInFlight.insert(f);

    QPointer<FlashPurchaseViewController> self(this);
    NetworkManager::sharedInstance().networkerQuerySecondLevelNamesAndGoodsByShopId(
        shopId(), m_firstListDataArr->at(f)->firstId.toLongLong(),
        [self, f](const QJsonObject& reply, const RecordList<PFHotGoodsModel>& goods,
                  const RecordList<FlashPurchaseFirstModel>& seconds) {
            if (!self)
                return;
            if (NetworkManager::succeeded(reply))
                self->categoryArrived(f, goods, seconds);
            else
                self->categoryFailed(f);
        },
        [self, f](const HttpError&) {
            if (self)
                self->categoryFailed(f);
        });
}

void FlashPurchaseViewController::categoryArrived(int category,
                                                  const RecordList<PFHotGoodsModel>& categoryGoods,
                                                  const RecordList<FlashPurchaseFirstModel>& seconds) {
    // Cleared first so a later visit can ask again whatever this reply holds.
    m_categoriesInFlight.remove(category);
    // The lists may have been rebuilt shorter by a new category load since the request left; such
    // a reply is dropped.
    if (category >= m_secondGoodsDataArr.size() || category >= m_secondNameListDataArr.size())
        return;
    const auto names = m_secondNameListDataArr.at(category);
    const auto goods = m_secondGoodsDataArr.at(category);
    names->append(*seconds);
    goods->append(*categoryGoods);
    // The cover is removed only when it belongs to this category.
    if (m_goodsLoadingCategory == category)
        removeGoodsLoadingView();
    // A reply for a category the customer has left keeps its lists for later and draws nothing.
    if (category != m_firstSelected)
        return;
    secondProductNameViewSetup(names);
    showAllGoodsOfSelectedCategory();
    // Reloads the goods list and sets the chat button up again, the same as an appearance.
    viewWillAppear(false);
}

void FlashPurchaseViewController::categoryFailed(int category) {
    m_categoriesInFlight.remove(category);
    // The error is shown only on this category's own cover while it is still selected; otherwise
    // the failure is silent and the next visit asks again, since the list is still empty and
    // nothing is in flight.
    if (m_goodsLoadingCategory == category && category == m_firstSelected && m_goodsLoadingView)
        m_goodsLoadingView->showNetworkError();
}

// Hidden now because deleteLater waits for the event loop; -1 means no category owns a cover.
void FlashPurchaseViewController::removeGoodsLoadingView() {
    if (m_goodsLoadingView) {
        m_goodsLoadingView->hide();
        m_goodsLoadingView->deleteLater();
    }
    m_goodsLoadingView = nullptr;
    m_goodsLoadingCategory = -1;
}

// Goes back to the "全部" filter and copies the selected category's goods into the shown list.
void FlashPurchaseViewController::showAllGoodsOfSelectedCategory() {
    m_secondSelcted = 0;
    m_detailListDataArr->clear();
    if (m_firstSelected >= 0 && m_firstSelected < m_secondGoodsDataArr.size())
        m_detailListDataArr->append(*m_secondGoodsDataArr.at(m_firstSelected));
    m_productDetailList->reloadData();
}

// --- The second-level bar.

void FlashPurchaseViewController::secondProductNameViewSetup(
    const RecordList<FlashPurchaseFirstModel>& names) {
    if (m_secondProductNameScrollView) {
        m_secondProductNameScrollView->hide();
        m_secondProductNameScrollView->deleteLater();
    }
    m_secondProductNameScrollView = nullptr;
    m_secondButtons.clear();
    // With no names the bar's height becomes 0, so the goods list moves up under the notice.
    if (!names || names->isEmpty()) {
        m_scrollViewH = 0;
        layOutTables();
        return;
    }
    m_scrollViewH = kSecondBarHeight;

    auto* bar = new QScrollArea(this);
    bar->setObjectName(QStringLiteral("secondProductNameScrollView"));
    bar->setFrameShape(QFrame::NoFrame);
    bar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bar->setWidgetResizable(false);
    auto* content = new QWidget;
    fillBackground(content, Qt::white);

    // "全部" always comes first, followed by one title per name; a null name record gives an empty
    // title, which is 70 wide.
    QStringList titles{QStringLiteral("全部")};
    for (const auto& name : *names)
        titles << (name ? name->secondName : QString());
    // Buttons start 6 in and are 6 apart: "全部" and a two-character name sit at 6 and 82, each 70
    // wide, leaving x at 158.
    int x = 6;
    for (int i = 0; i < titles.size(); ++i) {
        auto* button = new QPushButton(titles.at(i), content);
        button->setObjectName(QStringLiteral("secondNameButton%1").arg(i));
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        WidgetTag::setTag(button, kAllTag + i);
        const int w = filterButtonWidth(titles.at(i));
        button->setGeometry(x, 5, w, 35);
        x += w + 6;
        // The first button starts selected with a blue border, the others grey.
        setFilterButtonLook(button, i == 0, i == 0 ? "#1a9ef2" : "#aaaaaa");
        QPointer<FlashPurchaseViewController> self(this);
        connect(button, &QPushButton::clicked, this, [self, button] {
            if (self)
                self->clickedSecondProductNameButton(button);
        });
        m_secondButtons << button;
    }
    // The content is at least as wide as the bar so the hairline reaches its right edge; wider
    // content runs past it.
    const int barWidth = qMax(0, width() - kFirstColumnWidth);
    const double scale = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    // int(1.0 / scale) is 0 at a scale of 2, so the line is at least one logical pixel high.
    const int pixel = qMax(1, int(1.0 / scale));
    content->resize(qMax(x, barWidth), kSecondBarHeight);
    auto* line = new QWidget(content);
    line->setObjectName(QStringLiteral("secondBarLine"));
    line->setGeometry(0, kSecondBarHeight - pixel, qMax(x, barWidth), pixel);
    fillBackground(line, hexColor("#dddddd"));
    bar->setWidget(content);
    m_secondProductNameScrollView = bar;
    layOutTables();
    bar->show();
}

// Every button is unchecked before the tapped one is checked, so exactly one filter shows as
// selected.
void FlashPurchaseViewController::clickedSecondProductNameButton(QPushButton* button) {
    m_detailListDataArr->clear();
    for (const QPointer<QPushButton>& each : m_secondButtons) {
        if (each)
            setFilterButtonLook(each, false, "#333333");
    }
    setFilterButtonLook(button, true, "#1a9ef2");
    m_secondSelcted = WidgetTag::tag(button) - kAllTag;

    const int f = m_firstSelected;
    if (f >= 0 && f < m_secondGoodsDataArr.size() && f < m_secondNameListDataArr.size()) {
        const auto goods = m_secondGoodsDataArr.at(f);
        const auto names = m_secondNameListDataArr.at(f);
        // Filter index 0 is "全部"; index n shows the goods whose secondId matches name n - 1.
        const int nameIndex = m_secondSelcted - 1;
        // A category without second-level names always shows all its goods; an out-of-range or
        // null name shows none.
        if (m_secondSelcted == 0 || names->isEmpty()) {
            m_detailListDataArr->append(*goods);
        } else if (nameIndex >= 0 && nameIndex < names->size() && names->at(nameIndex)) {
            const QString secondId = names->at(nameIndex)->secondId;
            for (const auto& g : *goods) {
                if (g && g->secondId == secondId)
                    m_detailListDataArr->append(g);
            }
        }
    }
    m_productDetailList->reloadData();
}

// --- Tables.

int FlashPurchaseViewController::numberOfRows(TableView& tableView, int) {
    // The category column counts categories; the goods table counts the shown, possibly filtered,
    // goods.
    if (&tableView == m_productFirstNameList)
        return int(m_firstListDataArr->size());
    return int(m_detailListDataArr->size());
}

int FlashPurchaseViewController::heightForRow(TableView& tableView, const IndexPath&) {
    return &tableView == m_productFirstNameList ? FPFirstListCell::kHeight : FPProductDetailCell::kHeight;
}

TableViewCell* FlashPurchaseViewController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    if (&tableView == m_productFirstNameList) {
        // The category row's special tag shows only on row 0 and only when special offers exist,
        // matching category 0 showing them.
        auto* cell =
            static_cast<FPFirstListCell*>(tableView.dequeueReusableCell(FPFirstListCell::kReuseIdentifier));
        const auto& category =
            indexPath.row < m_firstListDataArr->size() ? m_firstListDataArr->at(indexPath.row) : nullptr;
        cell->productFirstNameLabel()->setText(category ? category->firstName : QString());
        cell->specialPriceTipViewHide(!(indexPath.row == 0 && !m_specialListDataArr->isEmpty()));
        return cell;
    }
    auto* cell = static_cast<FPProductDetailCell*>(
        tableView.dequeueReusableCell(FPProductDetailCell::kReuseIdentifier));
    // Set on every fill because rows are reused; goodsOfCell finds the record from this index
    // path.
    cell->setDelegate(this);
    cell->setIndexPath(indexPath);
    // A row past the list or a null record keeps whatever the reused row showed before.
    if (indexPath.row < m_detailListDataArr->size() && m_detailListDataArr->at(indexPath.row))
        cell->fillCellWithModel(*m_detailListDataArr->at(indexPath.row));
    return cell;
}

// Only the category column reacts to taps.
void FlashPurchaseViewController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    if (&tableView != m_productFirstNameList)
        return;
    if (indexPath.row < 0 || indexPath.row >= m_firstListDataArr->size())
        return;
    // The old filter bar goes before the new category loads, so its buttons never filter another
    // category's goods.
    secondProductNameViewSetup(nullptr);
    m_firstSelected = indexPath.row;
    normalGoodsListData();
}

// --- The cart.

CartService::Goods FlashPurchaseViewController::goodsOfCell(const FPProductDetailCell& cell) const {
    // The row indexes the shown list, which may be filtered, so the record is the one the row
    // displays; a stale row gives null.
    const int row = cell.indexPath().row;
    if (row < 0 || row >= m_detailListDataArr->size())
        return nullptr;
    return m_detailListDataArr->at(row);
}

// The cart's answer goes back to the row, which shows a held-back count or refusal text; a row
// without a record gets an empty change.
CartService::Change FlashPurchaseViewController::cellClickedCountAddButton(FPProductDetailCell& cell,
                                                                           QPushButton*,
                                                                           const QString& content) {
    const CartService::Goods goods = goodsOfCell(cell);
    return goods ? m_cart.addOne(goods, m_shopModel, content) : CartService::Change();
}

void FlashPurchaseViewController::cellClickedCountReduceButton(FPProductDetailCell& cell, QPushButton*,
                                                               const QString& content) {
    if (const CartService::Goods goods = goodsOfCell(cell))
        m_cart.reduceOne(goods, content);
}

// --- The community switch.

void FlashPurchaseViewController::changeCommunity() {
    // An empty cart switches at once; otherwise the customer must confirm, since switching empties
    // the cart.
    if (Global::sharedInstance().shoppingCartDataArr->isEmpty()) {
        switchCommunity();
        return;
    }
    auto* alert = new VLAlertView(QStringLiteral("切换小区会清空当前购物车"), QStringLiteral("取消"),
                                  QStringLiteral("继续"));
    QPointer<FlashPurchaseViewController> self(this);
    // Index 1 is "继续"; "取消" leaves everything as it was.
    alert->setButtonClick([self](int index) {
        if (self && index == 1)
            self->switchCommunity();
    });
    m_alertView = alert;
    alert->show();
}

void FlashPurchaseViewController::switchCommunity() {
    // The cart and the cached hot-sale goods are emptied before the chooser opens, even when it
    // cannot be pushed.
    CartService::emptyForCommunitySwitch();
    CacheManager::sharedInstance().homeViewHotSaleGoodsData(makeRecordList<PFHotGoodsModel>());
    auto* chooser = new CHooseCityViewController;
    chooser->setHidesBottomBarWhenPushed(true);
    if (NavigationController* navigation = navigationController())
        navigation->pushViewController(chooser, true);
    else
        delete chooser;
}
