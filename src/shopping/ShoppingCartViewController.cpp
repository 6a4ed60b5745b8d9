/*
 * Shows the cart as a table with one section per shop, reading sections, rows, header names and
 * footer totals from the shared Global cart each time the table asks, so the table must be
 * reloaded whenever the goods change. Cell buttons, swipe deletes and the clear button change the
 * goods through m_cart, then reload one section or, once a shop's last row goes, the whole table
 * through cartShrank, which also brings up the empty view when nothing is left. Footer taps go to
 * addMore, which leads back to the shop, or to payForBill, which asks for a login first and then
 * pushes an order confirmation page.
 */
#include "shopping/ShoppingCartViewController.h"

#include "app/VLNavigationController.h"
#include "core/Global.h"
#include "core/UserLoginViewController.h"
#include "platform/NavigationController.h"
#include "platform/TabBarController.h"
#include "platform/TableView.h"
#include "shopping/CakeBookViewController.h"
#include "shopping/FPOrderComfirmViewController.h"
#include "shopping/ShoppingCartHeaderView.h"
#include "shopping/ShoppingCartProductCell.h"
#include "shopping/ShoppingCartSMFooterView.h"
#include "ui/ServiceEmptyTipView.h"
#include "ui/UIColorHex.h"
#include "ui/VLAlertView.h"
#include "ui/VLProgressHUD.h"

#include <QVBoxLayout>

namespace {

constexpr int kStoreTabIndex = 1;

} // namespace

ShoppingCartViewController::ShoppingCartViewController(QWidget* parent) : ViewController(parent) {}

// The table is a child widget and is destroyed after this body runs; clearing its data source and
// delegate keeps it from calling back into a controller that is already half torn down.
ShoppingCartViewController::~ShoppingCartViewController() {
    if (m_productList) {
        m_productList->setDataSource(nullptr);
        m_productList->setDelegate(nullptr);
    }
}

void ShoppingCartViewController::viewDidLoad() {
    setTitle(QStringLiteral("购物车"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, colorWithHexString(QStringLiteral("#eff4f7"), 1.0));
    setPalette(background);

    m_productList = new TableView(this);
    m_productList->setObjectName(QStringLiteral("productList"));
    // These fixed heights match the ones heightForRow, heightForHeader and heightForFooter return.
    m_productList->setRowHeight(ShoppingCartProductCell::kHeight);
    m_productList->setSectionHeaderHeight(ShoppingCartHeaderView::kHeight);
    m_productList->setSectionFooterHeight(ShoppingCartSMFooterView::kHeight);
    m_productList->setAllowsSelection(false);
    m_productList->registerCell(QString::fromLatin1(ShoppingCartProductCell::kReuseIdentifier),
                                [] { return new ShoppingCartProductCell; });
    m_productList->setDataSource(this);
    m_productList->setDelegate(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_productList);
}

void ShoppingCartViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // The cart may have changed while another page was on top, so the table is read again before
    // the clear button and the empty view are chosen.
    m_productList->reloadData();
    const bool hasGoods = !Global::sharedInstance().shoppingCartDataArr->isEmpty();
    showRightItem(hasGoods);
    if (!hasGoods)
        showEmptyView();
}

void ShoppingCartViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    removeEmptyView();
}

void ShoppingCartViewController::showRightItem(bool hasGoods) {
    if (!hasGoods) {
        // With no goods there is nothing to clear, so the bar button is taken away.
        navigationItem()->setRightBarButtonItem(std::nullopt);
        return;
    }
    // The button's action may outlive the controller; the guarded pointer turns a late tap into
    // nothing.
    QPointer<ShoppingCartViewController> self(this);
    navigationItem()->setRightBarButtonItem(BarButtonItem::withTitle(QStringLiteral("清空"), [self] {
        if (self)
            self->clearShoppingCart();
    }));
}

void ShoppingCartViewController::showEmptyView() {
    // Removing first keeps at most one empty view at a time, for example when cartShrank and
    // viewWillAppear both ask for it.
    removeEmptyView();
    // The view covers the controller's current rect, and its action switches to tab kStoreTabIndex
    // when there is a tab bar.
    m_tip = new ServiceEmptyTipView(QRect(0, 0, width(), height()), this);
    m_tip->setObjectName(QStringLiteral("tip"));
    QPointer<ShoppingCartViewController> self(this);
    m_tip->setBlock([self] {
        if (self && self->tabBarController())
            self->tabBarController()->setSelectedIndex(kStoreTabIndex);
    });
    m_tip->show();
    m_tip->raise();
}

