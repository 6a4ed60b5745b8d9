/*
 * Tests ServiceAddressViewController, the service address list, through the AddressScreen fixture.
 * open() pushes the page and waits for the first kServiceList request; shownNames() reads names
 * from the user's addressList and returns them only when the table's row count matches, so
 * settledOn() waits for both the model and the table reload. Tests cover how a reload replaces and
 * archives the list, which placeholder view shows for empty, refused and failed loads, the
 * picker's row tap, and how the editor's add, update and delete handlers find their entry by id
 * even after the list has changed.
 */
#include "member/ServiceAddressViewController.h"

#include "AddressFixture.h"
#include "core/CacheManager.h"
#include "member/EditServiceAddressViewController.h"
#include "member/ServiceAddressCell.h"
#include "platform/TableView.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

using namespace address_test;

class ServiceBook : public AddressScreen {
protected:
    void open(qint64 type = 0) {
        page = new ServiceAddressViewController;
        page->type = type;
        push(page);
        // Waits only for the request, not its reply; callers use settledOn or waitFor to see the
        // result.
        ASSERT_TRUE(server.waitForRequests(1, kServiceList));
    }
    // The customer's list as the table holds it; rows of a covered page have no cells to read.
    QStringList shownNames() {
        QStringList names;
        for (const auto& address : *user().addressList)
            names << address->userName;
        // A mismatched row count yields a text that no real list of names equals, so settledOn
        // keeps waiting until the table has been reloaded.
        if (page->tableView()->numberOfRows(0) != names.size())
            return {"<table not reloaded>"};
        return names;
    }
    bool settledOn(const QStringList& names) {
        return ui_test::waitFor([&] { return shownNames() == names; });
    }
    QPointer<ServiceAddressViewController> page;
};

TEST_F(ServiceBook, AReloadReplacesTheCustomersListShowsTheRowsAndArchivesTheCustomer) {
    // The old entry must be gone after the reload, which shows the list is replaced rather than
    // appended to.
    user().addressList->append(serviceAddress(1, "旧的"));
    server.setEnvelope(
        kServiceList, "000000",
        QJsonObject{{"addressList", QJsonArray{serviceJson(7, "张三"), serviceJson(8, "李四")}}});
    open();
    EXPECT_EQ(page->title(), "选择地址");
    EXPECT_EQ(lastBody(kServiceList), QJsonObject({{"cityId", "00010002"}}));
    ASSERT_TRUE(settledOn({"张三", "李四"}));
    auto* cell = static_cast<ServiceAddressCell*>(page->tableView()->cellForRowAtIndexPath({0, 1}));
    EXPECT_EQ(cell->namePhoneLabel()->text(), "李四 13800000000");
    EXPECT_EQ(cell->addressLabel()->text(), "江苏省无锡市锡山区东亭路8号");
    EXPECT_FALSE(cell->selectView()->isVisible());
    EXPECT_FALSE(page->notAddressView()->isVisible());
    EXPECT_FALSE(page->networkErrorView()->isVisible());
    // A table with rows gets the #eff4f7 background; an empty table is transparent, as the reload
    // cases check.
    EXPECT_EQ(page->tableView()->backgroundColor(), QColor("#eff4f7"));
    const auto archived = CacheManager::sharedInstance().getUserCache();
    ASSERT_TRUE(archived);
    ASSERT_EQ(archived->addressList->size(), 2);
    EXPECT_EQ(archived->addressList->at(0)->addressId, 7);
}

TEST_F(ServiceBook, EntriesThatAreNoAddressesGetNoRowAndNoPlaceInTheArchive) {
    // A number, strings, a null and a nested array are dropped; a record inside the nested array
    // is not unwrapped, so id 9 never appears.
    server.setEnvelope(
        kServiceList, "000000",
        QJsonObject{{"addressList", QJsonArray{serviceJson(7, "张三"), 5, "李四", QJsonValue(),
                                               QJsonArray{serviceJson(9, "王五")}, serviceJson(8, "李四")}}});
    open();
    ASSERT_TRUE(settledOn({"张三", "李四"}));
    const auto archived = CacheManager::sharedInstance().getUserCache();
    ASSERT_TRUE(archived);
    ASSERT_EQ(archived->addressList->size(), 2);
    EXPECT_EQ(archived->addressList->at(1)->addressId, 8);
}

