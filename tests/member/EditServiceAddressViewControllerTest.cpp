/*
 * Drives the service-address editor against the loopback server. open() pushes a page as a new
 * address or a change and records what its handlers hand back. chooseFirstCounty opens the region
 * sheet and confirms its first row; the counties in that sheet are those the test appends to
 * Global's current county list. Tests seed that list before acting, fill the three fields, then
 * save or delete. They check the HUD text, the request body and whether the page popped.
 */
#include "member/EditServiceAddressViewController.h"

#include "AddressFixture.h"
#include "member/ChooseCityView.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

using namespace address_test;

class ServiceEditor : public AddressScreen {
protected:
    void open(bool isUpdate, std::shared_ptr<VLAddress> address = nullptr) {
        page = new EditServiceAddressViewController;
        page->isUpdate = isUpdate;
        page->address = std::move(address);
        page->addAddressCompletionHandler = [this](const std::shared_ptr<VLAddress>& a) {
            handed.push_back(a);
        };
        page->updateCompletionHandler = [this](const std::shared_ptr<VLAddress>& a) { handed.push_back(a); };
        page->deleteCompletiomHandler = [this] { ++deletions; };
        push(page);
    }
    void fill(const QString& name, const QString& phone, const QString& street) {
        page->usernameTextField()->setText(name);
        page->phoneNumberTextField()->setText(phone);
        page->addressTextField()->setText(street);
    }
    // Opens the sheet over the current city's counties and confirms its first row.
    void chooseFirstCounty() {
        page->chooseCityButtonClick();
        auto* sheet = overlay<ChooseCityView>();
        ASSERT_NE(sheet, nullptr);
        sheet->confirmButtonClick();
        ui_test::settle();
    }
    bool popped() {
        return ui_test::waitFor([&] { return nav->topViewController() == root; });
    }

    QPointer<EditServiceAddressViewController> page;
    std::vector<std::shared_ptr<VLAddress>> handed;
    int deletions = 0;
};

struct ServiceCheckCase {
    const char* name;
    const char* phone;
    bool chooseCounty;
    const char* street;
    const char* text;
};

class ServiceEditorChecks : public ServiceEditor, public testing::WithParamInterface<ServiceCheckCase> {};

TEST_P(ServiceEditorChecks, TheFirstFailingCheckShowsItsTextAndNothingIsSent) {
    const ServiceCheckCase c = GetParam();
    // Without a county in the list, the sheet would give no choice.
    Global::sharedInstance().currentCounties->append(openCounty("000100020001", "锡山区"));
    open(false);
    fill(c.name, c.phone, c.street);
    if (c.chooseCounty)
        chooseFirstCounty();
    page->saveButtonClick();
    EXPECT_EQ(hudText(), QString::fromUtf8(c.text));
    ui_test::settle();
    // After settling, no add request has been sent for any failing check.
    EXPECT_TRUE(server.requestsTo(kServiceAdd).empty());
}

// Checks run in this order: name, phone, phone format, region, street. A ten-digit number and a
// valid number with a leading space both fail the format check.
INSTANTIATE_TEST_SUITE_P(
    Order, ServiceEditorChecks,
    testing::Values(ServiceCheckCase{"", "", false, "", "请输入联系人"},
                    ServiceCheckCase{"张三", "", false, "", "请输入联系电话"},
                    ServiceCheckCase{"张三", "1381234567", false, "", "请输入正确手机号码"},
                    ServiceCheckCase{"张三", " 13812345678", true, "1号", "请输入正确手机号码"},
                    ServiceCheckCase{"张三", "13812345678", false, "1号", "请选择服务地区"},
                    ServiceCheckCase{"张三", "13812345678", true, "", "请输入详细地址"}));

TEST_F(ServiceEditor, NewAddressOpensReadyAndAStoredAddHandsOnTheServersRecordAndPops) {
    Global::sharedInstance().currentCounties->append(openCounty("000100020002", "惠山区"));
    open(false);
    EXPECT_EQ(page->title(), "新增地址");
    // Focus reaches the name field only after the page appears, so it is polled.
    EXPECT_TRUE(ui_test::waitFor([&] { return page->usernameTextField()->hasFocus(); }));
    EXPECT_EQ(page->phoneNumberTextField()->text(), "13912345678");
    server.setEnvelope(kServiceAdd, "000000", QJsonObject{{"customerAddress", serviceJson(41, "服务端")}});
    fill("张三", "13812345678", "东亭路1号");
    chooseFirstCounty();
    // The button joins the province, city and county names.
    EXPECT_EQ(page->chooseCityButton()->text(), "江苏省无锡市惠山区");
    page->saveButtonClick();
    // The HUD reads 保存中... right after the click.
    EXPECT_EQ(hudText(), "保存中...");
    const QJsonObject body = lastBody(kServiceAdd);
    // A new address sends no id, and the province and city ids are prefixes of the county id.
    EXPECT_EQ(body, QJsonObject({{"receiveMan", "张三"},
                                 {"receivePhone", "13812345678"},
                                 {"provinceId", "0001"},
                                 {"cityId", "00010002"},
                                 {"areaId", "000100020002"},
                                 {"address", "东亭路1号"}}));
    ASSERT_TRUE(popped());
    EXPECT_EQ(hudText(), "添加成功");
    ASSERT_EQ(handed.size(), 1u);
    // The handler receives the server's record (id 41, name 服务端), not the typed fields.
    EXPECT_EQ(handed[0]->addressId, 41);
    EXPECT_EQ(handed[0]->userName, "服务端");
}

