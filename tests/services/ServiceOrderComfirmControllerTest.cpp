/*
 * Drives the service order confirmation page end to end through the shared server and a scripted
 * payment kit. ConfirmationTest pins the page's clock and gives the user an empty address list,
 * while the server answers the address query with one address. It opens the page on lines that are
 * also the app-wide selection, so changes made on the page show in both. Helpers pick the date,
 * time and address through the UI as a customer does. The tests check the create button's state,
 * the order body, reply handling, the payment hand-off, passed visits, the remark, and edit mode's
 * steppers, deletion and typed quantities.
 */
#include "services/ServiceOrderComfirmController.h"

#include "ServiceFixture.h"
#include "member/PaymentChooseView.h"
#include "member/ServiceAddressViewController.h"
#include "models/VLUser.h"
#include "orders/AddTipMessageViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/TableView.h"
#include "platform/payment/PaymentKit.h"
#include "services/ChooseDateAndTimeTipMessageView.h"
#include "services/DeleteServiceTipMessageView.h"
#include "services/ServiceComfirmEditCell.h"
#include "services/ServiceCountField.h"
#include "services/ServiceCountStepper.h"
#include "support/ScriptedPaymentKit.h"
#include "ui/ParagraphLabel.h"
#include "ui/ServiceEmptyTipView.h"
#include "ui/VLAlertView.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {

using namespace service_test;

// These are further endpoints the page reaches: the address book's query, and the payment request
// sent after an order is created.
const std::string kAddressList = "/customer/queryCustomerAddressList.json";
const std::string kServicePay = "/order/orderPay.json";

// Early on a working day: every visit the picker offers still lies ahead.
const QDateTime kMorning(QDate(2026, 3, 2), QTime(7, 0));

class ConfirmationTest : public ServiceScreen {
public:
    void SetUp() override {
        ServiceScreen::SetUp();
        // Each test starts at kMorning; tests that need a later moment call setClock again.
        setClock(kMorning);
        auto user = std::make_shared<VLUser>();
        // The user's own list starts empty. The single address comes from the server reply
        // scripted below: id 7, city 00010002.
        user->addressList = makeRecordList<VLAddress>();
        Global::sharedInstance().user = user;
        server.setEnvelope(kAddressList, "000000",
                           QJsonObject{{"addressList", QJsonArray{QJsonObject{{"id", 7},
                                                                              {"receiveMan", "A"},
                                                                              {"receivePhone", "1"},
                                                                              {"cityId", "00010002"},
                                                                              {"address", "B"},
                                                                              {"detailAddress", "C"}}}}});
    }

    void TearDown() override {
        // The clock is static on the controller, so it is cleared here before the next test, which
        // may not set one.
        ServiceOrderComfirmController::setClock({});
        ServiceScreen::TearDown();
    }
    void setClock(const QDateTime& at) {
        ServiceOrderComfirmController::setClock([at] { return at; });
    }

