/*
 * Tests SMAddressViewController, the delivery address list, on top of the AddressScreen fixture
 * that supplies the fake server, the navigation stack and the current user. Each test opens the
 * page with a type and an optional selected id, waits for the two rows served from kDeliveryList,
 * then checks the request body, the cells, the user's cached list and what a row tap or an
 * editor's completion handler does. Type 0 acts as a picker that hands back the tapped address and
 * pops the page; type 1 only deselects the tapped row.
 */
#include "member/SMAddressViewController.h"

#include "AddressFixture.h"
#include "core/CacheManager.h"
#include "member/EditSMAddressViewController.h"
#include "member/SMAddressCell.h"
#include "platform/TableView.h"

#include <QLabel>
#include <QPointer>

namespace {

using namespace address_test;

class DeliveryBook : public AddressScreen {
protected:
    void SetUp() override {
        AddressScreen::SetUp();
        // Default list of two addresses, ids 4 and 5, used by every test that does not set its
        // own.
        server.setEnvelope(
            kDeliveryList, "000000",
            QJsonObject{{"addressList", QJsonArray{deliveryJson(4, "张三"), deliveryJson(5, "李四")}}});
    }
    void open(qint64 type, qint64 selectAddressId = 0) {
        page = new SMAddressViewController;
        page->type = type;
        page->selectAddressId = selectAddressId;
        push(page);
        // A failed fatal assertion returns only from open(), not from the calling test, so callers
        // go on even if the rows never arrive.
        ASSERT_TRUE(ui_test::waitFor([&] { return page->tableView()->numberOfRows(0) == 2; }));
    }
    SMAddressCell* cell(int row) {
        // The cast assumes the cell in every row is an SMAddressCell.
        return static_cast<SMAddressCell*>(page->tableView()->cellForRowAtIndexPath({0, row}));
    }
    QPointer<SMAddressViewController> page;
};

TEST_F(DeliveryBook, TheCheckoutsPickerAsksForTheCurrentCommunityAndMarksTheAddressInUse) {
    open(0, 5);
    EXPECT_EQ(page->title(), "收货地址");
    // The picker sends the current community's districtId, 7 here, while type 1 sends 0.
    EXPECT_EQ(lastBody(kDeliveryList), QJsonObject({{"districtId", 7}}));
    ASSERT_NE(cell(1), nullptr);
    EXPECT_FALSE(cell(0)->selectView()->isVisible());
    // selectAddressId 5 marks only the row holding that id.
    EXPECT_TRUE(cell(1)->selectView()->isVisible());
    EXPECT_EQ(cell(1)->addressLabel()->text(), "春江花园5栋");
    EXPECT_EQ(CacheManager::sharedInstance().getUserCache()->superMarketAddress->size(), 2);

    std::vector<qint64> picked;
    page->selectAddressHandler = [&](const std::shared_ptr<VLSuperAddress>& a) {
        picked.push_back(a->superAddressId);
    };
    ui_test::click(cell(0), {20, 20});
    EXPECT_EQ(picked, std::vector<qint64>({4}));
    EXPECT_TRUE(ui_test::waitFor([&] { return nav->topViewController() == root; }));
}

TEST_F(DeliveryBook, EntriesThatAreNoAddressesGetNoRowAndNoPlaceInTheArchive) {
    // Non-object entries are skipped, so the two records keep their order and their ids, 4 and 5,
    // in both the table and the cache.
    server.setEnvelope(kDeliveryList, "000000",
                       QJsonObject{{"addressList", QJsonArray{7, deliveryJson(4, "张三"), "张三",
                                                              QJsonValue(), deliveryJson(5, "李四"), true}}});
    open(1);
    EXPECT_EQ(cell(0)->addressLabel()->text(), "春江花园4栋");
    const auto archived = CacheManager::sharedInstance().getUserCache();
    ASSERT_TRUE(archived);
    ASSERT_EQ(archived->superMarketAddress->size(), 2);
    EXPECT_EQ(archived->superMarketAddress->at(0)->superAddressId, 4);
    EXPECT_EQ(archived->superMarketAddress->at(1)->superAddressId, 5);
}

TEST_F(DeliveryBook, TheHubsListAsksForEveryCommunityAndARowTapOnlyDeselects) {
    open(1);
    EXPECT_EQ(lastBody(kDeliveryList), QJsonObject({{"districtId", 0}}));
    bool picked = false;
    page->selectAddressHandler = [&](const std::shared_ptr<VLSuperAddress>&) { picked = true; };
    ui_test::click(cell(0), {20, 20});
    EXPECT_FALSE(picked);
    EXPECT_FALSE(page->tableView()->indexPathForSelectedRow().has_value());
    EXPECT_EQ(nav->topViewController(), page.data());
}

TEST_F(DeliveryBook, ThePickerOpensTheEditorFromTheCurrentCommunityAndItsResultsChangeTheRows) {
    open(0);
    // Editing row 1 opens the editor with type 1 on address 5; its update handler replaces that
    // entry in the user's list, and the add handler below inserts the new address at the front.
    page->editAddressButtonClick(1);
    auto* editor = qobject_cast<EditSMAddressViewController*>(nav->topViewController());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->editAddressType, 1);
    EXPECT_EQ(editor->address->superAddressId, 5);
    editor->updateCompletionHandler(RecordMapper::modelWithJSON<VLSuperAddress>(deliveryJson(5, "李四改")));
    EXPECT_EQ(user().superMarketAddress->at(1)->name, "李四改");
    nav->popViewControllerAnimated(false);

    ui_test::click(page->addView());
    editor = qobject_cast<EditSMAddressViewController*>(nav->topViewController());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->editAddressType, 0);
    editor->addAddressCompletionHandler(RecordMapper::modelWithJSON<VLSuperAddress>(deliveryJson(6, "新人")));
    ASSERT_EQ(user().superMarketAddress->size(), 3);
    EXPECT_EQ(user().superMarketAddress->at(0)->superAddressId, 6);
    EXPECT_TRUE(ui_test::waitFor([&] { return page->tableView()->numberOfRows(0) == 3; }));
}

} // namespace
