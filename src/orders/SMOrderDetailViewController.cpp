/*
 * Shows one store order. It asks the server for the order's detail by id, replaces the held record
 * with the fresh one, and fills a scrolling stack of sections plus a pay bar. displayInfo picks
 * the prompt, bar, refund row and right bar item from the order's state; layoutMainView then
 * restacks every section from a top offset and the number of goods lines. Cancel, pay and refund
 * change the held order's state after success, redraw the page and call the matching completion,
 * which runs even if the page has closed. order must be set before the page loads, since
 * requestDetail sends nothing without it.
 */
#include "orders/SMOrderDetailViewController.h"

#include "api/NetworkManager.h"
#include "member/PaymentChooseView.h"
#include "orders/CancelOrderQuestion.h"
#include "orders/SuperCategoryTableViewCell.h"
#include "platform/Images.h"
#include "platform/ScrollView.h"
#include "platform/TableView.h"
#include "platform/Window.h"
#include "ui/LoadingStatusView.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"
#include "ui/VLActionSheet.h"
#include "ui/VLAlertView.h"
#include "ui/VLPhonePromptView.h"
#include "ui/VLProgressHUD.h"

#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

// Fixed heights of the stacked sections. layoutMainView adds them in page order, with kGap between
// most of them.
constexpr int kPromptHeight = 30;
constexpr int kOrderInfoHeight = 112;
constexpr int kLinesTitleHeight = 30;
constexpr int kAmountsHeight = 90;
constexpr int kUserInfoHeight = 70;
constexpr int kGap = 6;

QWidget* hairline(const QString& name, QWidget* parent, int x, int y, int width) {
    auto* line = new QWidget(parent);
    line->setObjectName(name);
    // One device pixel whatever the screen's scale.
    const double scale = parent->devicePixelRatioF() > 0 ? parent->devicePixelRatioF() : 1.0;
    line->setGeometry(x, y, width, qMax(1, int(1.0 / scale)));
    fillBackground(line, hexColor("#dddddd"));
    return line;
}

QWidget* whiteSection(const QString& name, QWidget* parent) {
    auto* view = new QWidget(parent);
    view->setObjectName(name);
    fillBackground(view, Qt::white);
    return view;
}

QLabel* caption(const QString& text, QWidget* parent, const QRect& frame) {
    QLabel* label = plainLabel(QString(), parent, frame, 14);
    label->setText(text);
    return label;
}

