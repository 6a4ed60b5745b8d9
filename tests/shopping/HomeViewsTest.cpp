// The small views of the home screen: the community title, the category tile and the hot-goods
// cell with its stock limit and quantity buttons.
#include "ShoppingTestData.h"
#include "core/Global.h"
#include "models/PFHotGoodsModel.h"
#include "platform/Application.h"
#include "platform/Window.h"
#include "shopping/CartService.h"
#include "shopping/CommunityNameShowView.h"
#include "shopping/ProductCell.h"
#include "shopping/ProductCellDelegate.h"
#include "shopping/ServiceCategorySingleView.h"
#include "support/UiTest.h"
#include "ui/VLProgressHUD.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using ui_test::hudText;

// Builds a hot-goods record for shop "11" whose name, standard and price "2.00" stay fixed, so
// only `onlyId` and the stock text vary. The stock stays a string, so cases can pass "0" or an
// empty text.
std::shared_ptr<PFHotGoodsModel> goods(const QString& onlyId, const QString& inventory) {
    auto record = std::make_shared<PFHotGoodsModel>();
    record->shopId = QStringLiteral("11");
    record->onlyId = onlyId;
    record->goodsName = QStringLiteral("农夫山泉");
    record->standard = QStringLiteral("550ml");
    record->goodsOutPrice = QStringLiteral("2.00");
    record->goodsInventory = inventory;
    return record;
}

// Puts a record of the same goods (another object) into the cart with `count`.
void putInCart(const PFHotGoodsModel& shown, qint64 count) {
    // The cart gets its own copy of the record, with the same `onlyId`. Tests then check that the
    // cell takes its count from this record and not from the model it was filled with.
    auto own = std::make_shared<PFHotGoodsModel>(shown);
    own->count = count;
    // Each call appends a new one-record shop list to the global cart, so two calls for the same
    // goods would give two lists.
    auto shopGoods = makeRecordList<PFHotGoodsModel>();
    shopGoods->append(own);
    Global::sharedInstance().shoppingCartDataArr->append(shopGoods);
}

// One delegate call: `add` is true for the plus button and false for the minus button, and
// `content` is the text the cell passed with it.
struct Tap {
    bool add;
    QString content;
};

class RecordingDelegate : public ProductCellDelegate {
public:
    // Returns an empty Change, so the cell gets no cart outcome back. The first-add test still
    // expects the cell to show "1" after the tap.
    CartService::Change cellClickedInAddButton(ProductCell*, QPushButton*, const QString& content) override {
        taps.push_back({true, content});
        return {};
    }
    void cellClickedInReduceButton(ProductCell*, QPushButton*, const QString& content) override {
        taps.push_back({false, content});
    }
    std::vector<Tap> taps;
};

// The home screen's side as it is: every add goes through the home screen's cart rules.
class CartDelegate : public ProductCellDelegate {
public:
    CartService::Change cellClickedInAddButton(ProductCell*, QPushButton*, const QString& content) override {
        // Sends every add through a Home-screen CartService with no shop. The Change it returns is
        // what the cell shows afterwards, as the offer test checks on both the cell and the cart's
        // record.
        return CartService(CartService::Screen::Home).addOne(listed, nullptr, content);
    }
    void cellClickedInReduceButton(ProductCell*, QPushButton*, const QString& content) override {
        CartService(CartService::Screen::Home).reduceOne(listed, content);
    }
    // Must be set before the first tap; the offer test sets it to the same model the cell was
    // filled with.
    std::shared_ptr<PFHotGoodsModel> listed;
};

class HomeViews : public testing::Test {
protected:
    void SetUp() override {
        // The global cart is reset before the app exists, so each test starts with an empty cart
        // for `putInCart` to write into.
        Global::resetSharedInstance();
        app = std::make_unique<Application>();
        app->window()->makeKeyAndVisible();
    }
    void TearDown() override {
        // The cells are cleared before `app` is reset, so no cell outlives the Application it was
        // shown under.
        VLProgressHUD::hide();
        cells.clear();
        app.reset();
    }

    // The fixture owns every cell it shows, so the raw pointer returned here stays valid until
    // TearDown. The recording delegate is attached before the cell is filled.
    ProductCell* shownCell(const std::shared_ptr<PFHotGoodsModel>& model) {
        cells.push_back(std::make_unique<ProductCell>());
        ProductCell* cell = cells.back().get();
        // The paint test uses this width as the side of the picture: with 181, the name band
        // starts at y = 181 + 6 = 187.
        cell->resize(181, 265);
        cell->delegate = &delegate;
        cell->fillCellWithModel(model);
        cell->show();
        return cell;
    }

    std::unique_ptr<Application> app;
    RecordingDelegate delegate;
    // Declared last, so `cells` is destroyed before `delegate`, and no cell is left pointing at a
    // destroyed delegate.
    std::vector<std::unique_ptr<ProductCell>> cells;
};

