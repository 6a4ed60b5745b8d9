/*
 * Drives AddressListViewController with a delivery list that answers ids 4 and 5 and a service
 * list that answers id 7. AddressHub sets both envelopes before pushing the hub, because the hub
 * asks for both lists when it shows. It then waits for both requests and for 2 and 1 rows. The
 * tests check the first layout, the tab switch with its sliding underline, adding a service
 * address through its editor and the city sheet, and editing then deleting a delivery address.
 * Each change is checked in both the table and the user's lists in Global.
 */
#include "member/AddressListViewController.h"

#include "AddressFixture.h"
#include "member/ChooseCityView.h"
#include "member/EditSMAddressViewController.h"
#include "member/EditServiceAddressViewController.h"
#include "member/SMAddressViewController.h"
#include "member/ServiceAddressViewController.h"
#include "platform/Animation.h"
#include "platform/ScrollView.h"
#include "platform/TableView.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

using namespace address_test;

class AddressHub : public AddressScreen {
protected:
    void SetUp() override {
        AddressScreen::SetUp();
        server.setEnvelope(
            kDeliveryList, "000000",
            QJsonObject{{"addressList", QJsonArray{deliveryJson(4, "张三"), deliveryJson(5, "李四")}}});
        server.setEnvelope(kServiceList, "000000",
                           QJsonObject{{"addressList", QJsonArray{serviceJson(7, "王五")}}});
        hub = new AddressListViewController;
        push(hub);
        ASSERT_TRUE(server.waitForRequests(1, kDeliveryList));
        ASSERT_TRUE(server.waitForRequests(1, kServiceList));
        ASSERT_TRUE(ui_test::waitFor(
            [&] { return rows(hub->smAddressVC()) == 2 && rows(hub->serviceAddressVC()) == 1; }));
    }
    // Counts section 0 only.
    static int rows(AddressBookViewController* list) { return list->tableView()->numberOfRows(0); }
    static QColor titleColour(QPushButton* button) { return button->palette().color(QPalette::ButtonText); }
    // Returns nullptr when the top screen is of another type; the tests assert against that.
    template <class T> T* topEditor() { return qobject_cast<T*>(nav->topViewController()); }
    // Held in a QPointer so a destroyed hub reads as null instead of dangling.
    QPointer<AddressListViewController> hub;
};

TEST_F(AddressHub, OpensOnTheDeliveryAddressesWithBothListsLoadedAsAddressBooks) {
    EXPECT_EQ(hub->title(), "我的地址");
    EXPECT_EQ(lastBody(kDeliveryList), QJsonObject({{"districtId", 0}}));
    EXPECT_EQ(hub->smAddressVC()->type, 1);
    EXPECT_EQ(hub->serviceAddressVC()->type, 1);
    EXPECT_EQ(hub->contentScrollView()->contentOffset(), QPoint(0, 0));
    // Two pages side by side, each one window wide, with the window's height less 108.
    EXPECT_EQ(hub->contentScrollView()->contentSize(), QSize(2 * Window::kWidth, Window::kHeight - 108));
    EXPECT_TRUE(hub->smAddressVC()->isVisible());
    EXPECT_EQ(hub->smAddressVC()->parentViewController(), nullptr);
}

TEST_F(AddressHub, TabsSwitchThePageAtOnceWhileTheUnderlineSlides) {
    // A duration scale of 1 lets the underline really animate. Right after the click it is still
    // short of half the width, while the page offset has already moved.
    Animation::setDurationScale(1);
    ui_test::click(hub->serviceButton());
    EXPECT_EQ(hub->contentScrollView()->contentOffset(), QPoint(Window::kWidth, 0));
    EXPECT_EQ(titleColour(hub->serviceButton()), QColor("#1A9EF2"));
    EXPECT_EQ(titleColour(hub->supermarketButton()), QColor("#333333"));
    EXPECT_LT(hub->bottomView()->x(), Window::kWidth / 2);
    EXPECT_TRUE(ui_test::waitFor([&] { return hub->bottomView()->x() == Window::kWidth / 2; }));

    ui_test::click(hub->supermarketButton());
    EXPECT_EQ(hub->contentScrollView()->contentOffset(), QPoint(0, 0));
    EXPECT_EQ(titleColour(hub->supermarketButton()), QColor("#1A9EF2"));
    EXPECT_TRUE(ui_test::waitFor([&] { return hub->bottomView()->x() == 0; }));
}

TEST_F(AddressHub, AddingAServiceAddressOpensTheNewAddressEditorAndPutsTheStoredOneFirst) {
    // Adds the county the fixture's defaults name to Global's open counties before the city sheet
    // is used.
    Global::sharedInstance().currentCounties->append(openCounty("000100020001", "锡山区"));
    ui_test::click(hub->serviceButton());
    ui_test::click(hub->serviceAddressVC()->addView());
    auto* editor = topEditor<EditServiceAddressViewController>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->title(), "新增地址");
    editor->usernameTextField()->setText("赵六");
    editor->addressTextField()->setText("东亭路20号");
    editor->chooseCityButtonClick();
    auto* sheet = overlay<ChooseCityView>();
    ASSERT_NE(sheet, nullptr);
    sheet->confirmButtonClick();
    ui_test::settle();
    // Set just before saving so the add request answers with id 20, which must then be first in
    // both the table and user().addressList.
    server.setEnvelope(kServiceAdd, "000000", QJsonObject{{"customerAddress", serviceJson(20, "赵六")}});
    editor->saveButtonClick();
    ASSERT_TRUE(ui_test::waitFor([&] { return nav->topViewController() == hub.data(); }));
    ASSERT_EQ(rows(hub->serviceAddressVC()), 2);
    EXPECT_EQ(user().addressList->at(0)->addressId, 20);
}

TEST_F(AddressHub, ChangingADeliveryAddressOpensModeThreeAndDeletingRemovesExactlyThatRow) {
    // Row 1 is the second delivery address, id 5; deleting it must leave only id 4.
    hub->smAddressVC()->editAddressButtonClick(1);
    auto* editor = topEditor<EditSMAddressViewController>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->editAddressType, 3);
    EXPECT_EQ(editor->address->superAddressId, 5);
    EXPECT_TRUE(editor->chooseCityButton()->isEnabled());
    // The delete envelope is in place before the editor asks, and confirmDelete answers the alert
    // that deleteItemClick raises.
    server.setEnvelope(kDelete, "000000");
    editor->deleteItemClick();
    confirmDelete();
    ASSERT_TRUE(ui_test::waitFor([&] { return nav->topViewController() == hub.data(); }));
    ASSERT_EQ(rows(hub->smAddressVC()), 1);
    EXPECT_EQ(user().superMarketAddress->at(0)->superAddressId, 4);
}

} // namespace