QLabel* valueLabel(const QString& name, QWidget* parent, const QRect& frame) {
    QLabel* label = plainLabel(name, parent, frame, 14);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

SMOrderDetailViewController::SMOrderDetailViewController(QWidget* parent) : BackViewController(parent) {}

SMOrderDetailViewController::~SMOrderDetailViewController() {
    // The table is a child widget, so it is deleted only after this destructor's body runs. Until
    // then it is detached from this page as its data source.
    if (tableView)
        tableView->setDataSource(nullptr);
}

void SMOrderDetailViewController::viewDidLoad() {
    BackViewController::viewDidLoad();
    setTitle(QStringLiteral("订单详情"));
    fillBackground(this, hexColor("#eff4f7"));
    buildPage();
    loadingStatusView = new LoadingStatusView(this);
    QPointer<SMOrderDetailViewController> self(this);
    loadingStatusView->setTryAgainClick([self] {
        if (self)
            self->requestDetail();
    });
    // The loading view covers the page until detailArrived or detailFailed replaces it.
    loadingStatusView->showLoadingToView(this);
    requestDetail();
}

void SMOrderDetailViewController::buildPage() {
    mainScrollView = new ScrollView(this);
    mainScrollView->setObjectName(QStringLiteral("mainScrollView"));
    mainScrollView->setBackgroundColor(hexColor("#eff4f7"));
    mainView = new QWidget(mainScrollView->contentView());
    mainView->setObjectName(QStringLiteral("mainView"));

    // The prompt sits at the very top of mainView. When it shows, m_orderInfoTop moves the order
    // section below it.
    promptLabel =
        plainLabel(QStringLiteral("promptLabel"), mainView, QRect(0, 0, Window::kWidth, kPromptHeight), 13);
    promptLabel->setAlignment(Qt::AlignCenter);
    promptLabel->setAutoFillBackground(true);
    fillBackground(promptLabel, hexColor("#FFF6E5"));
    setLabelTextColor(promptLabel, hexColor("#FF5A00"));

    orderInfoView = whiteSection(QStringLiteral("orderInfoView"), mainView);
    orderNumberLabel =
        plainLabel(QStringLiteral("orderNumberLabel"), orderInfoView, QRect(12, 0, 250, 36), 14);
    // The state label spans x 263 to 363, ending where the 351-wide lines that start at x 12 end.
    orderStateLabel = valueLabel(QStringLiteral("orderStateLabel"), orderInfoView, QRect(263, 0, 100, 36));
    setLabelTextColor(orderStateLabel, hexColor("#1A9EF2"));
    hairline(QStringLiteral("orderInfoLineView"), orderInfoView, 12, 36, Window::kWidth - 12);
    orderDateLabel = plainLabel(QStringLiteral("orderDateLabel"), orderInfoView, QRect(12, 40, 351, 22), 13);
    deliveryTimeLabel =
        plainLabel(QStringLiteral("deliveryTimeLabel"), orderInfoView, QRect(12, 62, 351, 22), 13);
    remarkLabel = plainLabel(QStringLiteral("remarkLabel"), orderInfoView, QRect(12, 84, 351, 22), 13);
    for (QLabel* label : {orderDateLabel, deliveryTimeLabel, remarkLabel})
        setLabelTextColor(label, hexColor("#747474"));

    auto* linesTitle = whiteSection(QStringLiteral("linesTitleView"), mainView);
    caption(QStringLiteral("商品清单"), linesTitle, QRect(12, 0, 200, kLinesTitleHeight));
    hairline(QStringLiteral("categoryLineView"), linesTitle, 0, kLinesTitleHeight - 1, Window::kWidth);
    linesTitle->resize(Window::kWidth, kLinesTitleHeight);

    tableView = new TableView(mainView);
    tableView->setObjectName(QStringLiteral("tableView"));
    // The table never scrolls by itself: layoutMainView makes it as tall as all its rows, and the
    // outer scroll view scrolls the whole page.
    tableView->setScrollEnabled(false);
    tableView->setAllowsSelection(false);
    tableView->setRowHeight(kLineHeight);
    tableView->registerCell(SuperCategoryTableViewCell::kReuseIdentifier,
                            [] { return new SuperCategoryTableViewCell; });
    // The page serves the table from categroyList through numberOfRows and cellForRow.
    tableView->setDataSource(this);

    auto* amountsView = whiteSection(QStringLiteral("amountsView"), mainView);
    amountsView->resize(Window::kWidth, kAmountsHeight);
    hairline(QStringLiteral("amountsLineView"), amountsView, 0, 0, Window::kWidth);
    caption(QStringLiteral("商品总额"), amountsView, QRect(12, 0, 150, 30));
    totalAmountLabel = valueLabel(QStringLiteral("totalAmountLabel"), amountsView, QRect(213, 0, 150, 30));
    caption(QStringLiteral("优惠券"), amountsView, QRect(12, 30, 150, 30));
    couponAmountLabel = valueLabel(QStringLiteral("couponAmountLabel"), amountsView, QRect(213, 30, 150, 30));
    caption(QStringLiteral("实付款"), amountsView, QRect(12, 60, 150, 30));
    amountLabel = valueLabel(QStringLiteral("amountLabel"), amountsView, QRect(213, 60, 150, 30));
    setLabelTextColor(amountLabel, hexColor("#FF5A00"));

    userInfoView = whiteSection(QStringLiteral("userInfoView"), mainView);
    userNamePhoneLable =
        plainLabel(QStringLiteral("userNamePhoneLable"), userInfoView, QRect(12, 8, 351, 24), 14);
    addressLabel = plainLabel(QStringLiteral("addressLabel"), userInfoView, QRect(12, 34, 351, 30), 13);
    addressLabel->setWordWrap(true);
    setLabelTextColor(addressLabel, hexColor("#747474"));

    refundButton = new QPushButton(QStringLiteral("申请退款"), mainView);
    refundButton->setObjectName(QStringLiteral("refundButton"));
    refundButton->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: white; color: #1A9EF2; font-size: 15px; }"));
    connect(refundButton, &QPushButton::clicked, this, &SMOrderDetailViewController::refundButtonClick);
    // These lines are created at y 0; layoutMainView places them at the top and bottom edges of
    // the refund row.
    refundLineTopView = hairline(QStringLiteral("refundLineTopView"), mainView, 0, 0, Window::kWidth);
    refundLineBottomView = hairline(QStringLiteral("refundLineBottomView"), mainView, 0, 0, Window::kWidth);

    // The pay bar is a child of the page, not of the scroll view, so it stays fixed at the bottom
    // while the content scrolls.
    bottomView = whiteSection(QStringLiteral("bottomView"), this);
    hairline(QStringLiteral("lineView"), bottomView, 0, 0, Window::kWidth);
    caption(QStringLiteral("实付款："), bottomView, QRect(12, 0, 70, kBarHeight));
    payAmountLabel =
        plainLabel(QStringLiteral("payAmountLabel"), bottomView, QRect(80, 0, 150, kBarHeight), 16, true);
    setLabelTextColor(payAmountLabel, hexColor("#FF5A00"));
    gotoPaymentButton = new QPushButton(QStringLiteral("去支付"), bottomView);
    gotoPaymentButton->setObjectName(QStringLiteral("gotoPaymentButton"));
    gotoPaymentButton->setGeometry(Window::kWidth - 120, 0, 120, kBarHeight);
    gotoPaymentButton->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: #1A9EF2; color: white; font-size: 16px; }"));
    connect(gotoPaymentButton, &QPushButton::clicked, this,
            &SMOrderDetailViewController::gotoPaymentButtonClick);
    // Every part that depends on the order's state starts hidden; displayInfo shows the ones the
    // state needs.
    bottomView->hide();
    promptLabel->hide();
    refundButton->hide();
    refundLineTopView->hide();
    refundLineBottomView->hide();
    // This first layout has no goods lines and no refund row.
    layoutMainView();
}

void SMOrderDetailViewController::resizeEvent(QResizeEvent* event) {
    BackViewController::resizeEvent(event);
    layoutMainView();
    // The loading view is resized with the page only while it is showing.
    if (loadingStatusView && loadingStatusView->isVisible())
        loadingStatusView->setGeometry(rect());
}

void SMOrderDetailViewController::layoutMainView() {
    // resizeEvent can arrive before buildPage has run. Until mainView exists there is nothing to
    // lay out.
    if (!mainView)
        return;
    // The scroll view gives up the bar's height only while the pay bar shows, so the last section
    // is never hidden under it.
    const int barHeight = m_payBarShown ? kBarHeight : 0;
    mainScrollView->setGeometry(0, 0, width(), height() - barHeight);
    bottomView->setGeometry(0, height() - kBarHeight, width(), kBarHeight);

    // Worked stack with the prompt shown: the order section runs from 36 to 148, the lines title
    // starts at 154 and the table at 184. The amounts sit at 184 plus rows × kLineHeight, and the
    // user section 96 below them (90 + 6).
    int y = m_orderInfoTop;
    orderInfoView->setGeometry(0, y, Window::kWidth, kOrderInfoHeight);
    y += kOrderInfoHeight + kGap;
    // The lines title and amounts views are found by the object names set in buildPage, so those
    // names must stay in step.
    mainView->findChild<QWidget*>(QStringLiteral("linesTitleView"))->move(0, y);
    y += kLinesTitleHeight;
    const int tableHeight = int(categroyList->size()) * kLineHeight;
    tableView->setGeometry(0, y, Window::kWidth, tableHeight);
    y += tableHeight;
    mainView->findChild<QWidget*>(QStringLiteral("amountsView"))->move(0, y);
    y += kAmountsHeight + kGap;
    userInfoView->setGeometry(0, y, Window::kWidth, kUserInfoHeight);
    y += kUserInfoHeight + kGap;
    // When refundButtonHeight is 0, the refund row takes no space, and the total height ends at
    // the user section plus its gap.
    refundButton->setGeometry(0, y, Window::kWidth, refundButtonHeight);
    refundLineTopView->move(0, y);
    // The bottom hairline sits flush with the refund row's lower edge.
    refundLineBottomView->move(0, y + refundButtonHeight - refundLineBottomView->height());
    y += refundButtonHeight;

    // The content size equals the stacked height, so scrolling reaches the last section.
    mainView->setGeometry(0, 0, Window::kWidth, y);
    mainScrollView->setContentSize(QSize(Window::kWidth, y));
}

void SMOrderDetailViewController::requestDetail() {
    // Nothing is sent when there is no order or a request is already out.
    if (!order || m_requesting)
        return;
    m_requesting = true;
    QPointer<SMOrderDetailViewController> self(this);
    NetworkManager::sharedInstance().superOrderDetailWithOrderId(
        order->orderId,
        [self](const QJsonObject& reply) {
            if (!self)
                return;
            // The flag clears before the reply is handled, so the error view's retry can ask
            // again.
            self->m_requesting = false;
            if (NetworkManager::succeeded(reply))
                self->detailArrived(reply);
            else
                self->detailFailed();
        },
        [self](const HttpError&) {
            if (!self)
                return;
            self->m_requesting = false;
            self->detailFailed();
        });
}

void SMOrderDetailViewController::detailArrived(const QJsonObject& reply) {
    // Reads datas.orderDetail. A missing key at either level yields a value that fails isObject.
    const QJsonValue detail =
        reply.value(QLatin1String("datas")).toObject().value(QLatin1String("orderDetail"));
    // Without the order the server's reply has nothing to show; the page keeps the row's record.
    if (detail.isObject()) {
        auto fresh = RecordMapper::modelWithJSON<VLSuperOrder>(detail.toObject());
        // Both the goods list and the held record come from the reply. Later cancel, pay and
        // refund act on this new shared record.
        categroyList = fresh->categoryList;
        order = fresh;
    }
    // Success shows even when the reply had no order; the page then fills from the record it
    // already held.
    loadingStatusView->showSuccess();
    displayInfo();
}

void SMOrderDetailViewController::detailFailed() {
    // The right bar item is removed, so no cancel or phone action runs on a page whose detail did
    // not load.
    setRightItem(RightItem::None);
    loadingStatusView->showNetworkError();
}

void SMOrderDetailViewController::displayInfo() {
    const VLSuperOrder& shown = *order;
    orderNumberLabel->setText(QStringLiteral("订单编号：%1").arg(shown.orderNumber));
    orderDateLabel->setText(QStringLiteral("下单时间：%1").arg(shown.comeTime));
    deliveryTimeLabel->setText(QStringLiteral("配送时间：%1").arg(shown.deliveryTime));
    setElidedText(remarkLabel, shown.remark.isEmpty() ? QStringLiteral("备注：无")
                                                      : QStringLiteral("备注：%1").arg(shown.remark));
    // An amount of 12.5 shows as ￥12.50.
    const QString payable = QStringLiteral("￥%1").arg(shown.amount, 0, 'f', 2);
    amountLabel->setText(payable);
    payAmountLabel->setText(payable);
    couponAmountLabel->setText(QStringLiteral("-￥%1").arg(shown.couponAmount, 0, 'f', 2));
    // The goods total is what was paid plus the coupon: 12.50 paid with a 3.00 coupon shows
    // ￥15.50.
    totalAmountLabel->setText(QStringLiteral("￥%1").arg(shown.amount + shown.couponAmount, 0, 'f', 2));
    userNamePhoneLable->setText(QStringLiteral("%1 %2").arg(shown.userName, shown.userPhone));
    addressLabel->setText(shown.address + shown.detailAddress);
    orderStateLabel->setText(VLSuperOrder::stateText(shown.orderState));

    bool prompt = false;
    bool refund = false;
    // The flag is reset on every call, so a state that changes after payment or a cancel hides the
    // pay bar again.
    m_payBarShown = false;
    RightItem item = RightItem::None;
    // Unpaid gets the prompt, the pay bar and a cancel item. Paid gets the refund row and the
    // phone item; delivering gets only the phone item. Refunding and refunded get the refund
    // prompt. Any other state shows none of these parts.
    switch (shown.orderState) {
    case VLSuperOrder::kUnpaid:
        prompt = true;
        // Written once: the text does not count down while the page is open.
        promptLabel->setText(QStringLiteral("还剩%1分未支付订单将被自动取消").arg(shown.countdown));
        m_payBarShown = true;
        item = RightItem::CancelOrder;
        break;
    case VLSuperOrder::kPaid:
        refund = true;
        item = RightItem::PhoneHelp;
        break;
    case VLSuperOrder::kDelivering:
        item = RightItem::PhoneHelp;
        break;
    case VLSuperOrder::kRefunding:
    case VLSuperOrder::kRefunded:
        prompt = true;
        promptLabel->setText(QStringLiteral("订单已取消，退款将原路返回到您支付账户中。"));
        break;
    default:
        break;
    }
    promptLabel->setVisible(prompt);
    // 36 is the 30-point prompt plus a 6-point gap; without the prompt, only the 6-point gap
    // remains above the order section.
    m_orderInfoTop = prompt ? 36 : 6;
    bottomView->setVisible(m_payBarShown);
    refundButtonHeight = refund ? kBarHeight : 0;
    refundButton->setVisible(refund);
    refundLineTopView->setVisible(refund);
    refundLineBottomView->setVisible(refund);
    setRightItem(item);

    // The table is reloaded before layoutMainView, which sizes it from the same categroyList.
    tableView->reloadData();
    layoutMainView();
}

void SMOrderDetailViewController::setRightItem(RightItem item) {
    m_rightItem = item;
    QPointer<SMOrderDetailViewController> self(this);
    switch (item) {
    case RightItem::None:
        // An empty optional removes the right bar button.
        navigationItem()->setRightBarButtonItem(std::nullopt);
        break;
    case RightItem::CancelOrder:
        navigationItem()->setRightBarButtonItem(BarButtonItem::withTitle(QStringLiteral("取消订单"), [self] {
            if (self)
                self->cancelOrderItemClick();
        }));
        break;
    case RightItem::PhoneHelp:
        navigationItem()->setRightBarButtonItem(
            BarButtonItem::withImage(imageNamed(QStringLiteral("nav_phone"), QSize(22, 22)), [self] {
                if (self)
                    self->phoneHelpButtonItemClick();
            }));
        break;
    }
}

int SMOrderDetailViewController::numberOfRows(TableView&, int) {
    // The table has one section, so the section argument is not read.
    return int(categroyList->size());
}

TableViewCell* SMOrderDetailViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto* cell = static_cast<SuperCategoryTableViewCell*>(
        table.dequeueReusableCell(SuperCategoryTableViewCell::kReuseIdentifier));
    // The row is below categroyList's size, since numberOfRows reported that size.
    cell->fillDataWith(*categroyList->at(indexPath.row));
    return cell;
}