struct ReloadCase {
    const char* name;
    // rowsBefore seeds one old entry; rowsAfter, emptyView and errorView are the expected row
    // count and the visibility of the two placeholder views.
    bool rowsBefore;
    TestServer::Reply reply;
    int rowsAfter;
    bool emptyView;
    bool errorView;
};

class ServiceBookReload : public ServiceBook, public testing::WithParamInterface<ReloadCase> {};

// A success without addressList empties the table; a refusal or a failure keeps existing rows;
// with no rows, a refusal shows the empty view while a 500 failure shows the network view.
TEST_P(ServiceBookReload, ShowsRowsTheEmptyViewOrTheNetworkViewOnlyWhenEmpty) {
    const ReloadCase c = GetParam();
    if (c.rowsBefore)
        user().addressList->append(serviceAddress(1, "旧的"));
    server.setReply(kServiceList, c.reply);
    open();
    ASSERT_TRUE(ui_test::waitFor([&] {
        return page->notAddressView()->isVisible() == c.emptyView &&
               page->networkErrorView()->isVisible() == c.errorView;
    }));
    // Lets the table finish any pending reload before its rows are counted.
    ui_test::settle();
    EXPECT_EQ(page->tableView()->numberOfRows(0), c.rowsAfter);
    EXPECT_EQ(page->tableView()->backgroundColor(),
              c.rowsAfter ? QColor("#eff4f7") : QColor(Qt::transparent));
}