void ShoppingCartViewController::removeEmptyView() {
    if (m_tip) {
        // Hiding takes it off screen at once, while deleteLater waits for the event loop, since
        // its own tap can lead here through the tab switch and viewWillDisappear.
        m_tip->hide();
        m_tip->deleteLater();
        m_tip = nullptr;
    }
}

int ShoppingCartViewController::numberOfSections(TableView&) {
    // One section per entry of the shared cart list; an empty list gives no sections.
    return int(Global::sharedInstance().shoppingCartDataArr->size());
}

int ShoppingCartViewController::numberOfRows(TableView&, int section) {
    const Global::ShopGoodsList goods = CartService::shopGoodsAt(section);
    // A section index with no shop list yields zero rows.
    return goods ? int(goods->size()) : 0;
}

TableViewCell* ShoppingCartViewController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    auto* cell = static_cast<ShoppingCartProductCell*>(
        tableView.dequeueReusableCell(QString::fromLatin1(ShoppingCartProductCell::kReuseIdentifier)));
    // The cell keeps its path so its button callbacks can find the record again; a reused cell is
    // given the current path each time.
    cell->path = indexPath;
    cell->delegate = this;
    if (const CartService::Goods record = CartService::recordAt(indexPath.section, indexPath.row))
        cell->fillCellWithPFModel(*record);
    return cell;
}

int ShoppingCartViewController::heightForRow(TableView&, const IndexPath&) {
    return ShoppingCartProductCell::kHeight;
}

int ShoppingCartViewController::heightForHeader(TableView&, int) {
    return ShoppingCartHeaderView::kHeight;
}

int ShoppingCartViewController::heightForFooter(TableView&, int) {
    return ShoppingCartSMFooterView::kHeight;
}

QWidget* ShoppingCartViewController::viewForHeader(TableView&, int section) {
    auto* header = new ShoppingCartHeaderView;
    // The shop name comes from the section's first goods record; with no record or no shop the
    // header keeps its default text.
    const CartService::Goods first = CartService::recordAt(section, 0);
    if (const CartService::Shop shop = first ? CartService::shopRecord(first->shopId) : nullptr)
        header->productCategoryNameLabel()->setText(shop->name);
    return header;
}

QWidget* ShoppingCartViewController::viewForFooter(TableView&, int section) {
    auto* footer = new ShoppingCartSMFooterView;
    footer->section = section;
    QPointer<ShoppingCartViewController> self(this);
    // Both taps pass back the section this footer was given.
    footer->aBlock = [self](int tapped) {
        if (self)
            self->addMore(tapped);
    };
    footer->pBlock = [self](int tapped) {
        if (self)
            self->payForBill(tapped);
    };
    const Global::ShopGoodsList goods = CartService::shopGoodsAt(section);
    const CartService::Goods first = CartService::recordAt(section, 0);
    const CartService::Shop shop = first ? CartService::shopRecord(first->shopId) : nullptr;
    // The footer shows the shop's goods total in cents against its sendPrice turned into cents;
    // without goods or a shop it is left unfilled.
    if (goods && shop)
        footer->fillFootView(CartService::shopTotalCents(goods), CartService::centsFromText(shop->sendPrice));
    return footer;
}

bool ShoppingCartViewController::canEditRow(TableView&, const IndexPath&) {
    return true;
}

void ShoppingCartViewController::commitDelete(TableView& tableView, const IndexPath& indexPath) {
    const CartService::Goods record = CartService::recordAt(indexPath.section, indexPath.row);
    if (!record)
        return;
    // Counted before removeGoods: a shop whose only row this is (size 1) loses its section, so the
    // whole table is reloaded through cartShrank; otherwise reloading this section is enough.
    const bool lastOfShop = CartService::shopGoodsAt(indexPath.section)->size() == 1;
    m_cart.removeGoods(record);
    if (lastOfShop)
        cartShrank();
    else
        tableView.reloadSection(indexPath.section);
}