void SMOrderDetailViewController::cancelOrderItemClick() {
    QPointer<SMOrderDetailViewController> self(this);
    // cancelOrder is passed to askToCancelOrder as its callback and runs only if the page still
    // exists.
    askToCancelOrder([self] {
        if (self)
            self->cancelOrder();
    });
}

void SMOrderDetailViewController::cancelOrder() {
    VLProgressHUD::showLoadingText(QStringLiteral("加载中..."));
    // The list still hears of an accepted cancel when the page was closed in the meantime.
    QPointer<SMOrderDetailViewController> self(this);
    // The shared order and the completion are copied into the reply handler, so the state change
    // and the report still happen if the page closes first.
    const std::shared_ptr<VLSuperOrder> cancelled = order;
    const std::function<void()> completion = cancelOrderCompletion;
    NetworkManager::sharedInstance().cancelSuperOrderWithOrderId(
        cancelled->orderId,
        [self, cancelled, completion](const QJsonObject& reply) {
            if (!NetworkManager::succeeded(reply)) {
                VLProgressHUD::showFailureText(QStringLiteral("取消失败"));
                return;
            }
            VLProgressHUD::showSuccessText(QStringLiteral("取消成功"));
            if (completion)
                completion();
            // The state changes on the shared record after the completion has run. A cancelled
            // order falls to the default case in displayInfo: no prompt, pay bar, refund row or
            // right item.
            cancelled->orderState = VLSuperOrder::kCancelled;
            if (self)
                self->displayInfo();
        },
        [](const HttpError&) { VLProgressHUD::showFailureText(QStringLiteral("取消失败")); });
}

