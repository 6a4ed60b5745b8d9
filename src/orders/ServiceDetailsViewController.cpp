/*
 * Shows one service order in full after asking the server for it again: number, customer, address,
 * time and remark, a five-step progress strip with the worker's row, the service items, the total
 * and a row that offers the hotline. viewDidLoad builds every widget once in initUI and then calls
 * loadData. A successful reply replaces order and categroyList. displayInfo then sets the texts
 * and step colours, picks which bottom button and right item show, and sets the heights that
 * layoutMainView and resetMainViewHeight turn into positions and content size. Cancel, payment and
 * review change the held record in place and call displayInfo again only while the page still
 * exists.
 */
#include "orders/ServiceDetailsViewController.h"

#include "api/NetworkManager.h"
#include "member/PaymentChooseView.h"
#include "orders/CancelOrderQuestion.h"
#include "orders/CategoryTableViewCell.h"
#include "orders/ReviewServiceViewController.h"
#include "orders/SMOrderDetailViewController.h"
#include "orders/ServiceOrderListPages.h"
#include "platform/Images.h"
#include "platform/NavigationController.h"
#include "platform/NotificationCenter.h"
#include "platform/ScrollView.h"
#include "platform/TableView.h"
#include "platform/Window.h"
#include "ui/LoadingStatusView.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"
#include "ui/VLPhonePromptView.h"
#include "ui/VLProgressHUD.h"

#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

namespace {

// Pixel sizes that initUI uses to build the sections and layoutMainView uses to stack them from
// top to bottom.
constexpr int kInformationHeight = 160;
constexpr int kDetailSectionGap = 6;
constexpr int kClassifyHeaderHeight = 44;
constexpr int kAmountRowHeight = 50;
constexpr int kOpinionGap = 10;
constexpr int kOpinionHeight = 44;
constexpr int kButtonHeight = 42;

// Text colours for a reached and an unreached step; the reached colour also marks the hotline
// caption.
const char* const kLit = "#1A9EF2";
const char* const kUnlit = "#b5b8be";
// The three tables are indexed by step 0 to 4 and must keep the same length: names go into object
// names, texts into the captions, icons into the image base names.
const char* const kStepNames[] = {"One", "Two", "Three", "Four", "Five"};
const char* const kStepTexts[] = {"成功下单", "已派工人", "上门中", "服务完成", "服务评价"};
const char* const kStepIcons[] = {"page_xd", "page_pg", "page_sm", "page_wc", "page_pj"};

QColor hex(const char* color) {
    return colorWithHexString(QString::fromLatin1(color), 1.0);
}

QWidget* whiteSection(const QString& name, QWidget* parent) {
    auto* view = new QWidget(parent);
    view->setObjectName(name);
    fillBackground(view, Qt::white);
    return view;
}

// plainLabel gets an empty first argument here and the text is set afterwards.
QLabel* caption(const QString& text, QWidget* parent, const QRect& frame, int pixelSize = 14) {
    QLabel* label = plainLabel(QString(), parent, frame, pixelSize);
    label->setText(text);
    return label;
}

QWidget* hairline(QWidget* parent, int x, int y, int width) {
    auto* line = new QWidget(parent);
    line->setGeometry(x, y, width, 1);
    fillBackground(line, hex("#dddddd"));
    return line;
}

// Both bottom buttons start hidden; displayInfo decides which shows, and resizeEvent puts both on
// the same spot at the foot of the page.
QPushButton* bottomButton(const QString& name, const QString& title, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: none; border-radius: 4px; background: #1A9EF2;"
                       " color: white; font-size: 16px; }"));
    button->hide();
    return button;
}

// The contact row is a plain view; a tap on it asks to call the hotline.
class TapView final : public QWidget {
public:
    TapView(std::function<void()> tapped, QWidget* parent) : QWidget(parent), m_tapped(std::move(tapped)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Calls only when the release lands inside the view, so a press dragged out of the row does
    // not ask to call.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (rect().contains(event->position().toPoint()))
            m_tapped();
    }

private:
    std::function<void()> m_tapped;
};

} // namespace

ServiceDetailsViewController::ServiceDetailsViewController(QWidget* parent) : BackViewController(parent) {}

// Clearing the data source keeps the table from asking this object for rows while the base class
// destructor is still tearing the children down.
ServiceDetailsViewController::~ServiceDetailsViewController() {
    if (tableView)
        tableView->setDataSource(nullptr);
}