INSTANTIATE_TEST_SUITE_P(
    States, ServiceBookReload,
    testing::Values(
        ReloadCase{"NoListEmpties",
                   true,
                   {200, "application/json", R"({"code":"000000","datas":{}})"},
                   0,
                   true,
                   false},
        ReloadCase{
            "RefusalKeepsRows", true, {200, "application/json", R"({"code":"000007"})"}, 1, false, false},
        ReloadCase{
            "RefusalOnEmpty", false, {200, "application/json", R"({"code":"000007"})"}, 0, true, false},
        ReloadCase{"FailureKeepsRows", true, {500, "text/plain", "x"}, 1, false, false},
        ReloadCase{"FailureOnEmpty", false, {500, "text/plain", "x"}, 0, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Without selectAddressHandler, didSelectRow leaves the page on top; once a handler is set, a tap
// passes address 7 and pops back to root.
TEST_F(ServiceBook, PickerRowTapHandsTheAddressBackAndClosesOnlyWithAHandler) {
    server.setEnvelope(kServiceList, "000000",
                       QJsonObject{{"addressList", QJsonArray{serviceJson(7, "张三")}}});
    open();
    ASSERT_TRUE(settledOn({"张三"}));
    page->didSelectRow(*page->tableView(), {0, 0});
    ui_test::settle();
    EXPECT_EQ(nav->topViewController(), page.data());

    std::vector<qint64> picked;
    page->selectAddressHandler = [&](const std::shared_ptr<VLAddress>& a) { picked.push_back(a->addressId); };
    ui_test::click(page->tableView()->cellForRowAtIndexPath({0, 0}), {20, 20});
    EXPECT_EQ(picked, std::vector<qint64>({7}));
    EXPECT_TRUE(ui_test::waitFor([&] { return nav->topViewController() == root; }));
}

TEST_F(ServiceBook, AddingFromThePickerPutsTheStoredAddressFirst) {
    server.setEnvelope(kServiceList, "000000",
                       QJsonObject{{"addressList", QJsonArray{serviceJson(7, "张三")}}});
    Global::sharedInstance().currentCounties->append(openCounty("000100020001", "锡山区"));
    open();
    ASSERT_TRUE(settledOn({"张三"}));
    ui_test::click(page->addView());
    auto* editor = qobject_cast<EditServiceAddressViewController*>(nav->topViewController());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->title(), "新增地址");
    // The added address goes to the front of the user's list at once, while the archive keeps its
    // single entry.
    editor->addAddressCompletionHandler(RecordMapper::modelWithJSON<VLAddress>(serviceJson(20, "新人")));
    EXPECT_TRUE(settledOn({"新人", "张三"}));
    // Only the next successful reload archives the list.
    EXPECT_EQ(CacheManager::sharedInstance().getUserCache()->addressList->size(), 1);
}

// The editor stays open while a reload replaces every record of the list: its result still goes to
// the entry with the edited address's id, wherever that entry now stands.
TEST_F(ServiceBook, AnEditorsResultReachesTheEntryWithItsIdAfterAReloadMovedIt) {
    server.setEnvelope(
        kServiceList, "000000",
        QJsonObject{{"addressList", QJsonArray{serviceJson(7, "张三"), serviceJson(8, "李四")}}});
    open();
    ASSERT_TRUE(settledOn({"张三", "李四"}));
    auto* button =
        page->tableView()->cellForRowAtIndexPath({0, 1})->findChild<QPushButton*>("editAddressButton");
    ui_test::click(button);
    QPointer<EditServiceAddressViewController> editor =
        qobject_cast<EditServiceAddressViewController*>(nav->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->usernameTextField()->text(), "李四");

    // Id 8 keeps index 1 but is now a new record from the reload, and id 7 moves from index 0 to
    // 2, so the editor's result must find its entry by id.
    server.setEnvelope(kServiceList, "000000",
                       QJsonObject{{"addressList", QJsonArray{serviceJson(9, "王五"), serviceJson(8, "李四"),
                                                              serviceJson(7, "张三")}}});
    server.clearRequests();
    page->loadNewData();
    ASSERT_TRUE(server.waitForRequests(1, kServiceList));
    ASSERT_TRUE(settledOn({"王五", "李四", "张三"}));

    // Save posts to kServiceUpdate, and its reply, id 8 renamed, must replace the middle entry.
    server.setEnvelope(kServiceUpdate, "000000", QJsonObject{{"customerAddress", serviceJson(8, "李四改")}});
    editor->saveButtonClick();
    ASSERT_TRUE(ui_test::waitFor([&] { return nav->topViewController() == page.data(); }));
    EXPECT_TRUE(settledOn({"王五", "李四改", "张三"}));
}

TEST_F(ServiceBook, AnEditorsDeleteRemovesTheEntryWithItsIdAndNothingWhenItIsGone) {
    server.setEnvelope(
        kServiceList, "000000",
        QJsonObject{{"addressList", QJsonArray{serviceJson(7, "张三"), serviceJson(8, "李四")}}});
    open();
    ASSERT_TRUE(settledOn({"张三", "李四"}));
    page->editAddressButtonClick(0);
    auto* editor = qobject_cast<EditServiceAddressViewController*>(nav->topViewController());
    ASSERT_NE(editor, nullptr);
    // Both handlers are copied so they can be called again after the first delete has changed the
    // list.
    const auto removeEdited = editor->deleteCompletiomHandler;
    const auto updateEdited = editor->updateCompletionHandler;
    // Deleting id 7, at index 0, leaves only the entry for id 8.
    removeEdited();
    EXPECT_TRUE(settledOn({"李四"}));
    // The entry is gone: a late change or a second delete of it leaves the list as it is.
    updateEdited(RecordMapper::modelWithJSON<VLAddress>(serviceJson(7, "张三改")));
    removeEdited();
    EXPECT_TRUE(settledOn({"李四"}));
}

} // namespace
