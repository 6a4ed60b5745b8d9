/*
 * Drives a single goods row through its plus and minus buttons, then checks what the row shows,
 * what it tells its delegate and what the shared cart ends up holding. GoodsRow sets up an
 * application and store 11. makeGoods builds goods records, and showRow puts each one in a row
 * wired to StoreSide, which records every count it is told and passes it to the store tab's
 * CartService rules. Later tests check rows that a TableView reuses: each must match, through
 * Shown, a freshly filled row. Other tests compare the row's painted texts, pixel for pixel, with
 * a page of plain labels placed in the same frames.
 */
#include "shopping/FPProductDetailCell.h"

#include "ShoppingTestData.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "platform/Application.h"
#include "platform/TableView.h"
#include "platform/TableViewDataSource.h"
#include "platform/UserDefaults.h"
#include "platform/Window.h"
#include "shopping/CartService.h"
#include "shopping/ProductDetailDelegate.h"
#include "support/PictureReply.h"
#include "support/SharedApiServer.h"
#include "support/UiTest.h"
#include "ui/PlainLabel.h"
#include "ui/VLProgressHUD.h"

#include <QAccessible>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

// The store tab's side of the row, reduced to what the cart needs: every accepted tap goes
// through the store tab's cart rules, and the contents it was told are kept.
class StoreSide : public ProductDetailDelegate {
public:
    // The goods and shop are held for the life of the side, so every tap applies the cart rules to
    // the same records the row was filled from.
    StoreSide(std::shared_ptr<PFHotGoodsModel> goods, std::shared_ptr<HomeViewCakeFlowerModel> shop)
        : m_goods(std::move(goods)), m_shop(std::move(shop)) {}

    CartService::Change cellClickedCountAddButton(FPProductDetailCell&, QPushButton*,
                                                  const QString& content) override {
        // The count is recorded before the rules run, so a tap the rules hold back is still
        // listed. A tap the row refuses by itself never reaches this method.
        adds << content;
        return m_rules.addOne(m_goods, m_shop, content);
    }
    void cellClickedCountReduceButton(FPProductDetailCell&, QPushButton*, const QString& content) override {
        reduces << content;
        // reduceOne takes only the goods record; unlike addOne it needs no shop.
        m_rules.reduceOne(m_goods, content);
    }

    QStringList adds;
    QStringList reduces;

private:
    // Every StoreSide applies the store tab's rules, whichever screen filled the cart beforehand.
    CartService m_rules{CartService::Screen::StoreTab};
    std::shared_ptr<PFHotGoodsModel> m_goods;
    std::shared_ptr<HomeViewCakeFlowerModel> m_shop;
};

class GoodsRow : public testing::Test {
protected:
    void SetUp() override {
        // Whatever makes the API client first must find the one loopback server of this program.
        sharedApiServer();
        // Clears the shared cart and shop lists, so no count carries over from an earlier test.
        Global::resetSharedInstance();
        app = std::make_unique<Application>();
        app->window()->makeKeyAndVisible();
        shop = std::make_shared<HomeViewCakeFlowerModel>();
        // Store 11 matches the shopId that makeGoods gives every record.
        shop->storeId = QStringLiteral("11");
    }
    void TearDown() override {
        // The HUD is shared, so its message is put away before the next test reads it.
        VLProgressHUD::hide();
        // The row is released before the application it was shown under, and the shared state is
        // reset again for the next test.
        cell.reset();
        app.reset();
        Global::resetSharedInstance();
    }

    std::shared_ptr<PFHotGoodsModel> makeGoods(const QString& stock,
                                               const QString& property = QStringLiteral("1")) {
        auto goods = std::make_shared<PFHotGoodsModel>();
        goods->shopId = QStringLiteral("11");
        // Every record gets the same onlyId, so two records made here count as the same goods in
        // the cart. A test that needs other goods sets its own id.
        goods->onlyId = QStringLiteral("501");
        goods->goodsName = QStringLiteral("农夫山泉");
        goods->standard = QStringLiteral("550ml");
        goods->goodsOutPrice = QStringLiteral("2");
        goods->goodsInventory = stock;
        // The tests pass 1 for plain goods and 3 for a special offer, which the row marks with its
        // tip and the cart holds to two.
        goods->goodsProperty = property;
        return goods;
    }