void ServiceDetailsViewController::viewDidLoad() {
    BackViewController::viewDidLoad();
    // An empty list lets numberOfRows count zero before any reply.
    categroyList = makeRecordList<VLOrderCategory>();
    setTitle(QStringLiteral("订单详情"));
    QPointer<ServiceDetailsViewController> self(this);
    // The item is kept in rightBarButtonItem and only placed on the bar by loadingSuccess and
    // displayInfo, which also take it off again.
    rightBarButtonItem = BarButtonItem::withTitle(QStringLiteral("取消订单"), [self] {
        if (self)
            self->cancelOrderItemClick();
    });
    initUI();
    loadData();
}

void ServiceDetailsViewController::initUI() {
    fillBackground(this, hex("#eff4f7"));
    mainScrollView = new ScrollView(this);
    mainScrollView->setObjectName(QStringLiteral("mainScrollView"));
    mainScrollView->setBackgroundColor(hex("#eff4f7"));
    mainView = new QWidget(mainScrollView->contentView());
    mainView->setObjectName(QStringLiteral("mainView"));

    // The information block has a fixed height, and its labels sit at fixed offsets inside it; a
    // long address wraps within its two-line box.
    infomationView = whiteSection(QStringLiteral("infomationView"), mainView);
    infomationView->setGeometry(0, 0, Window::kWidth, kInformationHeight);
    caption(QStringLiteral("订单号："), infomationView, QRect(14, 0, 60, 40));
    orderNumberLabel =
        plainLabel(QStringLiteral("orderNumberLabel"), infomationView, QRect(74, 0, 200, 40), 14);
    // Shown by displayInfo only for a cancelled order.
    cancelOrderLabel = plainLabel(QStringLiteral("cancelOrderLabel"), infomationView,
                                  QRect(Window::kWidth - 94, 0, 80, 40), 14);
    cancelOrderLabel->setText(QStringLiteral("已取消"));
    cancelOrderLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setLabelTextColor(cancelOrderLabel, hex("#FF5A00"));
    cancelOrderLabel->hide();
    hairline(infomationView, 14, 40, Window::kWidth - 14);
    usernameLabel = plainLabel(QStringLiteral("usernameLabel"), infomationView, QRect(14, 48, 150, 20), 14);
    userPhoneLabel =
        plainLabel(QStringLiteral("userPhoneLabel"), infomationView, QRect(170, 48, 191, 20), 14);
    addressLabel = plainLabel(QStringLiteral("addressLabel"), infomationView,
                              QRect(14, 72, Window::kWidth - 28, 36), 13);
    addressLabel->setWordWrap(true);
    addressLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    dateLabel =
        plainLabel(QStringLiteral("dateLabel"), infomationView, QRect(14, 110, Window::kWidth - 28, 20), 13);
    descrLabel =
        plainLabel(QStringLiteral("descrLabel"), infomationView, QRect(14, 132, Window::kWidth - 28, 20), 13);
    for (QLabel* label : {addressLabel, dateLabel, descrLabel})
        setLabelTextColor(label, hex("#747474"));

    stepView = whiteSection(QStringLiteral("stepView"), mainView);
    // The worker's row lies below the steps and shows once the block is tall
    // enough for it.
    const int stepWidth = (Window::kWidth - 28 - 4 * 16) / 5;
    for (int i = 0; i < 5; ++i) {
        const int x = 14 + i * (stepWidth + 16);
        QLabel* icon =
            plainLabel(QStringLiteral("step%1ImageView").arg(QLatin1String(kStepNames[i])), stepView,
                       QRect(x + (stepWidth - kStepIconSize.width()) / 2, 14, kStepIconSize.width(),
                             kStepIconSize.height()),
                       12);
        icon->setAlignment(Qt::AlignCenter);
        QLabel* label = plainLabel(QStringLiteral("step%1Label").arg(QLatin1String(kStepNames[i])), stepView,
                                   QRect(x - 4, 50, stepWidth + 8, 16), 12);
        label->setText(QString::fromUtf8(kStepTexts[i]));
        label->setAlignment(Qt::AlignCenter);
        stepImageViews[i] = icon;
        stepLabels[i] = label;
        // Only the four gaps between steps get an arrow, so arrowImageViews has no entry for step
        // 4.
        if (i < 4) {
            QLabel* arrow =
                plainLabel(QStringLiteral("arrow%1ImageView").arg(QLatin1String(kStepNames[i])), stepView,
                           QRect(x + stepWidth + (16 - kArrowSize.width()) / 2, 23, kArrowSize.width(),
                                 kArrowSize.height()),
                           12);
            arrowImageViews[i] = arrow;
        }
        // Each step starts unlit until displayInfo lights the ones reached.
        setStep(i, false);
    }
    // The worker's row starts at kStepViewHeight, so it shows only when displayInfo gives the
    // block kStepViewHeightWithWorker.
    hairline(stepView, 14, kStepViewHeight, Window::kWidth - 14);
    caption(QStringLiteral("服务人员："), stepView, QRect(14, kStepViewHeight, 75, 50));
    personnelNameLabel =
        plainLabel(QStringLiteral("personnelNameLabel"), stepView, QRect(89, kStepViewHeight, 120, 50), 14);
    personnelPhoneButton = new QPushButton(stepView);
    personnelPhoneButton->setObjectName(QStringLiteral("personnelPhoneButton"));
    personnelPhoneButton->setGeometry(Window::kWidth - 164, kStepViewHeight + 8, 150, 34);
    personnelPhoneButton->setCursor(Qt::PointingHandCursor);
    personnelPhoneButton->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; "
                       "color: #1A9EF2; font-size: 14px; text-align: right; }"));
    connect(personnelPhoneButton, &QPushButton::clicked, this,
            &ServiceDetailsViewController::callPersonnelPhoneButtonClick);

    classifyView = whiteSection(QStringLiteral("classifyView"), mainView);
    caption(QStringLiteral("服务项目"), classifyView, QRect(14, 0, 200, kClassifyHeaderHeight));
    hairline(classifyView, 0, kClassifyHeaderHeight - 1, Window::kWidth);

    // The table does not scroll; displayInfo makes it tall enough for every row, so the outer
    // scroll view moves the whole page.
    tableView = new TableView(mainView);
    tableView->setObjectName(QStringLiteral("tableView"));
    tableView->setScrollEnabled(false);
    tableView->setAllowsSelection(false);
    tableView->setRowHeight(kLineHeight);
    // cellForRow casts what it dequeues for kReuseIdentifier, which is only correct because this
    // factory makes CategoryTableViewCell.
    tableView->registerCell(kReuseIdentifier, [] { return new CategoryTableViewCell(kReuseIdentifier); });
    tableView->setDataSource(this);

    // layoutMainView finds this view again by its object name, so the name must stay as it is.
    auto* amountView = whiteSection(QStringLiteral("amountView"), mainView);
    amountView->resize(Window::kWidth, kAmountRowHeight);
    hairline(amountView, 0, 0, Window::kWidth);
    amountLabel = plainLabel(QStringLiteral("amountLabel"), amountView,
                             QRect(Window::kWidth - 214, 0, 200, kAmountRowHeight), 16, true);
    amountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setLabelTextColor(amountLabel, hex("#FF5A00"));
    caption(QStringLiteral("合计："), amountView, QRect(14, 0, 100, kAmountRowHeight));

    QPointer<ServiceDetailsViewController> self(this);
    opinionView = new TapView(
        [self] {
            if (self)
                self->opinionViewTapGesture();
        },
        mainView);
    opinionView->setObjectName(QStringLiteral("opinionView"));
    fillBackground(opinionView, Qt::white);
    opinionView->resize(Window::kWidth, kOpinionHeight);
    caption(QStringLiteral("对服务有疑问？"), opinionView, QRect(14, 0, 150, kOpinionHeight));
    QLabel* hotline =
        caption(QStringLiteral("联系客服"), opinionView, QRect(Window::kWidth - 114, 0, 100, kOpinionHeight));
    hotline->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setLabelTextColor(hotline, hex(kLit));
    // The captions let mouse events through, so a release on any of them reaches the TapView under
    // them.
    for (QLabel* label : opinionView->findChildren<QLabel*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);

    confirmCompletionButton =
        bottomButton(QStringLiteral("confirmCompletionButton"), QStringLiteral("去评价"), this);
    connect(confirmCompletionButton, &QPushButton::clicked, this,
            &ServiceDetailsViewController::confirmCompletionButtonClick);
    payButton = bottomButton(QStringLiteral("payButton"), QStringLiteral("去支付"), this);
    connect(payButton, &QPushButton::clicked, this, &ServiceDetailsViewController::payButtonClick);

    // resetMainViewHeight also sets the scroll content size; the next line then resizes mainView
    // alone to the window height less 64, and the content size stays as computed.
    resetMainViewHeight();
    mainView->resize(Window::kWidth, Window::kHeight - 64);

    // The loading view covers the page until the first reply; its retry calls loadData, which
    // returns early while a request is still out.
    loadingStatusView = new LoadingStatusView(this);
    loadingStatusView->setTryAgainClick([self] {
        if (self)
            self->loadData();
    });
    loadingStatusView->showLoadingToView(this);
}

