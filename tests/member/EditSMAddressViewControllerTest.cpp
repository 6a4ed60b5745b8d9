/*
 * Drives the delivery-address editor against the loopback server. open() pushes a page in a given
 * mode and records what its completion and delete handlers hand back. The cache helpers seed the
 * open county and community lists, and confirmCity and confirmArea accept the sheets the page puts
 * on the overlay. Tests then save or delete and compare the request body, the HUD text and whether
 * the page popped. The sent bodies show province 0001, city 00010002 and county 000100020001 as
 * nested prefixes.
 */
#include "member/EditSMAddressViewController.h"

#include "AddressFixture.h"
#include "core/CacheManager.h"
#include "member/ChooseAreaView.h"
#include "member/ChooseCityView.h"
#include "platform/NavigationBar.h"

#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <atomic>

namespace {

using namespace address_test;

class DeliveryEditor : public AddressScreen {
protected:
    void SetUp() override {
        AddressScreen::SetUp();
        // The background refresh of the open lists answers nothing useful unless a test says so.
        server.setEnvelope(kOpenCounties, "000001");
        server.setEnvelope(kOpenDistricts, "000001");
    }
    void open(qint64 mode, std::shared_ptr<VLSuperAddress> address = nullptr) {
        // page is a QPointer, so it reads null once the page object is deleted.
        page = new EditSMAddressViewController;
        page->editAddressType = mode;
        page->address = std::move(address);
        // Add and update both append to handed, so a test sees one entry whichever path the page
        // takes.
        page->addAddressCompletionHandler = [this](const std::shared_ptr<VLSuperAddress>& a) {
            handed.push_back(a);
        };
        page->updateCompletionHandler = [this](const std::shared_ptr<VLSuperAddress>& a) {
            handed.push_back(a);
        };
        page->deleteCompletiomHandler = [this] { ++deletions; };
        push(page);
    }
    // The two counties are in different provinces. Confirming the city sheet here shows 无锡市, the
    // city of 000100020002.
    static void cacheCounties() {
        auto counties = makeRecordList<VLCity>();
        counties->append(openCounty("000100020002", "惠山区"));
        counties->append(openCounty("000200010001", "上城区"));
        CacheManager::sharedInstance().setAllOpenCountyListCache(counties);
    }
    static void cacheDistricts() {
        // Communities 1 and 3 belong to county 000100020002 and community 2 to another county, so
        // that county's sheet should hold two rows, in cache order.
        auto list = makeRecordList<VLDistrict>();
        for (const QJsonObject& d :
             {district(1, "春江花园", "000100020002"), district(2, "西湖小区", "000200010001"),
              district(3, "惠山新城", "000100020002")})
            list->append(RecordMapper::modelWithJSON<VLDistrict>(d));
        CacheManager::sharedInstance().setAllOpenDistrictListCache(list);
    }
    void fill(const QString& name, const QString& phone, const QString& street) {
        page->usernameTextField()->setText(name);
        page->phoneNumberTextField()->setText(phone);
        page->addressTextField()->setText(street);
    }
    void confirmCity() {
        auto* sheet = overlay<ChooseCityView>();
        ASSERT_NE(sheet, nullptr);
        sheet->confirmButtonClick();
        ui_test::settle();
    }
    void confirmArea(int row = 0) {
        auto* sheet = overlay<ChooseAreaView>();
        ASSERT_NE(sheet, nullptr);
        // Row 0 is already chosen when the sheet opens, so only a later row needs a pick before
        // confirming.
        if (row > 0)
            sheet->didSelectRow(*sheet->pickerView(), row, 0);
        sheet->confirmButtonClick();
        ui_test::settle();
    }
    // True once the fixture's root is back on top within waitFor's limit.
    bool popped() {
        return ui_test::waitFor([&] { return nav->topViewController() == root; });
    }