TEST_F(HomeViews, TitleShowsTheCommunityAndRunsItsBlock) {
    CommunityNameShowView title;
    EXPECT_EQ(title.size(), QSize(160, 40));
    int taps = 0;
    title.setBlcok([&] { ++taps; });

    title.showCommunityName(QStringLiteral("桐泾花园"));
    EXPECT_EQ(title.communityShowButton()->text(), "桐泾花园");
    // Width grows with the name: 4 * 14 + 56 = 112 for this four-character name, against the
    // default of 160.
    EXPECT_EQ(title.size(), QSize(4 * 14 + 56, 40));

    // An empty name falls back to the "选择小区" prompt and restores the default width of 160.
    title.showCommunityName(QString());
    EXPECT_EQ(title.communityShowButton()->text(), "选择小区");
    EXPECT_EQ(title.size(), QSize(160, 40));

    title.show();
    ui_test::click(title.communityShowButton());
    EXPECT_EQ(taps, 1);
}

TEST_F(HomeViews, CategoryTileShowsItsNameInItsFrame) {
    ServiceCategorySingleView tile(QString(), QRect(93, 0, 93, 90), QStringLiteral("家政保洁"));
    EXPECT_EQ(tile.geometry(), QRect(93, 0, 93, 90));
    EXPECT_EQ(tile.serviceNameLabel()->text(), "家政保洁");
    EXPECT_FALSE(tile.serviceImageView()->pixmap().isNull());
}

TEST_F(HomeViews, GoodsNotInTheCartShowNoCountUntilTheFirstAdd) {
    auto model = goods("7", "5");
    // With no cart record for `onlyId` "7", filling the cell resets the model's stale count to 0
    // and shows no number.
    model->count = 3; // left over from an earlier stay in the cart
    ProductCell* cell = shownCell(model);
    EXPECT_EQ(model->count, 0);
    EXPECT_EQ(cell->goodsName(), "农夫山泉");
    EXPECT_EQ(cell->standardText(), "550ml");
    EXPECT_EQ(cell->priceText(), "¥2.00");
    EXPECT_EQ(cell->countText(), "");
    EXPECT_FALSE(cell->productCountReduceButton()->isEnabled());
    // The accessible name joins name, standard and price with full-width commas. "数量N" is added
    // only while a count is shown.
    EXPECT_EQ(cell->accessibleName(), "农夫山泉，550ml，¥2.00") << "in the form of the store tab's rows";

    ui_test::click(cell->productCountAddButton());
    EXPECT_EQ(cell->countText(), "1");
    EXPECT_TRUE(cell->productCountReduceButton()->isEnabled());
    EXPECT_EQ(cell->accessibleName(), "农夫山泉，550ml，¥2.00，数量1");
    ASSERT_EQ(delegate.taps.size(), 1u);
    EXPECT_TRUE(delegate.taps[0].add);
    // The first add passes an empty content, because no count was shown before the tap. The reduce
    // test gets the count shown before each tap instead.
    EXPECT_EQ(delegate.taps[0].content, "");
}

// The cell paints its texts itself, each in its own colour, under the picture.
TEST_F(HomeViews, HotGoodsCellPaintsItsNamePriceAndCount) {
    auto model = goods("7", "9");
    // The cart holds 2, so the count "2" is painted although the model was built without one.
    putInCart(*model, 2);
    ProductCell* cell = shownCell(model);
    const QImage shown = cell->grab().toImage();
    const int side = cell->width();
    // Scans the area row by row and returns on the first pixel of exactly this colour. A colour
    // that is only close, such as an anti-aliased edge, does not count.
    auto holds = [&](QRect area, QColor colour) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (shown.pixelColor(x, y) == colour)
                    return true;
            }
        }
        return false;
    };
    // With side = 181, the name band is x 8 to 172 and y 187 to 204, in #333333.
    EXPECT_TRUE(holds(QRect(8, side + 6, side - 16, 18), QColor(0x33, 0x33, 0x33))) << "name";
    // The price band starts at y = 181 + 48 = 229, is 28 high and 81 wide from x = 8, and is
    // checked for the orange price colour.
    EXPECT_TRUE(holds(QRect(8, side + 48, side - 100, 28), QColor(0xff, 0x6d, 0x00))) << "price";
    EXPECT_TRUE(holds(QRect(side - 60, side + 48, 28, 28), QColor(0x33, 0x33, 0x33))) << "count";
    // The orange price colour must not reach the name band.
    EXPECT_FALSE(holds(QRect(8, side + 6, side - 16, 18), QColor(0xff, 0x6d, 0x00)));
    EXPECT_EQ(cell->accessibleName(), "农夫山泉，550ml，¥2.00，数量2");
}

