#include "shopping/FPProductDetailCell.h"

#include "core/Global.h"
#include "platform/Application.h"
#include "platform/Window.h"
#include "shopping/CartService.h"
#include "shopping/ProductDetailDelegate.h"
#include "support/SharedApiServer.h"
#include "support/UiTest.h"
#include "ui/VLProgressHUD.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The store tab's side of the row, reduced to what the cart needs: every accepted tap goes
// through the store tab's cart rules, and the contents it was told are kept.
class StoreSide : public ProductDetailDelegate {
public:
    StoreSide(std::shared_ptr<PFHotGoodsModel> goods, std::shared_ptr<HomeViewCakeFlowerModel> shop)
        : m_goods(std::move(goods)), m_shop(std::move(shop)) {}

    void cellClickedCountAddButton(FPProductDetailCell&, QPushButton*, const QString& content) override {
        adds << content;
        m_rules.addOne(m_goods, m_shop, content);
    }
    void cellClickedCountReduceButton(FPProductDetailCell&, QPushButton*, const QString& content) override {
        reduces << content;
        m_rules.reduceOne(m_goods, content);
    }

    QStringList adds;
    QStringList reduces;

private:
    CartService m_rules{CartService::Screen::StoreTab};
    std::shared_ptr<PFHotGoodsModel> m_goods;
    std::shared_ptr<HomeViewCakeFlowerModel> m_shop;
};

class GoodsRow : public testing::Test {
protected:
    void SetUp() override {
        // Whatever makes the API client first must find the one loopback server of this program.
        sharedApiServer();
        Global::resetSharedInstance();
        app = std::make_unique<Application>();
        app->window()->makeKeyAndVisible();
        shop = std::make_shared<HomeViewCakeFlowerModel>();
        shop->storeId = QStringLiteral("11");
    }
    void TearDown() override {
        VLProgressHUD::hide();
        cell.reset();
        app.reset();
        Global::resetSharedInstance();
    }

    std::shared_ptr<PFHotGoodsModel> makeGoods(const QString& stock,
                                               const QString& property = QStringLiteral("1")) {
        auto goods = std::make_shared<PFHotGoodsModel>();
        goods->shopId = QStringLiteral("11");
        goods->onlyId = QStringLiteral("501");
        goods->goodsName = QStringLiteral("农夫山泉");
        goods->standard = QStringLiteral("550ml");
        goods->goodsOutPrice = QStringLiteral("2");
        goods->goodsInventory = stock;
        goods->goodsProperty = property;
        return goods;
    }

    void showRow(const std::shared_ptr<PFHotGoodsModel>& goods) {
        side = std::make_unique<StoreSide>(goods, shop);
        cell = std::make_unique<FPProductDetailCell>();
        cell->setDelegate(side.get());
        cell->fillCellWithModel(*goods);
        cell->resize(285, FPProductDetailCell::kHeight);
        cell->show();
        ui_test::settle();
    }

    QString shown() const { return ui_test::find<QLabel>(cell.get(), "countShowLabel")->text(); }
    QPushButton* plus() const { return ui_test::find<QPushButton>(cell.get(), "countAddButton"); }
    QPushButton* minus() const { return ui_test::find<QPushButton>(cell.get(), "countReduceButton"); }
    static QString hudText() { return VLProgressHUD::sharedHUD()->labelText(); }

    std::unique_ptr<Application> app;
    std::shared_ptr<HomeViewCakeFlowerModel> shop;
    std::unique_ptr<StoreSide> side;
    std::unique_ptr<FPProductDetailCell> cell;
};

TEST_F(GoodsRow, PlusCountsUpToTheStockAndNoFurther) {
    const auto goods = makeGoods(QStringLiteral("3"));
    showRow(goods);
    EXPECT_EQ(shown(), QString());
    EXPECT_FALSE(minus()->isEnabled());

    for (const char* expected : {"1", "2", "3"}) {
        ui_test::click(plus());
        EXPECT_EQ(shown(), QString::fromLatin1(expected));
    }
    EXPECT_EQ(CartService::cartCount(*goods), 3);
    ui_test::click(plus());
    EXPECT_EQ(hudText(), QStringLiteral("超出库存，添加别的商品试试吧！"));
    EXPECT_EQ(shown(), QStringLiteral("3"));
    EXPECT_EQ(side->adds, QStringList({QString(), "1", "2"})) << "the refused tap told nobody";
    EXPECT_EQ(CartService::cartCount(*goods), 3);
}