    // Opens on these lines, which are also the service selection, as the catalogue leaves them.
    void open(QList<std::shared_ptr<ServiceCategoryModel>> lines) {
        // A fresh list is made each time. The same shared models go into both the page's list and
        // the Global selection, so a count changed through one is seen through the other.
        list = makeRecordList<ServiceCategoryModel>();
        *list = lines;
        *Global::sharedInstance().serviceDateArr = lines;
        page = new ServiceOrderComfirmController;
        page->setDataSourceArr(list);
        // The page sends this back as the order's id, which appears as 11 in the expected bodies.
        page->setSecondId("11");
        push(page);
    }
    void tapRow(int tag) { ui_test::click(page->choiceRow(tag)); }
    ChooseDateAndTimeTipMessageView* picker() { return page->chooseDateAndTimeTipView(); }
    // Row 0 of the date wheel is the first offered day, the one the passed-visit tests treat as
    // today.
    void pickDate(int row = 0) {
        tapRow(ServiceOrderComfirmController::kDateTag);
        turnWheel(picker()->datePicker(), row, 0);
        ui_test::click(picker()->chooseDateView()->findChild<QPushButton*>("saveButton"));
    }
    // Hour rows count up from 8 o'clock; minute row 0 is :00 and row 1 is :30. So (0, 1) shows
    // 08时30分 and (12, 0) is sent as 20:00:00.
    void pickTime(int hour, int minute) {
        tapRow(ServiceOrderComfirmController::kTimeTag);
        turnWheel(picker()->timePicker(), hour, 0);
        turnWheel(picker()->timePicker(), minute, 1);
        ui_test::click(picker()->chooseTimeView()->findChild<QPushButton*>("saveButton"));
    }
    void pickAddress() {
        tapRow(ServiceOrderComfirmController::kAddressTag);
        ServiceAddressViewController* book = nullptr;
        ASSERT_TRUE(ui_test::waitFor([&] {
            book = qobject_cast<ServiceAddressViewController*>(nav->topViewController());
            // Waits until the address book lists the one scripted address before tapping it.
            return book && book->tableView()->numberOfRows(0) == 1;
        }));
        ui_test::settle();
        // Clicks inside the cell at (20, 20), away from its edges, then waits for the book to pop
        // back to the page.
        ui_test::click(book->tableView()->cellForRowAtIndexPath({0, 0}), {20, 20});
        ASSERT_TRUE(ui_test::waitFor([&] { return nav->topViewController() == page.data(); }));
    }
    void fillEverything() {
        pickDate();
        // Fills in date row 0 at 08:30, which lies ahead of kMorning.
        pickTime(0, 1);
        pickAddress();
    }
    void edit() { ui_test::click(page->editButton()); }
    // Settles first so the table has built its cells for the current mode. The cast gives null if
    // the row is not an edit cell.
    ServiceComfirmEditCell* editRow(int row) {
        ui_test::settle();
        return qobject_cast<ServiceComfirmEditCell*>(
            page->categoryListTableView()->cellForRowAtIndexPath({0, row}));
    }
    DeleteServiceTipMessageView* question() { return page->deleteTipView(); }
    QString totals() {
        // Both total labels must agree; the caller checks the returned text.
        EXPECT_EQ(page->serviceTotalPriceLabel()->text(), page->totalMoneyLabel()->text());
        return page->totalMoneyLabel()->text();
    }
    VLAlertView* shownAlert() {
        // Only an alert that is currently shown counts; any other alerts among the window's
        // children are skipped.
        for (auto* alert : app->window()->findChildren<VLAlertView*>())
            if (alert->isShown())
                return alert;
        return nullptr;
    }
    bool handedOff() {
        return ui_test::waitFor([&] {
            // Hand-off means Global's gotoOrderVCSate is 2 and the stack is back at the root page.
            return Global::sharedInstance().gotoOrderVCSate == 2 && nav->topViewController() == root;
        });
    }

    RecordList<ServiceCategoryModel> list;
    // A weak pointer, so a test that deletes the page can see it go.
    QPointer<ServiceOrderComfirmController> page;
};

TEST_F(ConfirmationTest, CreateStaysOffUntilDateTimeAndAddressAreChosen) {
    open({entry(111, "50", 2)});
    // 50 times 2 gives 100.00, shown on both total labels.
    EXPECT_EQ(totals(), "100.00");
    EXPECT_EQ(page->inputTipMessageLabel()->text(), "请输入备注信息");
    pickDate();
    // A date alone is not enough: the button stays disabled and grey.
    EXPECT_FALSE(page->comfirmButton()->isEnabled());
    EXPECT_TRUE(page->comfirmButton()->styleSheet().contains("#dddddd"));
    pickTime(0, 1);
    EXPECT_EQ(page->chooseTimeLabel()->text(), "08时30分");
    EXPECT_FALSE(page->comfirmButton()->isEnabled());
    pickAddress();
    // The label shows receiver, phone, then address joined to detail address: A, 1, B and C give
    // "A 1 BC".
    EXPECT_EQ(page->chooseAddressLabel()->text(), "A 1 BC");
    EXPECT_TRUE(page->comfirmButton()->isEnabled());
    EXPECT_TRUE(page->comfirmButton()->styleSheet().contains("#1a9ef2"));
}