void ServiceDetailsViewController::resizeEvent(QResizeEvent* event) {
    BackViewController::resizeEvent(event);
    if (!mainScrollView)
        return;
    mainScrollView->setGeometry(rect());
    for (QPushButton* button : {confirmCompletionButton, payButton}) {
        // Each button is centred in the bottom kBottomSpace strip; with kBottomSpace 60 and a
        // height of 600, y = 600 − 60 + (60 − 42) / 2 = 549.
        button->setGeometry(14, height() - kBottomSpace + (kBottomSpace - kButtonHeight) / 2, width() - 28,
                            kButtonHeight);
        button->raise();
    }
    // The loading view is only resized and raised while it is showing.
    if (loadingStatusView && loadingStatusView->isVisible()) {
        loadingStatusView->setGeometry(rect());
        loadingStatusView->raise();
    }
}

void ServiceDetailsViewController::loadData() {
    // An order must be set before the push, and a call made while a request is out is dropped.
    if (!order || m_requesting)
        return;
    m_requesting = true;
    QPointer<ServiceDetailsViewController> self(this);
    NetworkManager::sharedInstance().orderDetailWithOrderId(
        order->orderId,
        [self](const QJsonObject& reply) {
            if (!self)
                return;
            // The flag is cleared before either branch, so a retry from the error view can start a
            // new request.
            self->m_requesting = false;
            if (NetworkManager::succeeded(reply))
                self->detailArrived(reply);
            else
                self->loadingError();
        },
        [self](const HttpError&) {
            if (!self)
                return;
            self->m_requesting = false;
            self->loadingError();
        });
}

