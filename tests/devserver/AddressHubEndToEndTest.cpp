// The address hub against the real back-end: a logged-in customer adds, changes and deletes a
// service address and a delivery address, picking regions and a community on the sheets.
#include "app/VLNavigationController.h"
#include "core/Global.h"
#include "core/UserLoginViewController.h"
#include "member/AddressListViewController.h"
#include "member/ChooseAreaView.h"
#include "member/ChooseCityView.h"
#include "member/EditSMAddressViewController.h"
#include "member/EditServiceAddressViewController.h"
#include "member/SMAddressViewController.h"
#include "member/ServiceAddressViewController.h"
#include "platform/Application.h"
#include "platform/TableView.h"
#include "platform/Window.h"
#include "support/BackendLogin.h"
#include "support/BackendServer.h"
#include "support/SharedApiServer.h"
#include "support/UiTest.h"
#include "ui/VLAlertView.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test gets a new Application and Global. It logs the back-end's customer in through the
// login screen and starts with the address hub on top of the navigation stack.
class AddressHubEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(BackendServer::shared().isRunning());
        // Cleared before the Application exists, so the login fills a fresh user.
        Global::resetSharedInstance();
        app = std::make_unique<Application>();
        root = new ViewController;
        nav = new VLNavigationController(root);
        app->window()->setRootViewController(nav);
        app->window()->makeKeyAndVisible();
        presentLoginAndLogIn(root, QString::fromLatin1(kBackendCustomerPhone), true);
        // A null user means the login did not finish; every test reads that user's address lists.
        ASSERT_TRUE(Global::sharedInstance().user);

        // hub is a QPointer, so if the controller is deleted it turns null and the top-of-stack
        // checks fail instead of reading freed memory.
        hub = new AddressListViewController;
        nav->pushViewController(hub, true);
        ASSERT_TRUE(ui_test::waitFor([&] { return nav->topViewController() == hub.data(); }));
    }
    void TearDown() override {
        // The application and its windows go first, then Global is cleared again, so the next test
        // starts with no user.
        app.reset();
        Global::resetSharedInstance();
    }

    // Searches the overlay layer for sheets of type T and returns the last shown one in
    // findChildren order, or nullptr when none of them is shown.
    template <class T> T* shown() {
        T* found = nullptr;
        for (auto* sheet : app->window()->overlayLayer()->findChildren<T*>())
            if (sheet->isShown())
                found = sheet;
        return found;
    }
    // The login and the hub each load the address lists. A customer edits once they are shown; a
    // list still on its way would come in after the edit and show the list as it was before it.
    static bool listsLoaded() {
        return ui_test::waitFor([] { return !shared_api::SettleAtTestEnd::inFlight(); }, 10000);
    }
    // Lets pending events run so a pushed editor becomes the top, then casts it; the result is
    // nullptr when the top is some other controller.
    template <class T> T* editor() {
        ui_test::settle();
        return qobject_cast<T*>(nav->topViewController());
    }
    // Saves and deletes pop back to the hub after a round trip, so this waits up to 10 s.
    bool backAtHub() {
        return ui_test::waitFor([&] { return nav->topViewController() == hub.data(); }, 10000);
    }
    // Presses the right button of the alert that deleteItemClick brings up.
    void confirmDelete() {
        ASSERT_TRUE(ui_test::waitFor([&] { return shown<VLAlertView>() != nullptr; }));
        shown<VLAlertView>()->rightButtonClick();
    }
    // The phone is the same for every address; only the name and the street differ.
    static void fill(QLineEdit* name, QLineEdit* phone, QLineEdit* street, const QString& who,
                     const QString& where) {
        name->setText(who);
        phone->setText("13912345678");
        street->setText(where);
    }

    std::unique_ptr<Application> app;
    ViewController* root = nullptr;
    VLNavigationController* nav = nullptr;
    QPointer<AddressListViewController> hub;
};

