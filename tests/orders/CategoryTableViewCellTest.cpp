// A service order line: its texts, the sum that grows to the left, and an icon that never shows
// the picture of a line the cell showed before.
#include "orders/CategoryTableViewCell.h"

#include "ServiceOrderFixture.h"
#include "api/NetworkManager.h"
#include "models/VLOrderCategory.h"
#include "platform/Window.h"

#include <QLabel>

namespace {

using namespace order_test;

std::shared_ptr<VLOrderCategory> line(qint64 count, double price, double total, const QString& unit,
                                      const QString& icon = {}) {
    return RecordMapper::modelWithJSON<VLOrderCategory>(QJsonObject{{"id", 31},
                                                                    {"name", "擦玻璃"},
                                                                    {"attachmentPath", icon},
                                                                    {"unit", unit},
                                                                    {"number", count},
                                                                    {"price", price},
                                                                    {"total", total}});
}

TEST(OrderLineCell, ShowsCountUnitPriceAndSum) {
    CategoryTableViewCell cell(QStringLiteral("CategoryTableViewCell"));
    // Three at 50.00 gives the sum 150.00: the price label keeps the whole unit string, and the
    // sum label carries only the currency part of it.
    cell.fillDataWithOrderCategroy(*line(3, 50, 150, QStringLiteral("元/㎡")));
    EXPECT_EQ(cell.categoryNameLabel->text(), "擦玻璃");
    EXPECT_EQ(cell.countLabel->text(), "X3");
    EXPECT_EQ(cell.priceLabel->text(), "50.00元/㎡");
    EXPECT_EQ(cell.sumLabel->text(), "150.00元");
    EXPECT_EQ(cell.height(), 70);
}

TEST(OrderLineCell, TheSumGrowsToTheLeftAndKeepsItsMargin) {
    CategoryTableViewCell cell(QStringLiteral("CategoryTableViewCell"));
    int shortWidth = 0;
    // The same cell is filled twice, a one-unit sum first and then a seven-digit one, so the
    // second fill has to resize the label that the first fill laid out.
    for (double total : {1.0, 1234567.89}) {
        cell.fillDataWithOrderCategroy(*line(1, total, total, QStringLiteral("元/次")));
        const QRect frame = cell.sumLabel->geometry();
        // The right edge stays 14 short of the window's width for both sums, so any extra width
        // has to go to the left.
        EXPECT_EQ(frame.x() + frame.width(), Window::kWidth - 14) << total;
        EXPECT_EQ(frame.y(), 46);
        // The whole text fits: nothing of a long sum is cut off.
        EXPECT_GE(frame.width(), cell.sumLabel->fontMetrics().horizontalAdvance(cell.sumLabel->text()));
        // The width of the short sum is the baseline that the long sum's label has to exceed on
        // the second pass.
        if (total == 1.0)
            shortWidth = frame.width();
        else
            EXPECT_GT(frame.width(), shortWidth);
    }
}

TEST(OrderLineCell, ALateIconOfTheEarlierLineIsNotPaintedIntoTheReusedCell) {
    // The picture download and the pixmaps need a live Application, unlike the text-only tests
    // above.
    Application app;
    TestServer& server = sharedApiServer();
    // Icon paths are requested under the manager's domain name, so setting it to the loopback
    // server's /img/ lets this test serve both pictures.
    NetworkManager::sharedInstance().setDomainName(server.baseUrl() + "/img/");
    const TestServer::Reply reply = pictureReply(Qt::darkGreen, QSize(50, 50), 200);
    server.setReply("/img/lines/late.png", reply);
    server.setReply("/img/lines/own.png", reply);
    // The domain name is read back from the manager, so the waited-for URLs are built the same way
    // the cell builds its requests.
    const QString images = NetworkManager::sharedInstance().domainName();

    CategoryTableViewCell cell(QStringLiteral("CategoryTableViewCell"));
    cell.fillDataWithOrderCategroy(
        *line(1, 10, 10, QStringLiteral("元/次"), QStringLiteral("lines/late.png")));
    // The refill happens before the first picture can arrive, so the late download lands on a cell
    // that now shows a line without an icon.
    cell.fillDataWithOrderCategroy(*line(2, 10, 20, QStringLiteral("元/次")));
    // The test waits until the earlier line's picture has actually been fetched, so the null
    // pixmap below is checked after that download had its chance to paint.
    ASSERT_TRUE(waitForPicture(QUrl(images + "lines/late.png")));
    EXPECT_TRUE(cell.iconImageView->pixmap().isNull());
    EXPECT_EQ(cell.countLabel->text(), "X2");

    // A line with a picture of its own does show it.
    cell.fillDataWithOrderCategroy(
        *line(1, 10, 10, QStringLiteral("元/次"), QStringLiteral("lines/own.png")));
    ASSERT_TRUE(waitForPicture(QUrl(images + "lines/own.png")));
    // This is the centre pixel of the 50 by 50 reply: dark green there shows the line's own
    // picture was painted.
    EXPECT_EQ(cell.iconImageView->pixmap().toImage().pixelColor(25, 25), QColor(Qt::darkGreen));
}

} // namespace