// A plus on the cell shows what the cart did with a special offer (see kListedAgainstCart).
class HotGoodsOffer : public HomeViews, public testing::WithParamInterface<ListedAgainstCart> {};

TEST_P(HotGoodsOffer, ThePlusShowsWhatTheCartDid) {
    const ListedAgainstCart& c = GetParam();
    auto model = goods("7", "9");
    // The listed goods and the cart's copy get the case's two properties, so CartService sees the
    // offer flag on either side.
    model->goodsProperty = QString::fromLatin1(c.listedProperty);
    auto own = std::make_shared<PFHotGoodsModel>(*model);
    own->goodsProperty = QString::fromLatin1(c.cartProperty);
    const CartService home(CartService::Screen::Home);
    home.addOne(own, nullptr);
    // Two adds bring the cart to 2. The second passes "1", the count before that tap.
    home.addOne(own, nullptr, QStringLiteral("1"));
    CartDelegate side;
    side.listed = model;
    ProductCell* cell = shownCell(model);
    // Swapped in after `shownCell` attached the recording delegate, so the plus goes through the
    // real cart rules.
    cell->delegate = &side;
    EXPECT_EQ(cell->countText(), "2");

    ui_test::click(cell->productCountAddButton());
    EXPECT_EQ(cell->countText(), QString::fromLatin1(c.shownAfter));
    EXPECT_EQ(QString::number(own->count), QString::fromLatin1(c.shownAfter));
    EXPECT_EQ(hudText(), QString::fromUtf8(c.hud));
    // Cleared because `side` dies at the end of the test while the cell lives on until TearDown.
    cell->delegate = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Listings, HotGoodsOffer, testing::ValuesIn(kListedAgainstCart),
                         [](const auto& info) { return std::string(info.param.name); });

// The stock caps what the cell shows; the count comes from the cart's own record.
struct StockCase {
    const char* name;
    const char* inventory;
    qint64 inCart;
    QString shownAfter;
    bool refused;
};

// gtest prints only the case name, so failures show the name instead of the struct's bytes.
void PrintTo(const StockCase& c, std::ostream* os) {
    *os << c.name;
}

class StockLimit : public HomeViews, public testing::WithParamInterface<StockCase> {};

TEST_P(StockLimit, AddStopsAtTheStock) {
    const StockCase& c = GetParam();
    auto model = goods("7", c.inventory);
    if (c.inCart > 0)
        putInCart(*model, c.inCart);
    ProductCell* cell = shownCell(model);
    // Filling the cell copies the cart record's count into the model; it is 0 when the cart is
    // empty.
    EXPECT_EQ(model->count, c.inCart);

    ui_test::click(cell->productCountAddButton());
    EXPECT_EQ(cell->countText(), c.shownAfter);
    // A refused add never reaches the delegate and shows the stock message instead.
    EXPECT_EQ(delegate.taps.size(), c.refused ? 0u : 1u);
    EXPECT_EQ(hudText(), c.refused ? QStringLiteral("已超出库存，添加别的商品试试吧！") : QString());
}

// AtTheStock has 2 of a stock of 2 in the cart, so the plus is refused and "2" stays.
// BelowTheStock has 1, so the plus is accepted and shows "2". NoStock and UnreadableStock refuse
// the very first add, so no count ever shows.
INSTANTIATE_TEST_SUITE_P(HomeViews, StockLimit,
                         testing::Values(StockCase{"AtTheStock", "2", 2, "2", true},
                                         StockCase{"BelowTheStock", "2", 1, "2", false},
                                         StockCase{"NoStock", "0", 0, "", true},
                                         StockCase{"UnreadableStock", "", 0, "", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomeViews, ReduceTellsTheCountBeforeAndHidesAtOne) {
    auto model = goods("7", "9");
    putInCart(*model, 2);
    ProductCell* cell = shownCell(model);
    EXPECT_EQ(cell->countText(), "2");

    // Each reduce passes the count before the tap: "2" and then "1". Going from 1 clears the count
    // and disables the button.
    ui_test::click(cell->productCountReduceButton());
    EXPECT_EQ(cell->countText(), "1");
    ui_test::click(cell->productCountReduceButton());
    EXPECT_EQ(cell->countText(), "");
    EXPECT_FALSE(cell->productCountReduceButton()->isEnabled());
    // A hidden reduce button takes no taps.
    ui_test::click(cell->productCountReduceButton());

    // The third click hit a disabled button, so only two taps were recorded.
    ASSERT_EQ(delegate.taps.size(), 2u);
    EXPECT_FALSE(delegate.taps[0].add);
    EXPECT_EQ(delegate.taps[0].content, "2");
    EXPECT_EQ(delegate.taps[1].content, "1");
}

} // namespace