TEST_F(GoodsRow, ASpecialOfferStopsAtTwo) {
    const auto goods = makeGoods(QStringLiteral("10"), QStringLiteral("3"));
    showRow(goods);
    EXPECT_FALSE(ui_test::find<QLabel>(cell.get(), "specialTipImageView")->pixmap().isNull());
    for (int i = 0; i < 3; ++i)
        ui_test::click(plus());
    EXPECT_EQ(hudText(), QStringLiteral("特价商品限购2件"));
    EXPECT_EQ(shown(), QStringLiteral("2"));
    EXPECT_EQ(side->adds.last(), QStringLiteral("2")) << "the store tab was told and held it at 2";
    EXPECT_EQ(CartService::cartCount(*goods), 2);
}

TEST_F(GoodsRow, ASpecialOfferTakenPastTwoElsewhereStaysWhereItIs) {
    const auto goods = makeGoods(QStringLiteral("10"), QStringLiteral("3"));
    const CartService home(CartService::Screen::Home);
    for (int i = 0; i < 3; ++i)
        home.addOne(goods, shop, i ? QString::number(i) : QString());
    showRow(goods);
    EXPECT_EQ(shown(), QStringLiteral("3"));
    ui_test::click(plus());
    EXPECT_EQ(shown(), QStringLiteral("3")) << "the row never shows more than the cart holds";
    EXPECT_EQ(CartService::cartCount(*goods), 3);
    EXPECT_EQ(hudText(), QStringLiteral("特价商品限购2件"));
}

TEST_F(GoodsRow, GoodsWithoutStockBlankTheControlAndRefuseEveryPlus) {
    for (const char* stock : {"0", "", "无"}) {
        SCOPED_TRACE(stock);
        VLProgressHUD::hide();
        const auto goods = makeGoods(QString::fromUtf8(stock));
        showRow(goods);
        EXPECT_TRUE(plus()->icon().isNull());
        EXPECT_EQ(shown(), QString());
        ui_test::click(plus());
        EXPECT_EQ(hudText(), QStringLiteral("超出库存，添加别的商品试试吧！"));
        EXPECT_TRUE(side->adds.isEmpty());
        EXPECT_TRUE(Global::sharedInstance().shoppingCartDataArr->isEmpty());
    }
}

TEST_F(GoodsRow, FillingShowsTheCartsQuantityOfTheSameGoods) {
    const auto inCart = makeGoods(QStringLiteral("9"));
    const CartService home(CartService::Screen::Home);
    for (int i = 0; i < 4; ++i)
        home.addOne(inCart, shop, i ? QString::number(i) : QString());

    const auto listed = makeGoods(QStringLiteral("9")); // the store tab's own record of the goods
    showRow(listed);
    EXPECT_EQ(shown(), QStringLiteral("4"));
    EXPECT_EQ(listed->count, 4);
    EXPECT_TRUE(minus()->isEnabled());
    EXPECT_FALSE(minus()->icon().isNull());

    ui_test::click(plus());
    EXPECT_EQ(inCart->count, 5) << "the cart's own record took the piece";
    EXPECT_EQ(Global::sharedInstance().shoppingCartDataArr->first()->size(), 1);
}

TEST_F(GoodsRow, MinusFromOneEmptiesTheRowAndTheCart) {
    const auto goods = makeGoods(QStringLiteral("9"));
    showRow(goods);
    ui_test::click(plus());
    ui_test::click(plus());
    ui_test::click(minus());
    EXPECT_EQ(shown(), QStringLiteral("1"));
    ui_test::click(minus());
    EXPECT_EQ(shown(), QString());
    EXPECT_FALSE(minus()->isEnabled());
    EXPECT_TRUE(minus()->icon().isNull());
    EXPECT_EQ(side->reduces, QStringList({"2", "1"}));
    EXPECT_TRUE(Global::sharedInstance().shoppingCartDataArr->isEmpty());
    EXPECT_EQ(goods->count, 0);

    ui_test::click(minus());
    EXPECT_EQ(side->reduces.size(), 2) << "the hidden minus takes no touches";
    ui_test::click(plus());
    EXPECT_EQ(shown(), QStringLiteral("1"));
    EXPECT_TRUE(minus()->isEnabled());
}

} // namespace