    QPointer<EditSMAddressViewController> page;
    std::vector<std::shared_ptr<VLSuperAddress>> handed;
    int deletions = 0;
};

TEST_F(DeliveryEditor, FromThePickerTheRegionIsTheCurrentCommunityAndTheCountyCodeIsSent) {
    open(1, deliveryAddress(12, "王五"));
    EXPECT_EQ(page->title(), "修改地址");
    EXPECT_FALSE(page->chooseCityButton()->isEnabled());
    EXPECT_FALSE(page->chooseAreaButton()->isEnabled());
    EXPECT_FALSE(page->nextCityImageView()->isVisible());
    // In mode 1 the region buttons are disabled and show the city and community stored on the
    // address.
    EXPECT_EQ(page->chooseCityButton()->text(), "无锡市");
    EXPECT_EQ(page->chooseAreaButton()->text(), "阳光小区");
    server.setEnvelope(kDeliveryUpdate, "000000", QJsonObject{{"customerAddress", deliveryJson(12, "王五")}});
    page->saveButtonClick();
    // The body splits the stored county code into province, city and county ids, and adds
    // community 7 and the address id for the update.
    EXPECT_EQ(lastBody(kDeliveryUpdate), QJsonObject({{"id", 12},
                                                      {"receiveMan", "王五"},
                                                      {"receivePhone", "13800000000"},
                                                      {"provinceId", "0001"},
                                                      {"cityId", "00010002"},
                                                      {"areaId", "000100020001"},
                                                      {"address", "12栋"},
                                                      {"districtId", 7}}));
    ASSERT_TRUE(popped());
    // A stored address takes the overlay away without a success text.
    EXPECT_FALSE(VLProgressHUD::sharedHUD()->isVisible());
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0]->superAddressId, 12);
}

struct CheckCase {
    qint64 mode;
    int chosen; // 0 nothing, 1 city, 2 city and community
    const char* phone;
    const char* street;
    const char* text;
};

class DeliveryEditorChecks : public DeliveryEditor, public testing::WithParamInterface<CheckCase> {};

TEST_P(DeliveryEditorChecks, TheFirstFailingCheckShowsItsText) {
    const CheckCase c = GetParam();
    cacheCounties();
    cacheDistricts();
    // Odd modes open with a stored address and even modes without one.
    open(c.mode, c.mode % 2 ? deliveryAddress(12, "王五") : nullptr);
    fill("张三", c.phone, c.street);
    if (c.chosen >= 1) {
        page->chooseCityButtonClick();
        confirmCity();
    }
    if (c.chosen >= 2) {
        page->chooseAreaButtonClick();
        confirmArea();
    }
    page->saveButtonClick();
    EXPECT_EQ(hudText(), QString::fromUtf8(c.text));
}

// Cases follow the page's check order: empty phone, phone format, city, community, then street. In
// mode 3, picking a new city still asks for a community, and mode 0 reaches the street check with
// nothing chosen.
INSTANTIATE_TEST_SUITE_P(Order, DeliveryEditorChecks,
                         testing::Values(CheckCase{2, 0, "", "", "请输入联系电话"},
                                         CheckCase{2, 0, "12345678901", "", "请输入正确手机号码"},
                                         CheckCase{2, 0, "13812345678", "", "请选择所在城市"},
                                         CheckCase{2, 1, "13812345678", "1号", "请选择所在小区"},
                                         CheckCase{3, 1, "13812345678", "1号", "请选择所在小区"},
                                         CheckCase{2, 2, "13812345678", "", "请输入详细地址"},
                                         CheckCase{0, 0, "13812345678", "", "请输入详细地址"}));