void SMOrderDetailViewController::gotoPaymentButtonClick() {
    auto* sheet = new PaymentChooseView(order->orderId, 1);
    sheet->show();
    QPointer<SMOrderDetailViewController> self(this);
    const std::shared_ptr<VLSuperOrder> paid = order;
    const std::function<void()> completion = paymentCompletion;
    // A successful payment marks the shared record paid, which brings the refund row and phone
    // item if the page is still open, and then reports through the completion.
    sheet->setPaymentSuccessHandler([self, paid, completion] {
        paid->orderState = VLSuperOrder::kPaid;
        if (self)
            self->displayInfo();
        if (completion)
            completion();
    });
    // Errors and cancels leave the order unpaid and the page as it was.
    sheet->setPaymentErrorHandler([] {});
    sheet->setPaymentCancelHandler([] {});
}

void SMOrderDetailViewController::refundButtonClick() {
    auto* alert =
        new VLAlertView(QStringLiteral("确定申请退款？"), QStringLiteral("取消"), QStringLiteral("确定"));
    QPointer<SMOrderDetailViewController> self(this);
    alert->setButtonClick([self](int index) {
        // Index 1 starts the refund; any other index does nothing.
        if (self && index == 1)
            self->refundOrder();
    });
    alert->show();
}

void SMOrderDetailViewController::refundOrder() {
    VLProgressHUD::showLoadingText(QStringLiteral("加载中..."));
    QPointer<SMOrderDetailViewController> self(this);
    const std::shared_ptr<VLSuperOrder> refunded = order;
    const std::function<void()> completion = refundOrderCompletion;
    NetworkManager::sharedInstance().superOrderRefundWithOrderId(
        refunded->orderId,
        [self, refunded, completion](const QJsonObject& reply) {
            if (!NetworkManager::succeeded(reply)) {
                VLProgressHUD::showFailureText(QStringLiteral("申请失败"));
                return;
            }
            VLProgressHUD::showSuccessText(QStringLiteral("申请成功"));
            // A refunding order shows the cancel prompt, with no refund row, pay bar or right
            // item.
            refunded->orderState = VLSuperOrder::kRefunding;
            if (self)
                self->displayInfo();
            if (completion)
                completion();
        },
        [](const HttpError&) { VLProgressHUD::showFailureText(QStringLiteral("申请失败")); });
}

void SMOrderDetailViewController::phoneHelpButtonItemClick() {
    auto* sheet =
        new VLActionSheet({QStringLiteral("联系商家（取消订单）"), QStringLiteral("联系客服（投诉建议）")},
                          hexColor("#1A9EF2"));
    QPointer<SMOrderDetailViewController> self(this);
    sheet->setButtonClickIndexHandler([self](int index) {
        if (!self)
            return;
        // Index 0 calls the shop's number from the held order; index 1 calls the service hotline.
        if (index == 0)
            self->dial(self->order->shopPhone);
        else if (index == 1)
            self->dial(kServiceHotline);
    });
    sheet->show();
}

void SMOrderDetailViewController::dial(const QString& number) {
    // The shop's number comes from the server and reaches the dialler inside a URL: only a plain
    // phone number goes.
    VLPhonePromptView::dial(number);
}