struct BodyCase {
    const char* name;
    QList<std::shared_ptr<ServiceCategoryModel>> lines;
    int hourRow;
    int minuteRow;
    int dateRow;
    const char* remark; // empty: the placeholder stays
    // The clock part of comeTime, built from the hour and minute rows.
    const char* comeTimeClock;
    // The order total as text with two decimals.
    const char* amount;
    // The lines sent, with ids as text and counts as numbers.
    QJsonArray detailList;
};

class ConfirmationBody : public ConfirmationTest, public testing::WithParamInterface<BodyCase> {};

TEST_P(ConfirmationBody, TheOrderCarriesTheVisitTheLinesAndTheirAmount) {
    const BodyCase& c = GetParam();
    // Only the body is checked here, so the create reply just has to let the request go out.
    server.setEnvelope(kCreateOrder, "000001");
    open(c.lines);
    pickDate(c.dateRow);
    pickTime(c.hourRow, c.minuteRow);
    pickAddress();
    if (*c.remark)
        page->inputTipMessageLabel()->setText(QString::fromUtf8(c.remark));
    ui_test::click(page->comfirmButton());
    // cityId is taken from the chosen address rather than the stored county. comeTime joins the
    // picked day's text with the clock.
    QJsonObject expected{{"id", 11},
                         {"cityId", "00010002"},
                         {"comeTime", picker()->dateArr.at(c.dateRow) + " " + c.comeTimeClock},
                         {"addressId", 7},
                         {"amount", c.amount},
                         {"source", 2},
                         {"detailList", c.detailList}};
    // While the placeholder is still shown, no remark key is expected at all.
    if (*c.remark)
        expected.insert("remark", QString::fromUtf8(c.remark));
    EXPECT_EQ(lastBody(kCreateOrder), expected);
}