TEST_F(ServiceEditor, ASheetConfirmedBeforeTheCountiesArrivedIsNoChoice) {
    // The county list is empty, so confirming the sheet leaves the region unchosen.
    open(false);
    fill("张三", "13812345678", "东亭路1号");
    chooseFirstCounty();
    page->saveButtonClick();
    EXPECT_EQ(hudText(), "请选择服务地区");
}

TEST_F(ServiceEditor, AChangeSendsTheAddresssOwnRegionUntilANewOneIsPicked) {
    open(true, serviceAddress(9, "李四"));
    EXPECT_EQ(page->title(), "修改地址");
    EXPECT_EQ(page->usernameTextField()->text(), "李四");
    EXPECT_EQ(page->chooseCityButton()->text(), "江苏省无锡市锡山区");
    ui_test::settle();
    // The stored region is drawn as chosen, not in the placeholder grey (#b5b8be).
    EXPECT_LT(darkestGreyDrawn(page->chooseCityButton()), 120);
    server.setEnvelope(kServiceUpdate, "000001");
    page->saveButtonClick();
    QJsonObject body = lastBody(kServiceUpdate);
    EXPECT_EQ(body.value("id").toInteger(), 9);
    // Without a new pick, the address's stored county id is sent.
    EXPECT_EQ(body.value("areaId").toString(), "000100020001");
    ASSERT_TRUE(waitForHud("修改失败"));
    EXPECT_EQ(nav->topViewController(), page.data());

    // The added county becomes the sheet's first row, so the next confirm picks it.
    Global::sharedInstance().currentCounties->append(openCounty("000100020005", "新区"));
    chooseFirstCounty();
    server.clearRequests();
    server.setEnvelope(kServiceUpdate, "000000", QJsonObject{{"customerAddress", serviceJson(9, "李四")}});
    page->saveButtonClick();
    body = lastBody(kServiceUpdate);
    EXPECT_EQ(body.value("areaId").toString(), "000100020005");
    ASSERT_TRUE(popped());
    EXPECT_EQ(hudText(), "修改成功");
    ASSERT_EQ(handed.size(), 1u);
}

TEST_F(ServiceEditor, ALostConnectionKeepsTheNewAddressOpen) {
    // An HTTP 500 on add shows 添加失败, and the new page stays open.
    server.setReply(kServiceAdd, {500, "text/plain", "down"});
    Global::sharedInstance().currentCounties->append(openCounty("000100020001", "锡山区"));
    open(false);
    fill("张三", "13812345678", "东亭路1号");
    chooseFirstCounty();
    page->saveButtonClick();
    ASSERT_TRUE(waitForHud("添加失败"));
    EXPECT_EQ(nav->topViewController(), page.data());
    EXPECT_TRUE(handed.empty());
}

TEST_F(ServiceEditor, DeleteAsksFirstAndOnlyAStoredDeleteCallsTheHandlerAndPops) {
    open(true, serviceAddress(9, "李四"));
    page->deleteItemClick();
    // The alert's left button cancels, and nothing is sent.
    overlay<VLAlertView>()->leftButtonClick();
    ui_test::settle();
    EXPECT_TRUE(server.requestsTo(kDelete).empty());

    server.setEnvelope(kDelete, "000002");
    page->deleteItemClick();
    confirmDelete();
    EXPECT_EQ(lastBody(kDelete), QJsonObject({{"addressId", 9}}));
    // A refused delete shows 删除失败 and leaves the page open for another try.
    ASSERT_TRUE(waitForHud("删除失败"));
    EXPECT_EQ(nav->topViewController(), page.data());

    server.setEnvelope(kDelete, "000000");
    page->deleteItemClick();
    confirmDelete();
    ASSERT_TRUE(popped());
    EXPECT_EQ(hudText(), "删除成功");
    EXPECT_EQ(deletions, 1);
}

} // namespace
