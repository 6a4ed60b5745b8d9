// A home service ordered and paid against the real back-end: the catalogue of a home category,
// two lines, the confirmation with a visit and a service address, the order, and the payment
// stand-in's page, after which the back-end holds the order as paid.
#include "app/VLNavigationController.h"
#include "core/CacheManager.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "core/UserLoginViewController.h"
#include "member/PaymentChooseView.h"
#include "member/ServiceAddressViewController.h"
#include "models/HomeServiceCategoryModel.h"
#include "models/SMCityModel.h"
#include "models/VLOrder.h"
#include "platform/Application.h"
#include "platform/PickerView.h"
#include "platform/TableView.h"
#include "platform/UserDefaults.h"
#include "platform/Window.h"
#include "platform/payment/ChannelPayPage.h"
#include "platform/payment/PaymentKit.h"
#include "services/ChooseDateAndTimeTipMessageView.h"
#include "services/ServiceCategoryCell.h"
#include "services/ServiceCategoryController.h"
#include "services/ServiceCategoryHeadView.h"
#include "services/ServiceCountStepper.h"
#include "services/ServiceOrderComfirmController.h"
#include "support/BackendLogin.h"
#include "support/BackendServer.h"
#include "support/ReturnsFromPayment.h"
#include "support/UiTest.h"

#include <QJsonArray>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test gets a new Application whose window holds a navigation controller over a blank root,
// with the sample customer logged in through the login screen.
class ServiceOrderEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        // Stops in SetUp when the shared back-end is not running, before any screen is built.
        ASSERT_TRUE(BackendServer::shared().isRunning());
        // Reset before and after each test, so values such as gotoOrderVCSate do not carry over
        // from one test to the next.
        Global::resetSharedInstance();
        app = std::make_unique<Application>();
        app->setDelegate(std::make_unique<ReturnsFromPayment>());
        // The county is stored both in the user defaults and in the cache, so screens reading
        // either of them find the same county.
        UserDefaults::standardUserDefaults().setString(kUDKeyCurrentCountyId, "000100020001");
        auto county = std::make_shared<SMCityModel>();
        county->cityId = "000100020001";
        CacheManager::sharedInstance().saveCommunityInfo(county);
        root = new ViewController;
        nav = new VLNavigationController(root);
        app->window()->setRootViewController(nav);
        app->window()->makeKeyAndVisible();
        presentLoginAndLogIn(root, QString::fromLatin1(kBackendCustomerPhone), true);
    }
    void TearDown() override {
        // The application goes first, and the shared Global is reset only after it.
        app.reset();
        Global::resetSharedInstance();
    }

    // Lets pending UI work settle first; returns null while the top controller is of another type,
    // so it can serve as a waitFor condition.
    template <class T> T* top() {
        ui_test::settle();
        return qobject_cast<T*>(nav->topViewController());
    }
    // Returns the pay button of the first visible payment page, or null while none is visible.
    QPushButton* payPageButton() {
        for (auto* page : app->window()->findChildren<ChannelPayPage*>())
            if (page->isVisible())
                return page->findChild<QPushButton*>("payButton");
        return nullptr;
    }
    // Moves the wheel forward only: each click lands 32 pixels below the component's centre, and
    // the next click waits until the selection has changed. Going from row 0 to row 2 takes two
    // clicks; a wheel already at or past the row is left alone. A failed ASSERT returns from this
    // helper only.
    static void turn(PickerView* wheel, int row, int component) {
        const QRect area = wheel->rectForComponent(component);
        while (wheel->selectedRowInComponent(component) < row) {
            const int from = wheel->selectedRowInComponent(component);
            ui_test::click(wheel, QPoint(area.center().x(), area.center().y() + 32));
            ASSERT_TRUE(ui_test::waitFor([&] { return wheel->selectedRowInComponent(component) != from; }));
        }
    }

    std::unique_ptr<Application> app;
    ViewController* root = nullptr;
    VLNavigationController* nav = nullptr;
};