TEST_F(DeliveryEditor, TheHubsNewAddressPicksACityThenACommunityOfItsCounty) {
    cacheCounties();
    cacheDistricts();
    open(2);
    EXPECT_EQ(page->title(), "新增地址");
    // A new address opens with the phone field already filled.
    EXPECT_EQ(page->phoneNumberTextField()->text(), "13912345678");
    page->chooseAreaButtonClick();
    // Asking for a community before a city gives a HUD text and opens no sheet.
    EXPECT_EQ(hudText(), "请先选择城市");
    EXPECT_EQ(overlay<ChooseAreaView>(), nullptr);

    page->chooseCityButtonClick();
    confirmCity();
    EXPECT_EQ(page->chooseCityButton()->text(), "无锡市");
    EXPECT_EQ(page->chooseAreaButton()->text(), "点击选择所在小区");
    page->chooseAreaButtonClick();
    auto* area = overlay<ChooseAreaView>();
    ASSERT_NE(area, nullptr);
    // The sheet holds only the chosen county's two communities, in cache order, so row 1 is 惠山新城.
    ASSERT_EQ(area->allDistrictList()->size(), 2);
    EXPECT_EQ(area->allDistrictList()->at(1)->districtName, "惠山新城");
    confirmArea(1);
    EXPECT_EQ(page->chooseAreaButton()->text(), "惠山新城");

    server.setEnvelope(kDeliveryAdd, "000000", QJsonObject{{"customerAddress", deliveryJson(30, "张三")}});
    fill("张三", "13812345678", "8栋");
    page->saveButtonClick();
    const QJsonObject body = lastBody(kDeliveryAdd);
    EXPECT_EQ(body.value("areaId").toString(), "000100020002");
    EXPECT_EQ(body.value("districtId").toInteger(), 3);
    // An add carries no id, and districtId 3 comes from the community picked at row 1.
    EXPECT_FALSE(body.contains("id"));
    ASSERT_TRUE(popped());
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0]->superAddressId, 30);
}

TEST_F(DeliveryEditor, AnEmptyCommunitySheetIsNoChoice) {
    cacheCounties();
    auto list = makeRecordList<VLDistrict>();
    // The only cached community is outside the county the city sheet gives, so the community sheet
    // opens empty.
    list->append(RecordMapper::modelWithJSON<VLDistrict>(district(2, "西湖小区", "000200010001")));
    CacheManager::sharedInstance().setAllOpenDistrictListCache(list);
    open(2);
    fill("张三", "13812345678", "8栋");
    page->chooseCityButtonClick();
    confirmCity();
    page->chooseAreaButtonClick();
    EXPECT_TRUE(overlay<ChooseAreaView>()->allDistrictList()->isEmpty());
    confirmArea();
    page->saveButtonClick();
    EXPECT_EQ(hudText(), "请选择所在小区");
}

// The first request of each list, the editor's own refresh as it opens, is refused; the tap's
// request then brings the list.
TEST_F(DeliveryEditor, WithNothingCachedEachSheetOpensOnceAfterItsListArrives) {
    // Each returned handler keeps its own counter, so the two endpoints each refuse only their
    // first call.
    auto refuseFirst = [](const char* answer) {
        auto count = std::make_shared<std::atomic<int>>(0);
        return [count, answer](const TestServer::Request&) {
            TestServer::Reply reply;
            reply.body = ++*count == 1 ? R"({"code":"000001"})" : answer;
            return reply;
        };
    };
    server.setHandler(
        kOpenCounties,
        refuseFirst(R"({"code":"000000","datas":{"areaList":[{"areaId":"000100020002","name":"惠山区"}]}})"));
    server.setHandler(
        kOpenDistricts,
        refuseFirst(
            R"({"code":"000000","datas":{"districtList":[{"id":3,"name":"惠山新城","areaId":"000100020002"}]}})"));
    open(2);
    // Both refreshes the editor makes on opening are refused before any tap.
    ASSERT_TRUE(server.waitForRequests(1, kOpenCounties));
    ASSERT_TRUE(server.waitForRequests(1, kOpenDistricts));

    page->chooseCityButtonClick();
    ASSERT_TRUE(server.waitForRequests(2, kOpenCounties));
    // The city sheet appears only after the tap's second request brings the list.
    ASSERT_TRUE(ui_test::waitFor([&] { return overlay<ChooseCityView>() != nullptr; }));
    ui_test::settle();
    // Exactly one city sheet is on the overlay after the list arrives.
    EXPECT_EQ(app->window()->overlayLayer()->findChildren<ChooseCityView*>().size(), 1);
    confirmCity();
    page->chooseAreaButtonClick();
    ASSERT_TRUE(ui_test::waitFor([&] { return overlay<ChooseAreaView>() != nullptr; }));
    // The community tap made a second request, since the first was refused.
    EXPECT_EQ(server.requestsTo(kOpenDistricts).size(), 2u);
    EXPECT_EQ(overlay<ChooseAreaView>()->allDistrictList()->size(), 1);
}