TEST_F(AddressHubEndToEnd, AServiceAddressIsAddedChangedAndDeleted) {
    auto& addresses = *Global::sharedInstance().user->addressList;
    ASSERT_TRUE(ui_test::waitFor([] { return !Global::sharedInstance().currentCounties->isEmpty(); }, 10000));
    ui_test::click(hub->serviceButton());
    ASSERT_TRUE(listsLoaded());
    // Counted only after listsLoaded, so a list that comes in late cannot change the baseline.
    const qsizetype before = addresses.size();

    ui_test::click(hub->serviceAddressVC()->addView());
    auto* add = editor<EditServiceAddressViewController>();
    ASSERT_NE(add, nullptr);
    fill(add->usernameTextField(), add->phoneNumberTextField(), add->addressTextField(), "赵六",
         "东亭路20号");
    add->chooseCityButtonClick();
    ASSERT_TRUE(ui_test::waitFor([&] { return shown<ChooseCityView>() != nullptr; }));
    // Confirms whatever the city sheet already has selected; no region is picked by hand.
    shown<ChooseCityView>()->confirmButtonClick();
    add->saveButtonClick();
    ASSERT_TRUE(backAtHub());
    // The new address is expected at the front, which is why its id and name are read from
    // first().
    ASSERT_EQ(addresses.size(), before + 1);
    const qint64 id = addresses.first()->addressId;
    EXPECT_NE(id, 0);
    EXPECT_EQ(addresses.first()->userName, "赵六");

    // Row 0 is the address just added, as the checks on first() assume.
    hub->serviceAddressVC()->editAddressButtonClick(0);
    auto* change = editor<EditServiceAddressViewController>();
    ASSERT_NE(change, nullptr);
    change->usernameTextField()->setText("赵六六");
    change->saveButtonClick();
    ASSERT_TRUE(backAtHub());
    // The same id after saving means the change updated the address and did not add another.
    EXPECT_EQ(addresses.first()->addressId, id);
    EXPECT_EQ(addresses.first()->userName, "赵六六");

    hub->serviceAddressVC()->editAddressButtonClick(0);
    auto* remove = editor<EditServiceAddressViewController>();
    ASSERT_NE(remove, nullptr);
    remove->deleteItemClick();
    confirmDelete();
    ASSERT_TRUE(backAtHub());
    EXPECT_EQ(addresses.size(), before);
    // The hub's table has to follow the model too, with section 0 back to the old row count.
    EXPECT_EQ(hub->serviceAddressVC()->tableView()->numberOfRows(0), before);
}

// The delivery address also needs a community from the area sheet, which opens after the city is
// confirmed.
TEST_F(AddressHubEndToEnd, ADeliveryAddressIsAddedInAPickedCommunityChangedAndDeleted) {
    auto& addresses = *Global::sharedInstance().user->superMarketAddress;
    // Rows in the delivery table show that its list arrived; listsLoaded then waits out any other
    // request still running.
    ASSERT_TRUE(
        ui_test::waitFor([&] { return hub->smAddressVC()->tableView()->numberOfRows(0) > 0; }, 10000));
    ASSERT_TRUE(listsLoaded());
    const qsizetype before = addresses.size();

    ui_test::click(hub->smAddressVC()->addView());
    auto* add = editor<EditSMAddressViewController>();
    ASSERT_NE(add, nullptr);
    // The editor opened from the delivery tab must be in delivery mode, editAddressType 2.
    EXPECT_EQ(add->editAddressType, 2);
    fill(add->usernameTextField(), add->phoneNumberTextField(), add->addressTextField(), "钱七", "9幢101室");
    add->chooseCityButtonClick();
    ASSERT_TRUE(ui_test::waitFor([&] { return shown<ChooseCityView>() != nullptr; }, 10000));
    shown<ChooseCityView>()->confirmButtonClick();
    add->chooseAreaButtonClick();
    ASSERT_TRUE(ui_test::waitFor([&] { return shown<ChooseAreaView>() != nullptr; }, 10000));
    auto* area = shown<ChooseAreaView>();
    // The test expects a confirm with no pick to take the first listed community, and checks the
    // saved address against that name.
    ASSERT_FALSE(area->allDistrictList()->isEmpty());
    const QString community = area->allDistrictList()->first()->districtName;
    area->confirmButtonClick();
    add->saveButtonClick();
    ASSERT_TRUE(backAtHub());
    ASSERT_EQ(addresses.size(), before + 1);
    // Kept to show that the change below keeps the same delivery address.
    const qint64 id = addresses.first()->superAddressId;
    EXPECT_EQ(addresses.first()->districtName, community);

    hub->smAddressVC()->editAddressButtonClick(0);
    auto* change = editor<EditSMAddressViewController>();
    ASSERT_NE(change, nullptr);
    change->addressTextField()->setText("9幢102室");
    change->saveButtonClick();
    ASSERT_TRUE(backAtHub());
    EXPECT_EQ(addresses.first()->superAddressId, id);
    EXPECT_EQ(addresses.first()->detailAddress, "9幢102室");

    hub->smAddressVC()->editAddressButtonClick(0);
    auto* remove = editor<EditSMAddressViewController>();
    ASSERT_NE(remove, nullptr);
    remove->deleteItemClick();
    confirmDelete();
    ASSERT_TRUE(backAtHub());
    EXPECT_EQ(addresses.size(), before);
}

} // namespace