    // Replaces both the side and the row on each call, so one test can show several goods in turn.
    // The delegate is set before the fill, so the row has it for every tap.
    void showRow(const std::shared_ptr<PFHotGoodsModel>& goods) {
        side = std::make_unique<StoreSide>(goods, shop);
        cell = std::make_unique<FPProductDetailCell>();
        cell->setDelegate(side.get());
        cell->fillCellWithModel(*goods);
        cell->resize(285, FPProductDetailCell::kHeight);
        cell->show();
        ui_test::settle();
    }

    // countText is empty, not zero, while the cart holds none of the goods.
    QString shown() const { return cell->countText(); }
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
    // Each accepted tap reported the count shown before it: empty, then 1, then 2. The fourth tap,
    // past stock 3, stops in the row and reaches nobody.
    EXPECT_EQ(side->adds, QStringList({QString(), "1", "2"})) << "the refused tap told nobody";
    EXPECT_EQ(CartService::cartCount(*goods), 3);
}

TEST_F(GoodsRow, ASpecialOfferStopsAtTwo) {
    // Ten are in stock, so the limit hit below comes from the special offer and not from the
    // stock.
    const auto goods = makeGoods(QStringLiteral("10"), QStringLiteral("3"));
    showRow(goods);
    EXPECT_TRUE(cell->showsSpecialTip());
    for (int i = 0; i < 3; ++i)
        ui_test::click(plus());
    EXPECT_EQ(hudText(), QStringLiteral("特价商品限购2件"));
    EXPECT_EQ(shown(), QStringLiteral("2"));
    // Unlike the stock limit, the third tap does reach the delegate, with 2, and it is the store
    // tab's rules that keep the count there.
    EXPECT_EQ(side->adds.last(), QStringLiteral("2")) << "the store tab was told and held it at 2";
    EXPECT_EQ(CartService::cartCount(*goods), 2);
}

TEST_F(GoodsRow, ASpecialOfferTakenToTwoElsewhereStaysThere) {
    const auto goods = makeGoods(QStringLiteral("10"), QStringLiteral("3"));
    const CartService home(CartService::Screen::Home);
    // Each add passes the count shown before it, as the row would: empty, then 1, then 2. The home
    // screen's rules hold back the third.
    for (int i = 0; i < 3; ++i)
        home.addOne(goods, shop, i ? QString::number(i) : QString());
    showRow(goods);
    EXPECT_EQ(shown(), QStringLiteral("2")) << "the home screen stops at two as well";
    ui_test::click(plus());
    EXPECT_EQ(shown(), QStringLiteral("2")) << "the row never shows more than the cart holds";
    EXPECT_EQ(CartService::cartCount(*goods), 2);
    EXPECT_EQ(hudText(), QStringLiteral("特价商品限购2件"));
}

// A plus on the row shows what the cart did with a special offer (see kListedAgainstCart).
class GoodsRowOffer : public GoodsRow, public testing::WithParamInterface<ListedAgainstCart> {};

