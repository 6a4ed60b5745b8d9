#pragma once

#include "models/HomeViewCakeFlowerModel.h"
#include "platform/TableViewDataSource.h"
#include "platform/TableViewDelegate.h"
#include "platform/ViewController.h"
#include "shopping/CartService.h"
#include "shopping/ShopCartCellDelegate.h"
#include "ui/ServiceEmptyTipView.h"

#include <QPointer>
#include <memory>

class TableView;

// "购物车": the whole cart, one section per shop with its goods, its total and what is missing to
// its minimum order. From a section the customer goes back to the shop for more, or pays for that
// shop's goods in a store order. The screen holds no copy of the cart: every row, header and
// footer is read from Global when the table asks for it. Tab 2's root; the cake page and the goods
// detail page push another one.
class ShoppingCartViewController : public ViewController,
                                   private TableViewDataSource,
                                   private TableViewDelegate,
                                   private ShopCartCellDelegate {
    Q_OBJECT
public:
    explicit ShoppingCartViewController(QWidget* parent = nullptr);
    ~ShoppingCartViewController() override;

    TableView* productList() const { return m_productList; }
    // The empty-cart view while one is shown.
    ServiceEmptyTipView* tip() const { return m_tip; }
    // The shop of the last add-more tap.
    std::shared_ptr<HomeViewCakeFlowerModel> selectedShop;

    void clearShoppingCart();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    int numberOfSections(TableView& tableView) override;
    int numberOfRows(TableView& tableView, int section) override;
    TableViewCell* cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    int heightForRow(TableView& tableView, const IndexPath& indexPath) override;
    int heightForHeader(TableView& tableView, int section) override;
    int heightForFooter(TableView& tableView, int section) override;
    QWidget* viewForHeader(TableView& tableView, int section) override;
    QWidget* viewForFooter(TableView& tableView, int section) override;
    bool canEditRow(TableView& tableView, const IndexPath& indexPath) override;
    void commitDelete(TableView& tableView, const IndexPath& indexPath) override;

    void clickedInAddButton(ShoppingCartProductCell* cell, QAbstractButton* button,
                            const QString& content) override;
    void clickedInReduceButton(ShoppingCartProductCell* cell, QAbstractButton* button,
                               const QString& content) override;
    void deleteRequested(ShoppingCartProductCell* cell) override;

    void addMore(int section);
    void payForBill(int section);
    // After goods left the cart: the whole table again, and the empty view once nothing is left.
    void cartShrank();
    void showRightItem(bool hasGoods);
    void showEmptyView();
    void removeEmptyView();

    CartService m_cart{CartService::Screen::CartTab};
    TableView* m_productList = nullptr;
    QPointer<ServiceEmptyTipView> m_tip;
};