void ServiceDetailsViewController::detailArrived(const QJsonObject& reply) {
    // A reply without datas or orderDetail gives a value that is not an object, and the record
    // stays as it was.
    const QJsonValue detail =
        reply.value(QLatin1String("datas")).toObject().value(QLatin1String("orderDetail"));
    // Without the order in the reply the page shows the record it was handed.
    if (detail.isObject()) {
        auto fresh = RecordMapper::modelWithJSON<VLOrder>(detail.toObject());
        // The item list is taken from the same fresh record that becomes order, so the table and
        // the texts describe one reply.
        categroyList = fresh->categoryList;
        order = fresh;
    }
    loadingSuccess();
}

void ServiceDetailsViewController::loadingSuccess() {
    // The cancel item is put back after an earlier error; displayInfo then removes it again for an
    // order that is already paid.
    navigationItem()->setRightBarButtonItem(rightBarButtonItem);
    loadingStatusView->showSuccess();
    displayInfo();
}

void ServiceDetailsViewController::loadingError() {
    // A failed load hides the cancel item, so no cancel can be sent for an order the page could
    // not show.
    navigationItem()->setRightBarButtonItem(std::nullopt);
    loadingStatusView->showNetworkError();
}

void ServiceDetailsViewController::displayInfo() {
    // Every caller runs only after order was set, either through loadData or through an action on
    // a shown order.
    const VLOrder& shown = *order;
    const qint64 state = shown.orderState;
    confirmCompletionButton->show();

    orderNumberLabel->setText(shown.orderNumber);
    addressLabel->setText(shown.address);
    dateLabel->setText(QStringLiteral("服务时间：%1").arg(shown.comeTime));
    usernameLabel->setText(shown.userName);
    userPhoneLabel->setText(shown.userPhone);
    setElidedText(descrLabel, shown.remark.isEmpty() ? QStringLiteral("备注：无")
                                                     : QStringLiteral("备注：%1").arg(shown.remark));
    personnelNameLabel->setText(shown.personnelName);
    personnelPhoneButton->setText(shown.personnelPhone);
    // Always two decimals: an amount of 88 shows as "88.00元".
    amountLabel->setText(QStringLiteral("%1元").arg(shown.amount, 0, 'f', 2));

    // Steps 0 to 3 follow the state, and step 4 is set after them from reviewFlag alone.
    setProcessWithStep(state);
    tableView->reloadData();
    setStep(4, shown.reviewFlag == QLatin1String("Y"));

    // A review is offered only for a completed order whose reviewFlag is "N".
    const bool reviewable = state == VLOrder::kCompleted && shown.reviewFlag == QLatin1String("N");
    confirmCompletionButton->setVisible(reviewable);
    // Any state below kPaid counts as unpaid; only then do the cancel item and the pay button
    // show.
    const bool unpaid = state < VLOrder::kPaid;
    navigationItem()->setRightBarButtonItem(unpaid ? std::optional<BarButtonItem>(rightBarButtonItem)
                                                   : std::nullopt);
    payButton->setVisible(unpaid);
    // Room for a bottom button is reserved when the order is reviewable or exactly kUnpaid,
    // otherwise the space is 0.
    mainViewBottomSpace = reviewable || state == VLOrder::kUnpaid ? kBottomSpace : 0;

    // stepViewHeightConstraint places the block, while stepViewHeight counts it in the content
    // height; the two differ only for a cancelled order, where the second becomes 0.
    stepViewHeightConstraint =
        state >= VLOrder::kWorkerAssigned ? kStepViewHeightWithWorker : kStepViewHeight;
    stepViewHeight = stepViewHeightConstraint;
    if (state == VLOrder::kCancelled) {
        stepViewHeight = 0;
        stepView->hide();
        // The negative top space moves the item header up by kStepViewHeightWithWorker into the
        // room the hidden step block leaves.
        classifyViewTopSpaceConstraint = -kStepViewHeightWithWorker;
        cancelOrderLabel->show();
    } else {
        cancelOrderLabel->hide();
        stepView->show();
        classifyViewTopSpaceConstraint = kClassifyTopSpace;
    }

    // One row per item at kLineHeight each, so three items make the table 3 × kLineHeight tall.
    tableViewHeightConstraint = kLineHeight * int(categroyList->size());
    layoutMainView();
    resetMainViewHeight();
}