INSTANTIATE_TEST_SUITE_P(Bodies, ConfirmationBody,
                         testing::Values(BodyCase{"TwoLinesNoRemark",
                                                  {entry(111, "50", 2), entry(1121, "8.5", 1)},
                                                  0,
                                                  1,
                                                  0,
                                                  "",
                                                  "08:30:00",
                                                  "108.50",
                                                  QJsonArray{QJsonObject{{"id", "111"}, {"number", 2}},
                                                             QJsonObject{{"id", "1121"}, {"number", 1}}}},
                                         BodyCase{"EveningWithRemark",
                                                  {entry(121, "80", 1)},
                                                  12,
                                                  0,
                                                  6,
                                                  "请按门铃",
                                                  "20:00:00",
                                                  "80.00",
                                                  QJsonArray{QJsonObject{{"id", "121"}, {"number", 1}}}},
                                         BodyCase{"ALineAtZeroIsNotSent",
                                                  {entry(111, "50", 0), entry(112, "12.25", 2)},
                                                  2,
                                                  0,
                                                  1,
                                                  "",
                                                  "10:00:00",
                                                  "24.50",
                                                  QJsonArray{QJsonObject{{"id", "112"}, {"number", 2}}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// However the payment sheet ends (closed by the customer, paid, or failed), the confirmation hands
// off to the service order list once.
struct HandOffCase {
    const char* name;
    const char* button;
    const char* payCode;   // the server's reply to the payment request
    const char* kitResult; // null: the payment kit is never asked
    // The code handed to the kit along with kitResult.
    int kitCode;
};

class ConfirmationPayment : public ConfirmationTest, public testing::WithParamInterface<HandOffCase> {
public:
    void SetUp() override {
        ConfirmationTest::SetUp();
        // The page reaches the kit through its shared instance. That instance is replaced here
        // with the scripted kit and set back to null before the base TearDown runs.
        PaymentKit::setSharedInstance(&kit);
    }
    void TearDown() override {
        PaymentKit::setSharedInstance(nullptr);
        ConfirmationTest::TearDown();
    }
    ScriptedPaymentKit kit;
};

TEST_P(ConfirmationPayment, AnAcceptedOrderOpensThePaymentSheetAndItsEndHandsOffToTheOrderList) {
    const HandOffCase& c = GetParam();
    int posted = 0;
    QObject observer;
    // Counts posts of the order-list notification, which must arrive once for each way the sheet
    // can end.
    NotificationCenter::defaultCenter().addObserver("kConfirmOrderGotoOrderListNotification", &observer,
                                                    [&](const Notification&) { ++posted; });
    // The create reply carries order 9001, and the pay request must then name that order.
    server.setEnvelope(kCreateOrder, "000000", QJsonObject{{"orderId", 9001}});
    // Only the pay reply code varies between cases. The PaymentRefused case uses a code other than
    // 000000, and the kit is then never asked.
    server.setEnvelope(kServicePay, c.payCode, QJsonObject{{"charge", QJsonObject{{"id", "ch_1"}}}});
    open({entry(111, "50", 1)});
    fillEverything();
    ui_test::click(page->comfirmButton());
    PaymentChooseView* sheet = nullptr;
    ASSERT_TRUE(ui_test::waitFor([&] {
        sheet = app->window()->findChild<PaymentChooseView*>();
        return sheet && sheet->isVisible();
    }));
    // The buttons are found by object name: one closes the sheet, and the others choose one of two
    // payment methods.
    ui_test::click(sheet->findChild<QPushButton*>(c.button));
    if (c.kitResult) {
        // While the kit is waiting for its answer, the order must not yet be handed off.
        ASSERT_TRUE(ui_test::waitFor([&] { return kit.waiting(); }));
        EXPECT_EQ(posted, 0) << "nothing is handed off while the payment runs";
        kit.answer(c.kitResult, c.kitCode);
    }
    ASSERT_TRUE(handedOff());
    // Settles after the hand-off so that a late second post would still be counted.
    ui_test::settle();
    EXPECT_EQ(posted, 1);
    // A closed sheet sends no payment request, so the body is read only when a payment method was
    // chosen.
    if (std::string(c.button) != "cancelButton")
        EXPECT_EQ(lastBody(kServicePay).value("id").toVariant().toLongLong(), 9001);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, ConfirmationPayment,
    testing::Values(HandOffCase{"ClosedByTheCustomer", "cancelButton", "000000", nullptr, 0},
                    HandOffCase{"Paid", "weChatPayButton", "000000", "success", 0},
                    HandOffCase{"PaymentFailed", "payTreasurePayButton", "000000", "fail", 1},
                    HandOffCase{"PaymentRefused", "weChatPayButton", "000007", nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The empty view belongs to the page: it goes with the page instead of staying behind as a hidden
// window of its own.
TEST_F(ConfirmationTest, TheEmptyViewGoesWithItsPage) {
    open({entry(111, "50", 1)});
    // Taken before the page is deleted; the QPointer turns null once the view is destroyed.
    QPointer<ServiceEmptyTipView> empty = page->emptyView();
    ASSERT_FALSE(empty.isNull());
    // The empty view is neither a window of its own nor one of the application's top-level
    // widgets, so deleting the page takes it along.
    EXPECT_FALSE(empty->isWindow());
    const auto windows = QApplication::topLevelWidgets();
    EXPECT_FALSE(windows.contains(empty.data()));
    delete page.data();
    EXPECT_TRUE(empty.isNull());
}

TEST_F(ConfirmationTest, AnUnpaidOrderAsksAndGoToPayHandsOff) {
    // This create reply makes the page show an alert instead of the payment sheet.
    server.setEnvelope(kCreateOrder, "000002");
    open({entry(111, "50", 1)});
    fillEverything();
    ui_test::click(page->comfirmButton());
    ASSERT_TRUE(ui_test::waitFor([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(ui_test::find<ParagraphLabel>(shownAlert(), "titleLabel")->text(),
              "您有未支付订单，暂不能下单");
    // The left button only dismisses: nothing is handed off and the page stays on top.
    shownAlert()->leftButtonClick();
    ui_test::settle();
    EXPECT_EQ(Global::sharedInstance().gotoOrderVCSate, 0);
    EXPECT_EQ(nav->topViewController(), page.data());

    // A second create shows the alert again, and this time its right button hands off to the order
    // list.
    ui_test::click(page->comfirmButton());
    ASSERT_TRUE(ui_test::waitFor([&] { return shownAlert() != nullptr; }));
    shownAlert()->rightButtonClick();
    EXPECT_TRUE(handedOff());
}

struct PassedVisitCase {
    const char* name;
    QDateTime sentAt;
    const char* dateShown;
    const char* timeShown;
};

class ConfirmationPassedVisit : public ConfirmationTest,
                                public testing::WithParamInterface<PassedVisitCase> {};

// The picker offers every hour of today; a visit gone by when the order is sent is the customer's
// to choose again, before the server is asked.
TEST_P(ConfirmationPassedVisit, IsNotSentAndItsRowAsksForANewChoice) {
    const PassedVisitCase& c = GetParam();
    server.setEnvelope(kCreateOrder, "000001");
    open({entry(111, "50", 1)});
    pickDate(0);
    // Hour row 1 and minute row 1 pick 09:30 on today's date.
    pickTime(1, 1);
    pickAddress();
    // Captured to fill the TODAY marker in the expected date text.
    const QString today = picker()->dateArr.at(0);
    // The clock is moved only after every choice is made, so it is the check at send time that
    // rejects the visit.
    setClock(c.sentAt);
    ui_test::click(page->comfirmButton());
    EXPECT_TRUE(waitForHud("服务时间已过，请重新选择"));
    ui_test::settle();
    // The rejection happens on the page: the server receives no create request.
    EXPECT_TRUE(server.requestsTo(kCreateOrder).empty());
    EXPECT_EQ(page->chooseDateLabel()->text(), QString::fromUtf8(c.dateShown).replace("TODAY", today));
    EXPECT_EQ(page->chooseTimeLabel()->text(), QString::fromUtf8(c.timeShown));
    EXPECT_FALSE(page->comfirmButton()->isEnabled());
}

// Traced against the 09:30 visit: 07:00 plus three hours is 10:00, which is past it, and exactly
// 09:30 also counts as gone. A day later the whole date is gone, so the date resets while the time
// stays at 09时30分.
INSTANTIATE_TEST_SUITE_P(
    Visits, ConfirmationPassedVisit,
    testing::Values(
        PassedVisitCase{"AnHourOfTodayGoneBy", kMorning.addSecs(3 * 3600), "TODAY", "请选择服务时间"},
        PassedVisitCase{"TheVeryMinute", QDateTime(kMorning.date(), QTime(9, 30)), "TODAY", "请选择服务时间"},
        PassedVisitCase{"TheDayGoneBy", kMorning.addDays(1), "请选择服务日期", "09时30分"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfirmationTest, ANewTimeAfterAPassedOneIsSent) {
    server.setEnvelope(kCreateOrder, "000001");
    open({entry(111, "50", 1)});
    pickDate(0);
    pickTime(0, 0);
    pickAddress();
    // 08:00 was chosen and it is now 09:10, so the first send is rejected.
    setClock(QDateTime(kMorning.date(), QTime(9, 10)));
    ui_test::click(page->comfirmButton());
    ASSERT_TRUE(waitForHud("服务时间已过，请重新选择"));
    // Hour row 2 gives 10:00, which is ahead of 09:10, and re-enables the button.
    pickTime(2, 0);
    EXPECT_EQ(page->chooseTimeLabel()->text(), "10时00分");
    ASSERT_TRUE(page->comfirmButton()->isEnabled());
    ui_test::click(page->comfirmButton());
    EXPECT_EQ(lastBody(kCreateOrder).value("comeTime"), picker()->dateArr.at(0) + " 10:00:00");
}

TEST_F(ConfirmationTest, ARemarkCutOnTheRemarkPageIsSentWhole) {
    server.setEnvelope(kCreateOrder, "000001");
    open({entry(111, "50", 1)});
    tapRow(ServiceOrderComfirmController::kRemarkTag);
    AddTipMessageViewController* tip = nullptr;
    ASSERT_TRUE(ui_test::waitFor([&] {
        tip = qobject_cast<AddTipMessageViewController*>(nav->topViewController());
        return tip && tip->isVisible();
    }));
    // The kept part is 97 UTF-16 units. The man in the family emoji adds a surrogate pair of two
    // more units and the first joiner one more, so that joiner ends at unit 100.
    const QString kept = QString(97, QChar(u'请'));
    // The limit falls just after the family's first joiner: a cut by count would send a man and a
    // dangling joiner.
    tip->textView()->insertPlainText(kept + QString::fromUtf8("👨‍👩‍👧"));
    tip->comfirm();
    ASSERT_TRUE(ui_test::waitFor([&] { return nav->topViewController() == page.data(); }));
    fillEverything();
    ui_test::click(page->comfirmButton());
    // The whole emoji is dropped, and only the 97 kept characters reach the body.
    EXPECT_EQ(lastBody(kCreateOrder).value("remark"), kept);
}

struct FailureCase {
    const char* name;
    // The status, content type and body the server answers with.
    TestServer::Reply reply;
    const char* text;
};

class ConfirmationFailure : public ConfirmationTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(ConfirmationFailure, AFailedOrderSaysWhyAndThePageStays) {
    server.setReply(kCreateOrder, GetParam().reply);
    open({entry(111, "50", 1)});
    fillEverything();
    ui_test::click(page->comfirmButton());
    EXPECT_TRUE(waitForHud(QString::fromUtf8(GetParam().text)));
    EXPECT_EQ(nav->topViewController(), page.data());
    EXPECT_TRUE(page->comfirmButton()->isEnabled());
}

// A refusal with no message, or with a message of only blank space, shows the generic text. A
// refusal with a message shows that message. An HTTP 500 shows the network text.
INSTANTIATE_TEST_SUITE_P(
    Failures, ConfirmationFailure,
    testing::Values(
        FailureCase{"Refused", {200, "application/json", R"({"code":"000009"})"}, "未知错误，下单失败！"},
        FailureCase{"RefusedWithAReason",
                    {200, "application/json", R"({"code":"000001","message":"服务时间须在今后七天内"})"},
                    "服务时间须在今后七天内"},
        FailureCase{"RefusedWithAnEmptyReason",
                    {200, "application/json", R"({"code":"000001","message":" "})"},
                    "未知错误，下单失败！"},
        FailureCase{"Transport", {500, "text/plain", "down"}, "网络错误，下单失败！"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfirmationTest, PlusAndMinusInEditModeMoveTheTotals) {
    const auto glass = entry(111, "50", 2);
    open({glass, entry(1121, "8.5", 1)});
    edit();
    // The stepper changes the shared model directly: 2 becomes 3, and 3×50 + 8.5 = 158.50.
    ui_test::click(editRow(0)->stepper()->addButton());
    EXPECT_EQ(glass->count, 3);
    EXPECT_EQ(totals(), "158.50");
    ui_test::click(editRow(0)->stepper()->reduceButton());
    // Two minuses bring 3 down to 1 without raising the deletion question, giving 50 + 8.5 =
    // 58.50.
    ui_test::click(editRow(0)->stepper()->reduceButton());
    EXPECT_EQ(glass->count, 1);
    EXPECT_EQ(totals(), "58.50");
    EXPECT_FALSE(question()->isVisible());
}

TEST_F(ConfirmationTest, MinusOnOneAsksCancelKeepsTheLineSureRemovesIt) {
    const auto glass = entry(111, "50", 1);
    open({glass, entry(1121, "8.5", 1)});
    edit();
    // Minus at 1 asks before removing the line, and the stepper already reads 0 while the question
    // is open.
    ui_test::click(editRow(0)->stepper()->reduceButton());
    ASSERT_TRUE(question()->isVisible());
    EXPECT_EQ(editRow(0)->stepper()->text(), "0");
    // Cancel puts 1 back in the stepper and leaves the model and the totals as they were.
    ui_test::click(question()->cancelButton());
    EXPECT_FALSE(question()->isVisible());
    EXPECT_EQ(editRow(0)->stepper()->text(), "1");
    EXPECT_EQ(glass->count, 1);
    EXPECT_EQ(totals(), "58.50");

    ui_test::click(editRow(0)->stepper()->reduceButton());
    // Confirming removes the line from both the page's list and the Global selection, sets its
    // count to 0, and leaves a total of 8.50.
    ui_test::click(question()->sureButton());
    EXPECT_EQ(ids(*list), QStringList{"1121"});
    EXPECT_EQ(selection(), QStringList{"1121"});
    EXPECT_EQ(glass->count, 0);
    EXPECT_EQ(totals(), "8.50");
    EXPECT_EQ(page->categoryListTableView()->numberOfRows(0), 1);
}

TEST_F(ConfirmationTest, DeletingTheLastLineShowsTheEmptyViewWhichLeadsBack) {
    const auto glass = entry(111, "50", 3);
    open({glass});
    edit();
    // The delete button asks the same question even at count 3.
    ui_test::click(editRow(0)->deleteButton());
    ui_test::click(question()->sureButton());
    ASSERT_TRUE(page->emptyView()->isVisible());
    EXPECT_EQ(glass->count, 0);
    EXPECT_EQ(selection(), QStringList());
    // With no lines left, the empty view's button leads back to the root page.
    ui_test::click(page->emptyView()->findChild<QPushButton*>("addMoreButton"));
    EXPECT_TRUE(ui_test::waitFor([&] { return nav->topViewController() == root; }));
}

struct TypedCase {
    const char* name;
    const char* typed;
    QStringList left;
    const char* totals;
    bool empty;
};

class ConfirmationTyping : public ConfirmationTest, public testing::WithParamInterface<TypedCase> {};

TEST_P(ConfirmationTyping, ATypedQuantitySetsTheLineAndZeroOrNothingRemovesIt) {
    open({entry(111, "50", 2)});
    edit();
    ServiceCountField* field = editRow(0)->inputCountTF();
    // Clicking empties the field before typing starts.
    ui_test::click(field);
    EXPECT_EQ(field->text(), "");
    QTest::keyClicks(field, QString::fromUtf8(GetParam().typed));
    // Return ends the edit. Typing 7 gives 7×50 = 350.00; typing nothing removes the only line,
    // leaving 0.00 and the empty view.
    QTest::keyClick(field, Qt::Key_Return);
    ui_test::settle();
    EXPECT_EQ(ids(*list), GetParam().left);
    EXPECT_EQ(totals(), QString::fromUtf8(GetParam().totals));
    EXPECT_EQ(page->emptyView()->isVisible(), GetParam().empty);
}

INSTANTIATE_TEST_SUITE_P(Typing, ConfirmationTyping,
                         testing::Values(TypedCase{"Seven", "7", {"111"}, "350.00", false},
                                         TypedCase{"Nothing", "", {}, "0.00", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfirmationTest, TheRemarkPageFillsTheRemarkAndAClearedRemarkLeavesTheOrderWithoutOne) {
    server.setEnvelope(kCreateOrder, "000001");
    open({entry(111, "50", 1)});
    auto remark = [&](const QString& text) {
        tapRow(ServiceOrderComfirmController::kRemarkTag);
        AddTipMessageViewController* tip = nullptr;
        ASSERT_TRUE(ui_test::waitFor([&] {
            tip = qobject_cast<AddTipMessageViewController*>(nav->topViewController());
            return tip && tip->isVisible();
        }));
        // Replaces the whole text, so an empty string clears an earlier remark.
        tip->textView()->setPlainText(text);
        tip->comfirm();
        ASSERT_TRUE(ui_test::waitFor([&] { return nav->topViewController() == page.data(); }));
    };
    remark("请按门铃");
    EXPECT_EQ(page->inputTipMessageLabel()->text(), "请按门铃");
    remark("");
    // A cleared remark brings the placeholder back, and the body then carries no remark key.
    EXPECT_EQ(page->inputTipMessageLabel()->text(), "请输入备注信息");
    fillEverything();
    ui_test::click(page->comfirmButton());
    EXPECT_FALSE(lastBody(kCreateOrder).contains("remark"));
}

TEST_F(ConfirmationTest, ChoiceRowsWaitUntilTheEditIsSaved) {
    open({entry(111, "50", 1)});
    edit();
    // While editing, both choice rows refuse with a HUD message and open nothing.
    for (int tag : {ServiceOrderComfirmController::kDateTag, ServiceOrderComfirmController::kAddressTag}) {
        // Hiding the HUD before each tap keeps the second wait from matching the text left by the
        // first tap.
        VLProgressHUD::hide();
        tapRow(tag);
        EXPECT_TRUE(waitForHud("请先保存修改"));
    }
    EXPECT_FALSE(picker()->isVisible());
    EXPECT_EQ(nav->topViewController(), page.data());
}

} // namespace