TEST_P(GoodsRowOffer, ThePlusShowsWhatTheCartDid) {
    const ListedAgainstCart& c = GetParam();
    // own is the record that goes into the cart. The row is filled from a second record of the
    // same goods, whose property the case may set differently.
    const auto own = makeGoods(QStringLiteral("10"), QString::fromLatin1(c.cartProperty));
    const CartService store(CartService::Screen::StoreTab);
    // Two adds, passed an empty count and then 1, put two of own in the cart before the row is
    // filled.
    store.addOne(own, shop);
    store.addOne(own, shop, QStringLiteral("1"));
    showRow(makeGoods(QStringLiteral("10"), QString::fromLatin1(c.listedProperty)));
    EXPECT_EQ(shown(), QStringLiteral("2"));

    ui_test::click(plus());
    EXPECT_EQ(shown(), QString::fromLatin1(c.shownAfter));
    // own's count shows that the plus changed the cart's record, not only the listed one.
    EXPECT_EQ(QString::number(own->count), QString::fromLatin1(c.shownAfter));
    EXPECT_EQ(ui_test::hudText(), QString::fromUtf8(c.hud));
}

// Each case is named by its name field, so test names tell the cases apart.
INSTANTIATE_TEST_SUITE_P(Listings, GoodsRowOffer, testing::ValuesIn(kListedAgainstCart),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GoodsRow, GoodsWithoutStockBlankTheControlAndRefuseEveryPlus) {
    // A stock of zero, an empty stock and a stock given as text all count as none.
    for (const char* stock : {"0", "", "无"}) {
        SCOPED_TRACE(stock);
        // The HUD is hidden before each pass, as TearDown does between tests, so each pass starts
        // as a fresh test would.
        VLProgressHUD::hide();
        const auto goods = makeGoods(QString::fromUtf8(stock));
        showRow(goods);
        // With no stock, the plus is drawn without an icon, yet it still takes the tap and answers
        // with the stock message.
        EXPECT_TRUE(plus()->icon().isNull());
        EXPECT_EQ(shown(), QString());
        ui_test::click(plus());
        EXPECT_EQ(hudText(), QStringLiteral("超出库存，添加别的商品试试吧！"));
        // showRow remakes the side on each pass, so an empty adds list means this pass's tap
        // reached no delegate.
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
    // Filling also copies the cart's count onto the listed record.
    EXPECT_EQ(listed->count, 4);
    EXPECT_TRUE(minus()->isEnabled());
    EXPECT_FALSE(minus()->icon().isNull());

    ui_test::click(plus());
    // The plus raised the record already in the cart rather than putting the listed record beside
    // it, so the first cart entry still holds one goods.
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
    // Reductions report the count shown before each tap: 2, then 1.
    EXPECT_EQ(side->reduces, QStringList({"2", "1"}));
    EXPECT_TRUE(Global::sharedInstance().shoppingCartDataArr->isEmpty());
    EXPECT_EQ(goods->count, 0);

    // With nothing in the cart the minus is disabled, so this click reaches no delegate.
    ui_test::click(minus());
    EXPECT_EQ(side->reduces.size(), 2) << "the hidden minus takes no touches";
    ui_test::click(plus());
    EXPECT_EQ(shown(), QStringLiteral("1"));
    EXPECT_TRUE(minus()->isEnabled());
}

// The texts are painted rather than labels, so the row itself carries what it shows for a screen
// reader, and follows every change of its count.
TEST_F(GoodsRow, ItsAccessibleNameSaysTheGoodsItsPriceAndItsCount) {
    // Asks Qt's accessibility layer for the row on each call, so every read gives the name after
    // the latest change. Yields an empty string if no interface is found.
    const auto name = [this] {
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(cell.get());
        return row ? row->text(QAccessible::Name) : QString();
    };
    const auto goods = makeGoods(QStringLiteral("3"));
    showRow(goods);
    // Name, size and price are joined. A count part follows only while the cart holds some.
    EXPECT_EQ(name(), "农夫山泉，550ml，¥2");

    ui_test::click(plus());
    EXPECT_EQ(name(), "农夫山泉，550ml，¥2，数量1");
    ui_test::click(plus());
    EXPECT_EQ(name(), "农夫山泉，550ml，¥2，数量2");
    ui_test::click(minus());
    ui_test::click(minus());
    EXPECT_EQ(name(), "农夫山泉，550ml，¥2");

    // Filled again with other goods, the row names those.
    auto other = makeGoods(QStringLiteral("0"));
    other->onlyId = QStringLiteral("502");
    other->goodsName = QStringLiteral("可口可乐");
    other->standard = QString();
    other->goodsOutPrice = QStringLiteral("3.5");
    cell->fillCellWithModel(*other);
    // An empty size is left out of the name, and goods with no stock end with an out-of-stock note
    // instead of a count.
    EXPECT_EQ(name(), "可口可乐，¥3.5，暂时缺货");
}

// What a goods row shows, read off the row.
struct Shown {
    QString name, size, price, count;
    // tag is the special-offer tip. plus and minus say whether each button has an icon, and
    // minusTakesTaps whether the minus is enabled.
    bool tag = false, plus = false, minus = false, minusTakesTaps = false;
    QString picture; // "red", "blue" or "placeholder"
    QImage rendered;

    // Reads the texts through the row's getters, the picture by the colour of the middle pixel of
    // the picture label, and the whole look as a grab.
    static Shown of(FPProductDetailCell* cell) {
        const auto label = [cell](const char* name) { return ui_test::find<QLabel>(cell, name); };
        const auto button = [cell](const char* name) { return ui_test::find<QPushButton>(cell, name); };
        const QImage picture = label("productImageView")->pixmap().toImage();
        // The server gives red and blue pictures, so the middle pixel tells them apart. Any other
        // colour, or no pixmap at all, is taken as the placeholder.
        const QColor middle =
            picture.isNull() ? QColor() : picture.pixelColor(picture.width() / 2, picture.height() / 2);
        return {cell->goodsName(), cell->sizeText(), cell->priceText(), cell->countText(),
                cell->showsSpecialTip(), !button("countAddButton")->icon().isNull(),
                !button("countReduceButton")->icon().isNull(), button("countReduceButton")->isEnabled(),
                middle == Qt::red    ? "red"
                : middle == Qt::blue ? "blue"
                                     : "placeholder",
                // A row in a list and a row on its own are drawn in different formats.
                cell->grab().toImage().convertToFormat(QImage::Format_RGB32)};
    }
    // Whether the stretch of the quantity control between the minus and the plus holds anything
    // drawn: the out-of-stock text, where no count is shown.
    bool drawnBetweenTheButtons() const {
        // The control is the 92 by 26 box whose left edge is 102 px in from the right. For a 285
        // px row it spans x 183 to 274, and the scan covers x 223 to 244 and y 54 to 79, between
        // the two buttons.
        const QRect control(rendered.width() - 102, 54, 92, 26);
        for (int y = control.top(); y <= control.bottom(); ++y)
            for (int x = control.left() + 40; x < control.left() + 62; ++x)
                if (rendered.pixelColor(x, y) != Qt::white)
                    return true;
        return false;
    }
    // Defaulted equality also compares rendered, so two rows are equal only if they are drawn
    // pixel for pixel alike.
    bool operator==(const Shown&) const = default;
};

// Lets gtest print a Shown in failure messages, with the image summed up as rendered or not.
void PrintTo(const Shown& s, std::ostream* out) {
    *out << s.name.toStdString() << " " << s.size.toStdString() << " " << s.price.toStdString() << " count '"
         << s.count.toStdString() << "' tag " << s.tag << " plus " << s.plus << " minus " << s.minus << "/"
         << s.minusTakesTaps << " picture " << s.picture.toStdString()
         << (s.rendered.isNull() ? " not rendered" : " rendered");
}

// The kinds of goods a row shows, in an order that makes every reused row change kind: stock or
// none, special offer or not, in the cart or not, a picture, another, none or one that fails.
struct Kind {
    const char* stock;
    const char* property;
    int inCart;
    // stock and property go to makeGoods, inCart is how many pieces the home screen adds first,
    // and picture is the file asked for under the image prefix.
    const char* picture;
};
const Kind kKinds[] = {
    {"9", "1", 0, "red.png"},  {"0", "3", 0, ""},         {"9", "3", 2, "blue.png"}, {"5", "1", 1, "red.png"},
    {"0", "1", 1, "gone.png"}, {"7", "1", 0, "blue.png"}, {"9", "3", 0, "gone.png"},
};

class GoodsList : public TableViewDataSource {
public:
    int numberOfRows(TableView&, int) override { return int(goods.size()); }
    TableViewCell* cellForRow(TableView& table, const IndexPath& path) override {
        // Every row comes from the reuse queue and is refilled, so a cell that showed one kind is
        // filled with another. The cast relies on the factory registered for this identifier.
        auto* cell = static_cast<FPProductDetailCell*>(
            table.dequeueReusableCell(FPProductDetailCell::kReuseIdentifier));
        cell->setIndexPath(path);
        cell->fillCellWithModel(*goods[path.row]);
        return cell;
    }
    std::vector<std::shared_ptr<PFHotGoodsModel>> goods;
};

TEST_F(GoodsRow, AReusedRowShowsItsNewGoodsAsAFreshRowWould) {
    TestServer& server = sharedApiServer();
    server.setReply("/goods/red.png", pictureReply(Qt::red));
    server.setReply("/goods/blue.png", pictureReply(Qt::blue));
    server.setReply("/goods/gone.png", TestServer::Reply{404});
    // Picture names are looked up under this prefix, so rows ask for the three replies set above.
    UserDefaults::standardUserDefaults().setString(kVLImagePrefix, server.baseUrl() + "/goods/");

    GoodsList list;
    const CartService home(CartService::Screen::Home);
    // The row number gives each goods its own id, name, size and price, so no two rows show the
    // same text.
    for (int row = 0; row < 30; ++row) {
        const Kind& kind = kKinds[row % std::size(kKinds)];
        auto goods = makeGoods(QString::fromLatin1(kind.stock), QString::fromLatin1(kind.property));
        goods->onlyId = QString::number(600 + row);
        goods->goodsName = QStringLiteral("商品%1").arg(row);
        goods->standard = QStringLiteral("%1g").arg(100 + row);
        goods->goodsOutPrice = QString::number(row + 1);
        goods->goodsImgPath = QString::fromLatin1(kind.picture);
        for (int i = 0; i < kind.inCart; ++i)
            home.addOne(goods, shop, i ? QString::number(i) : QString());
        list.goods.push_back(goods);
    }

    TableView table;
    table.setSeparatorStyle(TableView::SeparatorStyle::None); // as the store tab has it
    table.registerCell(FPProductDetailCell::kReuseIdentifier, [] { return new FPProductDetailCell; });
    table.setDataSource(&list);
    table.resize(375, 4 * FPProductDetailCell::kHeight);
    table.show();
    // Every picture asked for once, so that every later fill finds its answer in memory.
    for (int y = 0; y <= table.maximumContentOffset().y(); y += FPProductDetailCell::kHeight)
        table.setContentOffset({0, y});
    // Fills a new, never-reused row of the viewport's width with the same goods. This is the
    // reference each reused row must match.
    const auto fresh = [&](int row) {
        FPProductDetailCell cell;
        cell.resize(table.viewport()->width(), FPProductDetailCell::kHeight);
        cell.fillCellWithModel(*list.goods[row]);
        cell.show();
        return Shown::of(&cell);
    };
    // Waits until the pictures have arrived and the missing one has been asked for, so fresh rows
    // no longer change while they are compared.
    ASSERT_TRUE(ui_test::waitFor([&] {
        return fresh(0).picture == "red" && fresh(2).picture == "blue" &&
               !server.requestsTo("/goods/gone.png").empty();
    }));
    ui_test::settle();
    std::vector<Shown> kinds;
    // Rows 0 to 6 hold the kinds in order, so this makes one fresh row per kind.
    for (size_t row = 0; row < std::size(kKinds); ++row)
        kinds.push_back(fresh(int(row)));
    EXPECT_EQ(kinds[0].picture, "red");
    EXPECT_EQ(kinds[2].picture, "blue");
    EXPECT_EQ(kinds[4].picture, "placeholder");
    EXPECT_EQ(kinds[2].count, "2");
    EXPECT_TRUE(kinds[2].tag && kinds[2].minus && kinds[2].minusTakesTaps);
    EXPECT_FALSE(kinds[1].plus || kinds[1].minus || !kinds[1].count.isEmpty());
    EXPECT_EQ(kinds[4].count, "1") << "goods out of stock still show the cart's count";
    // Kind 1 has no stock. Kinds 0 and 5 have stock but nothing in the cart, so nothing is drawn
    // between their buttons.
    EXPECT_TRUE(kinds[1].drawnBetweenTheButtons()) << "goods out of stock say so";
    EXPECT_FALSE(kinds[0].drawnBetweenTheButtons());
    EXPECT_FALSE(kinds[5].drawnBetweenTheButtons());

    // Down and back up again, a row and a bit per step, so rows are reused for rows of other kinds.
    std::vector<int> steps;
    // Steps of 130 down and 110 up do not line up with row edges. Each step therefore brings other
    // rows into view, and cells that showed other kinds are reused.
    for (int y = 0; y <= table.maximumContentOffset().y(); y += 130)
        steps.push_back(y);
    for (int y = table.maximumContentOffset().y(); y >= 0; y -= 110)
        steps.push_back(y);
    std::map<FPProductDetailCell*, std::set<int>> rowsOfCell;
    for (int y : steps) {
        table.setContentOffset({0, y});
        for (const IndexPath& path : table.indexPathsForVisibleRows()) {
            auto* cell = static_cast<FPProductDetailCell*>(table.cellForRowAtIndexPath(path));
            SCOPED_TRACE(path.row);
            // Every field and every pixel of the reused row must match a fresh row.
            EXPECT_EQ(Shown::of(cell), fresh(path.row));
            rowsOfCell[cell].insert(path.row);
        }
    }
    // A cell that showed more than two rows proves reuse happened; without one, the comparisons
    // above would prove nothing.
    EXPECT_TRUE(std::any_of(rowsOfCell.begin(), rowsOfCell.end(), [](const auto& cell) {
        return cell.second.size() > 2;
    })) << "the rows were shown by reused cells";
}

} // namespace