// Steps 0 to 3 light once the state reaches each threshold, and arrow i lights with step i.
void ServiceDetailsViewController::setProcessWithStep(qint64 step) {
    setStep(0, step >= VLOrder::kPaid);
    setStep(1, step >= VLOrder::kWorkerAssigned);
    setStep(2, step >= VLOrder::kWorkerOnTheWay);
    setStep(3, step >= VLOrder::kCompleted);
}

// The image name joins the step's icon base with "selected" or "normal", so step 0 lit uses
// "page_xd_selected".
void ServiceDetailsViewController::setStep(int index, bool lit) {
    setLabelTextColor(stepLabels[index], hex(lit ? kLit : kUnlit));
    stepImageViews[index]->setPixmap(
        imageNamed(QStringLiteral("%1_%2").arg(QLatin1String(kStepIcons[index]),
                                               lit ? QLatin1String("selected") : QLatin1String("normal")),
                   kStepIconSize));
    // Step 4 has no arrow after it.
    if (index < 4)
        arrowImageViews[index]->setPixmap(imageNamed(
            lit ? QStringLiteral("page_jd_selected") : QStringLiteral("page_jd_normal"), kArrowSize));
}

void ServiceDetailsViewController::layoutMainView() {
    // Sections follow one another from the top: information, a 6-pixel gap, the step block and its
    // top space, the 44-pixel header, the table, the 50-pixel total row, a 10-pixel gap and then
    // the contact row.
    int y = infomationView->height() + kDetailSectionGap;
    stepView->setGeometry(0, y, Window::kWidth, stepViewHeightConstraint);
    y += stepViewHeightConstraint + classifyViewTopSpaceConstraint;
    classifyView->setGeometry(0, y, Window::kWidth, kClassifyHeaderHeight);
    y += kClassifyHeaderHeight;
    tableView->setGeometry(0, y, Window::kWidth, tableViewHeightConstraint);
    y += tableViewHeightConstraint;
    mainView->findChild<QWidget*>(QStringLiteral("amountView"))->move(0, y);
    y += kAmountRowHeight + kOpinionGap;
    opinionView->move(0, y);
}