void ShoppingCartViewController::clickedInAddButton(ShoppingCartProductCell* cell, QAbstractButton*,
                                                    const QString& content) {
    const IndexPath path = cell->path;
    const CartService::Goods record = CartService::recordAt(path.section, path.row);
    if (!record)
        return;
    // addOne reports a problem as text; the section is reloaded either way so the row shows the
    // current count, and any text appears as a failure notice.
    const CartService::Change change = m_cart.addOne(record, nullptr, content);
    m_productList->reloadSection(path.section);
    if (!change.failureText.isEmpty())
        VLProgressHUD::showFailureText(change.failureText);
}

void ShoppingCartViewController::clickedInReduceButton(ShoppingCartProductCell* cell, QAbstractButton*,
                                                       const QString& content) {
    const IndexPath path = cell->path;
    const CartService::Goods record = CartService::recordAt(path.section, path.row);
    if (!record)
        return;
    const bool lastOfShop = CartService::shopGoodsAt(path.section)->size() == 1;
    m_cart.reduceOne(record, content);
    // content "1" with a single row in the shop is handled like a last delete, through cartShrank;
    // any other case only reloads this section.
    if (content == QLatin1String("1") && lastOfShop)
        cartShrank();
    else
        m_productList->reloadSection(path.section);
}

void ShoppingCartViewController::deleteRequested(ShoppingCartProductCell* cell) {
    // The cell's own delete control only opens the table's delete button for its row.
    m_productList->showDeleteButton(cell->path);
}

void ShoppingCartViewController::cartShrank() {
    // Sections may have shifted after a shop left, so reloading one section could show the wrong
    // shop.
    m_productList->reloadData();
    if (Global::sharedInstance().shoppingCartDataArr->isEmpty()) {
        showEmptyView();
        showRightItem(false);
    }
}

void ShoppingCartViewController::clearShoppingCart() {
    auto* alert =
        new VLAlertView(QStringLiteral("确定清空购物车？"), QStringLiteral("取消"), QStringLiteral("确定"));
    alert->setObjectName(QStringLiteral("clearAlert"));
    QPointer<ShoppingCartViewController> self(this);
    alert->setButtonClick([self](int index) {
        // Index 1 is the second of the two button titles; any other button, or a controller
        // already gone, leaves the cart as it is.
        if (index != 1 || !self)
            return;
        self->m_cart.clear();
        self->showRightItem(false);
        self->m_productList->reloadData();
        self->showEmptyView();
    });
    alert->show();
}

void ShoppingCartViewController::addMore(int section) {
    const CartService::Goods first = CartService::recordAt(section, 0);
    const CartService::Shop shop = first ? CartService::shopRecord(first->shopId) : nullptr;
    if (!shop)
        return;
    // Recorded before the branch, so it holds the shop whichever way the tap goes.
    selectedShop = shop;
    // A shopType whose integer value is 1 goes back through tab kStoreTabIndex; any other type
    // opens the cake page for that shop.
    if (CartService::integerValue(shop->shopType) == 1) {
        if (TabBarController* tabs = tabBarController())
            tabs->setSelectedIndex(kStoreTabIndex);
        return;
    }
    auto* page = new CakeBookViewController(shop);
    page->setHidesBottomBarWhenPushed(true);
    if (NavigationController* navigation = navigationController())
        navigation->pushViewController(page, true);
    else
        delete page;
}

void ShoppingCartViewController::payForBill(int section) {
    // A guest is shown the login page, wrapped in a navigation controller and presented from the
    // tab bar, and nothing is ordered.
    if (!Global::isLoggedIn()) {
        if (TabBarController* tabs = tabBarController())
            tabs->presentViewController(new VLNavigationController(new UserLoginViewController), true);
        return;
    }
    const Global::ShopGoodsList goods = CartService::shopGoodsAt(section);
    if (!goods || goods->isEmpty())
        return;
    const CartService::Shop shop = CartService::shopRecord(goods->first()->shopId);
    const QString type = shop ? shop->shopType : QString();
    auto* page = new FPOrderComfirmViewController;
    // shopType "1" gives order type 0, "2" gives 1, and anything else, a missing shop included,
    // gives 2.
    page->setOrderType(type == QLatin1String("1") ? 0 : type == QLatin1String("2") ? 1 : 2);
    page->setDataArray(goods);
    page->setHidesBottomBarWhenPushed(true);
    page->setIsFirstTimeCreatOrder(true);
    if (NavigationController* navigation = navigationController())
        navigation->pushViewController(page, true);
}
