// A finished service order's row: the worker and company or "已取消", the worker's photo that
// never comes from an earlier order, and the choose button of the edit mode.
#include "orders/OrderHistoryTableViewCell.h"

#include "ServiceOrderFixture.h"
#include "api/NetworkManager.h"

#include <QLabel>
#include <QPushButton>

namespace {

using namespace order_test;

TEST(FinishedRow, ACancelledOrderShowsTheMarkAndAReusedRowTheWorkerAgain) {
    OrderHistoryTableViewCell cell(QStringLiteral("kCellIdentifier"));
    // The same cell is reused for both records, as a table does, so the second fill has to undo
    // the first.
    cell.fillDataWithOrder(*serviceRecord(5, 7, 2));
    EXPECT_FALSE(cell.cancelLabel->isHidden());
    EXPECT_EQ(cell.cancelLabel->text(), "已取消");
    for (QWidget* worker :
         {static_cast<QWidget*>(cell.serviceNameLabel), static_cast<QWidget*>(cell.corporationNameLabel),
          static_cast<QWidget*>(cell.serviceIconImageView)})
        EXPECT_TRUE(worker->isHidden());
    // The row height is 266 and the card is 260, leaving 6 outside the card.
    EXPECT_EQ(OrderHistoryTableViewCell::heightForOrder(*serviceRecord(5, 7, 2)), 266);
    EXPECT_EQ(cell.mainView->height(), 260);

    // Refilling with a record that is not cancelled hides the mark and shows the worker's name,
    // company and photo view again.
    cell.fillDataWithOrder(*serviceRecord(6, 6, 0));
    EXPECT_TRUE(cell.cancelLabel->isHidden());
    EXPECT_FALSE(cell.serviceNameLabel->isHidden());
    EXPECT_EQ(cell.serviceNameLabel->text(), "李师傅");
    EXPECT_EQ(cell.corporationNameLabel->text(), "洁净家政");
    EXPECT_EQ(cell.dateLabel->text(), "2026-12-14 09:00");
    EXPECT_EQ(cell.sumLabel->text(), "150.00元");
    // The photo sits 14 from the left, at y 86 (40 + 46), and is 28 square.
    EXPECT_EQ(cell.serviceIconImageView->geometry(), QRect(14, 40 + 46, 28, 28));
    // The row height is 126 for this record.
    EXPECT_EQ(OrderHistoryTableViewCell::heightForOrder(*serviceRecord(6, 6, 0)), 126);
}

TEST(FinishedRow, AWorkerWithoutAPhotoNeverShowsTheLatePhotoOfAnEarlierOrder) {
    Application app;
    TestServer& server = sharedApiServer();
    NetworkManager::sharedInstance().setDomainName(server.baseUrl() + "/img/");
    // Only the first record's photo path is served. The second record has no photo.
    server.setReply("/img/staff/late.png", pictureReply(Qt::darkRed, QSize(28, 28), 200));

    QJsonObject withPhoto = serviceOrder(5, 6);
    withPhoto["attachmentPath"] = "staff/late.png";
    OrderHistoryTableViewCell cell(QStringLiteral("kCellIdentifier"));
    cell.fillDataWithOrder(*RecordMapper::modelWithJSON<VLOrder>(withPhoto));
    // The refill happens before the photo arrives, so the late download lands on a cell showing a
    // worker without a photo.
    cell.fillDataWithOrder(*serviceRecord(6, 6));
    // The check waits until the photo has been fetched, so the null pixmap is checked after it
    // could have been painted.
    ASSERT_TRUE(waitForPicture(QUrl(server.baseUrl() + "/img/staff/late.png")));
    EXPECT_TRUE(cell.serviceIconImageView->pixmap().isNull());
}

TEST(FinishedRow, EditModeSlidesTheChooseButtonIn) {
    Application app;
    OrderHistoryTableViewCell cell(QStringLiteral("kCellIdentifier"));
    cell.fillDataWithOrder(*serviceRecord(6, 6));
    // Edit mode moves the choose button from x -48 to 0, and shifts the point and classify labels
    // right by 40 (14 to 54, 26 to 66).
    cell.edit(true);
    EXPECT_EQ(cell.editButton->geometry(), QRect(0, 5, 48, 30));
    EXPECT_EQ(cell.pointLabel->pos(), QPoint(54, 10));
    EXPECT_EQ(cell.orderClassifyLabel->pos(), QPoint(66, 13));
    // Leaving edit mode puts everything back to the exact earlier positions.
    cell.edit(false);
    EXPECT_EQ(cell.editButton->geometry(), QRect(-48, 5, 48, 30));
    EXPECT_EQ(cell.pointLabel->pos(), QPoint(14, 10));
    EXPECT_EQ(cell.orderClassifyLabel->pos(), QPoint(26, 13));
}

} // namespace