void ServiceDetailsViewController::resetMainViewHeight() {
    // The sum uses stepViewHeight rather than the placement height, so a hidden step block adds
    // nothing, and mainViewBottomSpace keeps content clear of the bottom button.
    const int height = infomationView->height() + stepViewHeight + 80 + tableViewHeightConstraint + 50 + 30 +
                       mainViewBottomSpace;
    mainView->setGeometry(0, 0, Window::kWidth, height);
    mainScrollView->setContentSize(mainView->size());
}

// The table has one section, so the section index is ignored.
int ServiceDetailsViewController::numberOfRows(TableView&, int) {
    return int(categroyList->size());
}

TableViewCell* ServiceDetailsViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    // The static_cast relies on the factory registered in initUI for kReuseIdentifier.
    auto* cell = static_cast<CategoryTableViewCell*>(table.dequeueReusableCell(kReuseIdentifier));
    cell->fillDataWithOrderCategroy(*categroyList->at(indexPath.row));
    return cell;
}

void ServiceDetailsViewController::cancelOrderItemClick() {
    QPointer<ServiceDetailsViewController> self(this);
    askToCancelOrder([self] {
        if (self)
            self->cancelOrder();
    });
}

void ServiceDetailsViewController::cancelOrder() {
    VLProgressHUD::showLoadingText(QStringLiteral("加载中..."));
    // The list still hears of an accepted cancel when the page was closed in the
    // meantime.
    QPointer<ServiceDetailsViewController> self(this);
    // The record and the completion are captured now, so the reply marks and reports the order
    // that was asked for even after the page has closed.
    const std::shared_ptr<VLOrder> cancelled = order;
    const std::function<void()> completion = cancelOrderCompletion;
    NetworkManager::sharedInstance().cancelOrderWithOrderId(
        cancelled->orderId,
        [self, cancelled, completion](const QJsonObject& reply) {
            if (!NetworkManager::succeeded(reply)) {
                VLProgressHUD::showFailureText(QStringLiteral("取消失败"));
                return;
            }
            VLProgressHUD::showSuccessText(QStringLiteral("取消成功"));
            if (completion)
                completion();
            // The record is marked cancelled only after the completion runs, and displayInfo
            // reruns only if the page still exists.
            cancelled->orderState = VLOrder::kCancelled;
            if (self)
                self->displayInfo();
        },
        [](const HttpError&) { VLProgressHUD::showFailureText(QStringLiteral("取消失败")); });
}

void ServiceDetailsViewController::payButtonClick() {
    auto* sheet = new PaymentChooseView(order->orderId, 0);
    sheet->show();
    QPointer<ServiceDetailsViewController> self(this);
    const std::shared_ptr<VLOrder> paid = order;
    sheet->setPaymentSuccessHandler([self, paid] {
        // The state is set locally without a new fetch, and the page redraws only while it exists.
        paid->orderState = VLOrder::kPaid;
        if (self)
            self->displayInfo();
        // Listeners for this notification hear of the payment even when the page has already
        // closed.
        NotificationCenter::defaultCenter().postNotificationName(
            ServiceOrderListPages::kOrderChangedNotification);
    });
    // The sheet tells the customer of a failed or abandoned payment itself.
    sheet->setPaymentErrorHandler([] {});
    sheet->setPaymentCancelHandler([] {});
}

void ServiceDetailsViewController::confirmCompletionButtonClick() {
    // The review page is pushed when there is a navigation controller, and is otherwise deleted
    // unshown.
    auto* review = new ReviewServiceViewController;
    review->setOrderId(order->orderId);
    QPointer<ServiceDetailsViewController> self(this);
    const std::shared_ptr<VLOrder> reviewed = order;
    review->setReviewCompletion([self, reviewed] {
        // The flag is set locally, so the page shows the review as done without asking the server
        // again.
        reviewed->reviewFlag = QStringLiteral("Y");
        if (self)
            self->displayInfo();
    });
    if (NavigationController* navigation = navigationController())
        navigation->pushViewController(review, true);
    else
        review->deleteLater();
}

void ServiceDetailsViewController::callPersonnelPhoneButtonClick() {
    // The prompt offers the worker's number as held in the current record.
    auto* prompt = new VLPhonePromptView(QStringLiteral("联系师傅"), order->personnelPhone);
    prompt->show();
}

void ServiceDetailsViewController::opinionViewTapGesture() {
    auto* prompt =
        new VLPhonePromptView(QStringLiteral("联系客服"), SMOrderDetailViewController::kServiceHotline);
    prompt->show();
}