struct FailedSave {
    const char* name;
    TestServer::Reply reply;
    const char* text;
};

class DeliveryEditorFailure : public DeliveryEditor, public testing::WithParamInterface<FailedSave> {};

TEST_P(DeliveryEditorFailure, ShowsItsTextAndKeepsThePage) {
    server.setReply(kDeliveryUpdate, GetParam().reply);
    open(3, deliveryAddress(12, "王五"));
    page->saveButtonClick();
    ASSERT_TRUE(waitForHud(QString::fromUtf8(GetParam().text)));
    EXPECT_EQ(nav->topViewController(), page.data());
    EXPECT_TRUE(handed.empty());
}

// A refused code and an HTTP 503 give different texts. In both cases the page stays and no handler
// runs.
INSTANTIATE_TEST_SUITE_P(Replies, DeliveryEditorFailure,
                         testing::Values(FailedSave{"Refused",
                                                    {200, "application/json", R"({"code":"000003"})"},
                                                    "添加错误，请重试"},
                                         FailedSave{"Down", {503, "text/plain", "down"}, "网络错误，请重试"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeliveryEditor, AChangeDrawsTheStoredCityAndCommunityAsChosen) {
    open(3, deliveryAddress(12, "王五"));
    ui_test::settle();
    // Both region buttons must have text and be drawn dark for a change's stored values.
    for (QPushButton* button : {page->chooseCityButton(), page->chooseAreaButton()}) {
        EXPECT_FALSE(button->text().isEmpty()) << button->objectName().toStdString();
        // Placeholder grey (#b5b8be) would stay far lighter than this.
        EXPECT_LT(darkestGreyDrawn(button), 120) << button->objectName().toStdString();
    }
}

// The desktop's default font is far smaller than the form's labels.
TEST_F(DeliveryEditor, FieldsWriteAtTheSizeOfTheirLabelsAndTheBarButtonIsNoSmaller) {
    open(3, deliveryAddress(12, "王五"));
    ui_test::settle();
    auto pixels = [](QWidget* widget) {
        widget->ensurePolished();
        return QFontInfo(widget->font()).pixelSize();
    };
    // Counting the matched labels keeps the test from passing by matching none.
    int labels = 0;
    for (QLabel* label : page->findChildren<QLabel*>()) {
        if (QStringList{"联系人", "联系电话", "详细地址"}.contains(label->text())) {
            EXPECT_EQ(pixels(label), 15) << label->text().toStdString();
            ++labels;
        }
    }
    EXPECT_EQ(labels, 3);
    for (QLineEdit* field :
         {page->usernameTextField(), page->phoneNumberTextField(), page->addressTextField()})
        EXPECT_EQ(pixels(field), 15) << field->objectName().toStdString();
    // The delete button sits on the navigation bar and is found by its object name.
    auto* deleteButton = nav->navigationBar()->findChild<QToolButton*>("rightBarButton");
    ASSERT_NE(deleteButton, nullptr);
    EXPECT_EQ(deleteButton->text(), "删除");
    EXPECT_GE(pixels(deleteButton), 15);
}

TEST_F(DeliveryEditor, ARefusedDeleteLeavesThePageAndAStoredOnePops) {
    open(3, deliveryAddress(12, "王五"));
    server.setEnvelope(kDelete, "000005");
    page->deleteItemClick();
    confirmDelete();
    // The delete body carries only the address id.
    EXPECT_EQ(lastBody(kDelete), QJsonObject({{"addressId", 12}}));
    ASSERT_TRUE(waitForHud("删除失败"));
    // A refused delete shows 删除失败 and runs no handler. The page stays, so the same page can delete
    // again.
    EXPECT_EQ(deletions, 0);
    server.setEnvelope(kDelete, "000000");
    page->deleteItemClick();
    confirmDelete();
    ASSERT_TRUE(popped());
    EXPECT_EQ(deletions, 1);
}

} // namespace