TEST_F(ServiceOrderEndToEnd, AHomeCategoryLeadsToAPaidServiceOrder) {
    auto category = std::make_shared<HomeServiceCategoryModel>();
    category->categoryId = "1";
    category->name = "家政保洁";
    QPointer<ServiceCategoryController> catalogue = new ServiceCategoryController;
    catalogue->setHidesBottomBarWhenPushed(true);
    catalogue->setDataFromCategoryLevel(1);
    catalogue->setFirstLevelModel(category);
    nav->pushViewController(catalogue, true);
    TableView* table = nullptr;
    // Waits up to ten seconds for the first table to show two sections, which it does only once
    // the catalogue has come from the back-end.
    ASSERT_TRUE(ui_test::waitFor(
        [&] {
            table = catalogue->secondDataShowListArray.value(0);
            return table && table->numberOfSections() == 2;
        },
        10000));
    ui_test::settle();

    // 日常保洁（2小时） twice, and one item of 擦玻璃.
    auto* daily = qobject_cast<ServiceCategoryHeadView*>(table->headerViewForSection(0));
    ASSERT_NE(daily, nullptr);
    ui_test::click(daily->countOperatorView()->addButton());
    ui_test::click(daily->countOperatorView()->addButton());
    // Section 1's rows appear only after its show-more button, so the cell at {1, 0} can be
    // reached.
    ui_test::click(qobject_cast<ServiceCategoryHeadView*>(table->headerViewForSection(1))->showMoreButton());
    ui_test::settle();
    auto* pane = qobject_cast<ServiceCategoryCell*>(table->cellForRowAtIndexPath({1, 0}));
    ASSERT_NE(pane, nullptr);
    ui_test::click(pane->stepper()->addButton());
    EXPECT_EQ(catalogue->totalMoneyLabel()->text(), "¥105.00");

    ui_test::click(catalogue->creatButton());
    ServiceOrderComfirmController* confirmation = nullptr;
    ASSERT_TRUE(
        ui_test::waitFor([&] { return (confirmation = top<ServiceOrderComfirmController>()) != nullptr; }));
    // The confirmation shows the same total, without the currency sign.
    EXPECT_EQ(confirmation->totalMoneyLabel()->text(), "105.00");

    ChooseDateAndTimeTipMessageView* picker = confirmation->chooseDateAndTimeTipView();
    // The final check that comeTime ends in 10:30:00 rests on these date and time wheel positions.
    ui_test::click(confirmation->choiceRow(ServiceOrderComfirmController::kDateTag));
    turn(picker->datePicker(), 1, 0);
    ui_test::click(picker->chooseDateView()->findChild<QPushButton*>("saveButton"));
    ui_test::click(confirmation->choiceRow(ServiceOrderComfirmController::kTimeTag));
    turn(picker->timePicker(), 2, 0);
    turn(picker->timePicker(), 1, 1);
    ui_test::click(picker->chooseTimeView()->findChild<QPushButton*>("saveButton"));
    ui_test::click(confirmation->choiceRow(ServiceOrderComfirmController::kAddressTag));
    ServiceAddressViewController* book = nullptr;
    ASSERT_TRUE(ui_test::waitFor(
        [&] {
            book = top<ServiceAddressViewController>();
            return book && book->tableView()->numberOfRows(0) > 0;
        },
        10000));
    ui_test::settle();
    // Clicks at a point inside the first address row, which selects it and brings the confirmation
    // back to the top.
    ui_test::click(book->tableView()->cellForRowAtIndexPath({0, 0}), {20, 20});
    ASSERT_TRUE(ui_test::waitFor([&] { return top<ServiceOrderComfirmController>() == confirmation; }));
    ASSERT_TRUE(confirmation->comfirmButton()->isEnabled());

    ui_test::click(confirmation->comfirmButton());
    PaymentChooseView* sheet = nullptr;
    ASSERT_TRUE(ui_test::waitFor(
        [&] {
            sheet = app->window()->findChild<PaymentChooseView*>();
            return sheet && sheet->isVisible();
        },
        10000));
    ui_test::click(sheet->findChild<QPushButton*>("weChatPayButton"));
    ASSERT_TRUE(ui_test::waitFor([&] { return payPageButton() != nullptr; }, 10000));
    ui_test::click(payPageButton());
    // The payment is taken as done once the shared state reads 2 and the navigation is back at the
    // catalogue.
    ASSERT_TRUE(ui_test::waitFor(
        [&] {
            return Global::sharedInstance().gotoOrderVCSate == 2 &&
                   nav->topViewController() == catalogue.data();
        },
        10000));

    RecordList<VLOrder> orders;
    bool listed = false;
    // The order list is fetched here directly. Both callbacks set listed, so the wait ends on an
    // error too, and then the empty list fails the next assertion.
    NetworkManager::sharedInstance().undoneOrderListWithSuccess(
        [&](const QJsonObject&, const RecordList<VLOrder>& list) {
            orders = list;
            listed = true;
        },
        [&](const HttpError&) { listed = true; });
    ASSERT_TRUE(ui_test::waitFor([&] { return listed; }, 10000));
    ASSERT_TRUE(orders && !orders->isEmpty());
    // The first unfinished order is taken to be the one just placed.
    const VLOrder& order = *orders->first();
    EXPECT_EQ(order.orderState, 2);
    EXPECT_DOUBLE_EQ(order.amount, 105.0);
    EXPECT_TRUE(order.comeTime.endsWith(" 10:30:00"));
    // Two lines, with counts 2 and 1, as clicked on the catalogue.
    ASSERT_EQ(order.categoryList->size(), 2);
    EXPECT_EQ(order.categoryList->at(0)->count, 2);
    EXPECT_EQ(order.categoryList->at(1)->count, 1);
}

} // namespace