namespace {

// The row paints its texts itself; each must look as the plain-text label that stood in its frame
// drew it: same font size, colour, alignment and clipping, on the same white.
struct DrawnRow {
    const char* what;
    int width;
    const char* name;
    const char* stock;
    // what labels the case in output, width is the row's width, name is the goods name, and stock
    // and inCart work as in Kind.
    int inCart;
};

void PrintTo(const DrawnRow& row, std::ostream* out) {
    *out << row.what;
}

class GoodsRowTexts : public GoodsRow, public testing::WithParamInterface<DrawnRow> {
protected:
    // The frames, sizes and colours of the labels, as the row once made them.
    static QImage drawnByLabels(const FPProductDetailCell& row, bool outOfStock) {
        // A page with the row's font and size, filled white, holds the reference labels.
        QWidget page;
        page.setFont(row.font());
        page.resize(row.size());
        fillBackground(&page, Qt::white);
        const auto label = [&](const QRect& frame, int pixelSize, const QColor& color,
                               Qt::Alignment alignment, const QString& text) {
            QLabel* shown = plainLabel(QString(), &page, frame, pixelSize);
            // An invalid colour leaves the label's default colour, which the count label relies
            // on.
            if (color.isValid())
                setLabelTextColor(shown, color);
            shown->setAlignment(alignment);
            shown->setText(text);
        };
        const int w = row.width();
        const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
        label({90, 8, w - 100, 20}, 14, QColor("#333333"), left, row.goodsName());
        label({90, 30, w - 100, 18}, 12, QColor("#747474"), left, row.sizeText());
        label({90, 58, 90, 24}, 15, QColor("#ff5a00"), left, row.priceText());
        // Out of stock, a grey note sits right-aligned across the whole control box.
        if (outOfStock)
            label(controlRect(w), 12, QColor(0xaa, 0xaa, 0xaa), Qt::AlignRight | Qt::AlignVCenter,
                  QStringLiteral("暂时缺货"));
        // The count is centred in the control, with 26 px cut off each side for the buttons.
        label(countRect(w), 14, QColor(), Qt::AlignCenter, row.countText());
        page.show();
        return page.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static QRect controlRect(int width) { return {width - 102, 54, 92, 26}; }
    // For a 285 px row, the control is at x 183, y 54, 92 by 26, and the count at x 209, 40 wide.
    static QRect countRect(int width) { return controlRect(width).adjusted(26, 0, -26, 0); }
};

TEST_P(GoodsRowTexts, AreDrawnAsTheirLabelsDrewThem) {
    const DrawnRow& param = GetParam();
    const auto goods = makeGoods(QString::fromLatin1(param.stock));
    goods->goodsName = QString::fromUtf8(param.name);
    const CartService home(CartService::Screen::Home);
    for (int i = 0; i < param.inCart; ++i)
        home.addOne(goods, shop, i ? QString::number(i) : QString());
    showRow(goods);
    // Resized after showRow, which uses 285, so the 375 cases are drawn at their own width.
    cell->resize(param.width, FPProductDetailCell::kHeight);
    ui_test::settle();
    // Ensures the reference labels get the same name the row shows.
    ASSERT_EQ(cell->goodsName(), goods->goodsName);

    const QImage painted = cell->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The note is added exactly when the row itself reads its stock as zero.
    const QImage expected = drawnByLabels(*cell, cell->inventory() == 0);
    ASSERT_EQ(painted.size(), expected.size());
    // Only the four text frames are compared. The picture and the buttons' icons lie outside them.
    const std::pair<const char*, QRect> frames[] = {{"name", {90, 8, param.width - 100, 20}},
                                                    {"size", {90, 30, param.width - 100, 18}},
                                                    {"price", {90, 58, 90, 24}},
                                                    {"count", countRect(param.width)}};
    for (const auto& [what, frame] : frames) {
        SCOPED_TRACE(what);
        int differing = 0;
        bool inked = false;
        for (int y = frame.top(); y <= frame.bottom(); ++y) {
            for (int x = frame.left(); x <= frame.right(); ++x) {
                // Differences are counted rather than stopping at the first, so a failure reports
                // how many pixels differ.
                differing += painted.pixel(x, y) != expected.pixel(x, y);
                inked = inked || painted.pixelColor(x, y) != Qt::white;
            }
        }
        EXPECT_EQ(differing, 0);
        // Each frame must hold some ink, except the count frame when there is no count. This
        // catches a row and a reference that both draw nothing.
        EXPECT_EQ(inked, QStringLiteral("count") != what || !cell->countText().isEmpty()) << "text drawn";
    }
}

// The cases cover both widths, a count, the out-of-stock note, a name clipped by its frame and
// right-to-left text.
const DrawnRow kDrawnRows[] = {
    {"in stock, not in the cart", 285, "农夫山泉", "9", 0},
    {"in the cart", 375, "农夫山泉", "9", 2},
    {"out of stock, one still in the cart", 285, "农夫山泉", "0", 1},
    {"a name longer than its frame", 285, "特别长的名字特别长的名字特别长的名字特别长的名字", "9", 0},
    {"a right-to-left name", 375, "ماء معدني", "9", 1},
};
INSTANTIATE_TEST_SUITE_P(Rows, GoodsRowTexts, testing::ValuesIn(kDrawnRows));

} // namespace
