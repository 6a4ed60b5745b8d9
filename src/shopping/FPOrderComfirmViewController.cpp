/*
 * Runs the order-confirmation page. viewDidLoad asks for the last used address, and either reply
 * path ends in basicSetup. basicSetup builds the views once, fills the delivery time, the address
 * block and the totals, then asks for coupons. Taps on the address, time, remark and coupon rows
 * reach eventFilter, which opens pickers. The pickers' callbacks update the shared state that
 * setButtonState reads: m_isAddress, m_isSendTime, m_couponId, m_tipMessage and m_deductionCents.
 * Submitting posts the order. On success, orderAccepted locks the page and shows the payment view,
 * and every outcome of that view leads to confirmOrderPaymentResult.
 */
#include "shopping/FPOrderComfirmViewController.h"

#include "api/NetworkManager.h"
#include "app/VLTabbarController.h"
#include "core/UserDefaultsKeys.h"
#include "member/OrderComfirmCouPonModel.h"
#include "member/OrderComfirmCouponViewController.h"
#include "member/PaymentChooseView.h"
#include "member/SMAddressViewController.h"
#include "models/GenarateOrderLastAddressModel.h"
#include "orders/AddTipMessageViewController.h"
#include "platform/Images.h"
#include "platform/NavigationController.h"
#include "platform/NotificationCenter.h"
#include "platform/ScrollView.h"
#include "platform/TableView.h"
#include "platform/UserDefaults.h"
#include "shopping/CartService.h"
#include "shopping/OpeningHours.h"
#include "shopping/SMChooseArriveTimeView.h"
#include "shopping/SMOerderShowCell.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"
#include "ui/VLAlertView.h"
#include "ui/VLProgressHUD.h"

#include <QEvent>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>

namespace {

const QString kChooseTimeText = QStringLiteral("请选择送达时间");
const QString kTipPlaceholder = QStringLiteral("请输入备注信息");
const QString kBlue = QStringLiteral("#1a9ef2");
const QString kGrey = QStringLiteral("#b5b8be");
const QString kCouponColour = QStringLiteral("#ffc108");
constexpr int kAddressHeight = 70;
constexpr int kOrderInfoHeight = 132;
constexpr int kSectionGap = 6;
constexpr int kBottomHeight = 49;
// Sent as the coupon id when the customer has no coupon applied.
constexpr qint64 kNoCoupon = -100;
// The tab selected after an order is placed or an unpaid one is shown.
constexpr int kMemberTabIndex = 3;
// Passed as PaymentChooseView's second argument for every order this page places.
constexpr qint64 kStoreOrder = 1;

void colour(QLabel* label, const QString& hex) {
    setLabelTextColor(label, colorWithHexString(hex, 1.0));
}

// Money is kept in cents everywhere; only display text goes through CartService::moneyText.
QString yuan(qint64 cents) {
    return QStringLiteral("¥") + CartService::moneyText(cents);
}

// A row of the order-information block: a caption on the left, the value right-aligned.
QLabel* infoRow(QWidget* parent, int y, const QString& caption, const QString& valueName) {
    // Each row is 44 tall, with the caption 80 wide at x 10 and the value 265 wide from x 90.
    // Three rows at y 0, 44 and 88 fill kOrderInfoHeight 132 exactly.
    auto* captionLabel = plainLabel(valueName + QStringLiteral("Caption"), parent, QRect(10, y, 80, 44), 15);
    captionLabel->setText(caption);
    auto* value = plainLabel(valueName, parent, QRect(90, y, 265, 44), 14);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setCursor(Qt::PointingHandCursor);
    return value;
}

} // namespace

FPOrderComfirmViewController::FPOrderComfirmViewController(QWidget* parent) : ViewController(parent) {}

FPOrderComfirmViewController::~FPOrderComfirmViewController() {
    // The sheet lives on the window's overlay layer, not under the page.
    delete m_chooseArrivedTimeView.data();
    // The table is a child widget destroyed after this body runs, so clearing its data source
    // keeps it from calling back into a page that is partly torn down.
    if (m_productListTableView)
        m_productListTableView->setDataSource(nullptr);
}

void FPOrderComfirmViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // The address prompt is the default; only a last-used address read from the reply turns it
    // off.
    isFirstTimeCreatOrder = true;
    setTitle(QStringLiteral("订单确认"));
    // Every async callback captures this QPointer, so a reply that arrives after the page is gone
    // does nothing.
    QPointer<FPOrderComfirmViewController> self(this);
    navigationItem()->setLeftBarButtonItem(
        BarButtonItem::withImage(imageNamed(QStringLiteral("nav_back")), [self] {
            if (self && self->navigationController())
                self->navigationController()->popViewControllerAnimated(true);
        }));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, colorWithHexString(QStringLiteral("#eff4f7"), 1.0));
    setPalette(background);
    lastAddressRequest();
}

void FPOrderComfirmViewController::lastAddressRequest() {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // Without a chosen community this returns before basicSetup, so no view is built.
    if (!defaults.hasKey(kSelectdCommunityId))
        return;
    VLProgressHUD::showLoadingText(QStringLiteral("信息加载中..."));
    QPointer<FPOrderComfirmViewController> self(this);
    NetworkManager::sharedInstance().networkerQueryLastOrderAddressWithDistrictId(
        CartService::integerValue(defaults.stringForKey(kSelectdCommunityId)),
        [self](const QJsonObject& reply) {
            if (self)
                self->lastAddressArrived(reply);
        },
        [self](const HttpError&) {
            VLProgressHUD::hide();
            if (self)
                self->basicSetup();
        });
}

void FPOrderComfirmViewController::lastAddressArrived(const QJsonObject& reply) {
    // Only code "000000" reads the address; any other code builds the page with the address
    // prompt.
    if (reply.value(QStringLiteral("code")).toString() == QLatin1String("000000")) {
        m_addressModel = std::make_shared<GenarateOrderLastAddressModel>();
        const QJsonValue last =
            reply.value(QStringLiteral("datas")).toObject().value(QStringLiteral("lastUseAddress"));
        // A missing key is read like null: an address the page cannot show is no address.
        if (last.isObject()) {
            m_isAddress = true;
            m_addressModel->setValuesForKeysWithDictionary(last.toObject());
            // The id is kept to preselect the address in the picker and to send with the order.
            m_addressId = m_addressModel->addId;
            isFirstTimeCreatOrder = false;
        } else {
            isFirstTimeCreatOrder = true;
        }
    }
    VLProgressHUD::hide();
    basicSetup();
}

void FPOrderComfirmViewController::basicSetup() {
    // Guards against a second build; eventFilter and every picker opener also check m_built before
    // doing anything.
    if (m_built)
        return;
    m_built = true;
    // The sheet has no parent, which is why the destructor deletes it by hand.
    m_chooseArrivedTimeView = new SMChooseArriveTimeView;
    // orderType 0 gives type 0, and any other value gives 1.
    m_chooseArrivedTimeView->setType(orderType == 0 ? 0 : 1);
    QPointer<FPOrderComfirmViewController> self(this);
    m_chooseArrivedTimeView->setBlock([self](const QString& text) {
        if (self)
            self->arriveTimeChosen(text);
    });

    m_goodsCents = dataArray ? CartService::shopTotalCents(dataArray) : 0;
    // The views must exist before the next calls, which all write into their labels.
    buildViews();
    setFirstSendTime();
    showAddressBlock(!isFirstTimeCreatOrder);
    setButtonState();
    m_productTotalMoney->setText(yuan(m_goodsCents));
    m_couponMoneyLabel->setText(QStringLiteral("-¥0"));
    m_couponLabel->setText(QStringLiteral("请选择优惠券"));
    colour(m_couponLabel, kGrey);
    showPayable();
    // Called last so that a reply can overwrite the default coupon texts set above.
    couponDataRequest();
}

void FPOrderComfirmViewController::setFirstSendTime() {
    const CartService::Shop shop =
        dataArray && !dataArray->isEmpty() ? CartService::shopRecord(dataArray->first()->shopId) : nullptr;
    if (!shop) {
        m_showArrivedTimeLabel->setText(kChooseTimeText);
        return;
    }
    m_chooseArrivedTimeView->setSendShop(shop);
    // Shops of type "1" are checked against their hours right now; others are checked with
    // isOnSaleTimeAfterThreeHoursWithStartTime.
    const bool store = shop->shopType == QLatin1String("1");
    const bool open =
        store ? OpeningHours::isOnSaleTimeWithStartTime(shop->startTime, shop->endTime)
              : OpeningHours::isOnSaleTimeAfterThreeHoursWithStartTime(shop->startTime, shop->endTime);
    if (open) {
        // An open shop counts as a valid time at once, so only an address is still needed to
        // submit.
        m_isSendTime = true;
        m_showArrivedTimeLabel->setText(store ? QStringLiteral("立即送达") : QStringLiteral("三小时后送达"));
        colour(m_showArrivedTimeLabel, kBlue);
    } else {
        m_showArrivedTimeLabel->setText(kChooseTimeText);
        // A closed shop leaves m_isSendTime false until a time is chosen from the sheet.
        colour(m_showArrivedTimeLabel, kGrey);
    }
}

void FPOrderComfirmViewController::buildViews() {
    m_scrollView = new ScrollView(this);
    m_scrollView->setObjectName(QStringLiteral("scrollView"));
    m_mainView = new QWidget(m_scrollView->contentView());
    m_mainView->setObjectName(QStringLiteral("mainView"));

    // The address: a prompt until one is known, then the receiver and the street.
    m_firstCreatOrderShowView = new QWidget(m_mainView);
    m_firstCreatOrderShowView->setObjectName(QStringLiteral("firstCreatOrderShowView"));
    fillBackground(m_firstCreatOrderShowView, Qt::white);
    auto* prompt = plainLabel(QStringLiteral("addressPromptLabel"), m_firstCreatOrderShowView,
                              QRect(10, 0, 355, kAddressHeight), 15);
    prompt->setText(QStringLiteral("请选择收货地址"));
    colour(prompt, kGrey);
    m_notFirstOrderShowView = new QWidget(m_mainView);
    m_notFirstOrderShowView->setObjectName(QStringLiteral("notFirstOrderShowView"));
    fillBackground(m_notFirstOrderShowView, Qt::white);
    m_notFirstUsrNameLabel = plainLabel(QStringLiteral("notFirstUsrNameLabel"), m_notFirstOrderShowView,
                                        QRect(10, 10, 355, 22), 15);
    m_notFirstAddressLabel = plainLabel(QStringLiteral("notFirstAddressLabel"), m_notFirstOrderShowView,
                                        QRect(10, 38, 355, 22), 13);
    // Both blocks take taps through eventFilter and stay hidden until showAddressBlock shows one
    // of them.
    for (QWidget* block : {m_firstCreatOrderShowView, m_notFirstOrderShowView}) {
        block->setCursor(Qt::PointingHandCursor);
        block->installEventFilter(this);
        block->hide();
    }

    m_orderInfoView = new QWidget(m_mainView);
    m_orderInfoView->setObjectName(QStringLiteral("orderInfoView"));
    fillBackground(m_orderInfoView, Qt::white);
    m_showArrivedTimeLabel =
        infoRow(m_orderInfoView, 0, QStringLiteral("送达时间"), QStringLiteral("showArrivedTimeLabel"));
    m_showTipMessageLabel =
        infoRow(m_orderInfoView, 44, QStringLiteral("备注"), QStringLiteral("showTipMessageLabel"));
    m_showTipMessageLabel->setText(kTipPlaceholder);
    colour(m_showTipMessageLabel, kGrey);
    m_couponLabel = infoRow(m_orderInfoView, 88, QStringLiteral("优惠券"), QStringLiteral("couponLabel"));
    for (QLabel* label : {m_showArrivedTimeLabel, m_showTipMessageLabel, m_couponLabel})
        label->installEventFilter(this);

    const int goodsCount = dataArray ? int(dataArray->size()) : 0;
    m_productDetailView = new QWidget(m_mainView);
    m_productDetailView->setObjectName(QStringLiteral("productDetailView"));
    fillBackground(m_productDetailView, Qt::white);
    m_productListTableView = new TableView(m_productDetailView);
    m_productListTableView->setObjectName(QStringLiteral("productListTableView"));
    m_productListTableView->setRowHeight(SMOerderShowCell::kHeight);
    m_productListTableView->setScrollEnabled(false);
    m_productListTableView->setAllowsSelection(false);
    m_productListTableView->registerCell(QString::fromLatin1(SMOerderShowCell::kReuseIdentifier),
                                         [] { return new SMOerderShowCell; });
    // The table is as tall as all its rows and cannot scroll, so the outer scroll view scrolls the
    // whole list.
    m_productListTableView->setGeometry(0, 0, 375, SMOerderShowCell::kHeight * goodsCount);
    m_productListTableView->setDataSource(this);
    const int totalsTop = SMOerderShowCell::kHeight * goodsCount;
    auto totalRow = [this, totalsTop](int index, const QString& caption, const QString& name) {
        // Rows sit at totalsTop + 10, + 44 and + 78, each 30 tall, ending at +108 inside the 120
        // that layoutPage adds below the goods.
        const int y = totalsTop + 10 + index * 34;
        auto* captionLabel =
            plainLabel(name + QStringLiteral("Caption"), m_productDetailView, QRect(10, y, 120, 30), 14);
        captionLabel->setText(caption);
        auto* value = plainLabel(name, m_productDetailView, QRect(130, y, 235, 30), 14);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return value;
    };
    m_productTotalMoney = totalRow(0, QStringLiteral("商品金额"), QStringLiteral("productTotalMoney"));
    m_couponMoneyLabel = totalRow(1, QStringLiteral("优惠金额"), QStringLiteral("couponMoneyLabel"));
    colour(m_couponMoneyLabel, kCouponColour);
    m_shouldPayMoneyLabel = totalRow(2, QStringLiteral("应付金额"), QStringLiteral("shouldPayMoneyLabel"));
    colour(m_shouldPayMoneyLabel, QStringLiteral("#ff5a00"));

    // The bottom bar is a child of the page, not the scroll view, so it stays fixed while the
    // content scrolls.
    m_bottomView = new QWidget(this);
    m_bottomView->setObjectName(QStringLiteral("bottomView"));
    fillBackground(m_bottomView, Qt::white);
    auto* bottomCaption =
        plainLabel(QStringLiteral("bottomCaption"), m_bottomView, QRect(10, 0, 60, kBottomHeight), 15);
    bottomCaption->setText(QStringLiteral("实付款："));
    m_bottomTotalMoney = plainLabel(QStringLiteral("bottomTotalMoney"), m_bottomView,
                                    QRect(70, 0, 160, kBottomHeight), 17, true);
    colour(m_bottomTotalMoney, QStringLiteral("#ff5a00"));
    m_bottomComfirmButton = new QPushButton(QStringLiteral("提交订单"), m_bottomView);
    m_bottomComfirmButton->setObjectName(QStringLiteral("bottomComfirmButton"));
    connect(m_bottomComfirmButton, &QPushButton::clicked, this, &FPOrderComfirmViewController::genarateOrder);

    layoutPage();
    m_scrollView->show();
    m_bottomView->show();
}

void FPOrderComfirmViewController::resizeEvent(QResizeEvent* event) {
    ViewController::resizeEvent(event);
    // Resizes before buildViews are skipped, since the views do not exist yet.
    if (m_scrollView)
        layoutPage();
}

void FPOrderComfirmViewController::layoutPage() {
    const int w = width();
    const int goodsCount = dataArray ? int(dataArray->size()) : 0;
    // With 2 goods of cell height H, productHeight is 2H + 120, and mainHeight is 70 + 132 + 2H +
    // 120 + 18 = 340 + 2H.
    const int productHeight = SMOerderShowCell::kHeight * goodsCount + 120;
    m_firstCreatOrderShowView->setGeometry(0, kSectionGap, w, kAddressHeight);
    m_notFirstOrderShowView->setGeometry(0, kSectionGap, w, kAddressHeight);
    m_orderInfoView->setGeometry(0, kSectionGap + kAddressHeight + kSectionGap, w, kOrderInfoHeight);
    // bottom() is y + height − 1, so + 1 is the first row below: 6 + 70 + 6 + 132 = 214, then + 6
    // places the goods at 220.
    m_productDetailView->setGeometry(0, m_orderInfoView->geometry().bottom() + 1 + kSectionGap, w,
                                     productHeight);
    const int mainHeight = kAddressHeight + kOrderInfoHeight + productHeight + 3 * kSectionGap;
    m_mainView->setGeometry(0, 0, w, mainHeight);
    m_scrollView->setGeometry(0, 0, w, height() - kBottomHeight);
    m_scrollView->setContentSize(QSize(w, mainHeight));
    m_bottomView->setGeometry(0, height() - kBottomHeight, w, kBottomHeight);
    m_bottomComfirmButton->setGeometry(w - 120, 0, 120, kBottomHeight);
}

bool FPOrderComfirmViewController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && m_built) {
        if (watched == m_firstCreatOrderShowView || watched == m_notFirstOrderShowView)
            chooseAddress();
        else if (watched == m_couponLabel)
            useCoupon();
        else if (watched == m_showTipMessageLabel)
            inputTip();
        else if (watched == m_showArrivedTimeLabel)
            chooseArriveTime();
    }
    // The base filter's result is returned even after a tap is handled, so the release is not
    // consumed here.
    return ViewController::eventFilter(watched, event);
}

void FPOrderComfirmViewController::showAddressBlock(bool known) {
    if (!known) {
        // An unknown address also clears m_isAddress, which keeps submit disabled.
        m_isAddress = false;
        m_notFirstOrderShowView->hide();
        m_firstCreatOrderShowView->show();
        return;
    }
    m_firstCreatOrderShowView->hide();
    m_notFirstOrderShowView->show();
    if (m_addressModel) {
        m_notFirstUsrNameLabel->setText(m_addressModel->receiveMan + QLatin1Char(' ') +
                                        m_addressModel->receivePhone);
        m_notFirstAddressLabel->setText(m_addressModel->districtName + m_addressModel->address);
    }
}

// --- Goods table.

int FPOrderComfirmViewController::numberOfRows(TableView&, int) {
    return dataArray ? int(dataArray->size()) : 0;
}

TableViewCell* FPOrderComfirmViewController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    auto* cell = static_cast<SMOerderShowCell*>(
        tableView.dequeueReusableCell(QString::fromLatin1(SMOerderShowCell::kReuseIdentifier)));
    // A row past the end of dataArray gets an empty cell instead of an out-of-range read.
    if (dataArray && indexPath.row < dataArray->size())
        cell->fillCellWithModel(*dataArray->at(indexPath.row));
    return cell;
}

int FPOrderComfirmViewController::heightForRow(TableView&, const IndexPath&) {
    return SMOerderShowCell::kHeight;
}

// --- Coupons.

void FPOrderComfirmViewController::couponDataRequest() {
    // Each request starts a new list, so repeated requests do not pile up duplicates.
    m_couponDataArr = makeRecordList<OrderComfirmCouPonModel>();
    // Only the latest request's reply or error is applied; older ones compare unequal and are
    // dropped.
    const int request = ++m_couponRequest;
    QPointer<FPOrderComfirmViewController> self(this);
    NetworkManager::sharedInstance().networkerQueryCouponListWithAmount(
        m_goodsCents / 100.0, orderType + 1,
        [self, request](const QJsonObject& reply, const RecordList<OrderComfirmCouPonModel>& coupons) {
            if (self && request == self->m_couponRequest)
                self->couponsArrived(reply, coupons);
        },
        [self, request](const HttpError&) {
            if (self && request == self->m_couponRequest)
                self->showNoCoupon(QStringLiteral("请选择优惠券"), QStringLiteral("-¥0.00"));
        });
}

void FPOrderComfirmViewController::couponsArrived(const QJsonObject& reply,
                                                  const RecordList<OrderComfirmCouPonModel>& coupons) {
    // A coupon the customer picked while the list was on its way stays.
    if (!m_couponId.isEmpty())
        return;
    if (reply.value(QStringLiteral("code")).toString() != QLatin1String("000000")) {
        showNoCoupon(QStringLiteral("请选择优惠券"), QStringLiteral("-¥0.00"));
        return;
    }
    m_couponDataArr->append(*coupons);
    // The first usable coupon in list order is applied automatically.
    for (const auto& coupon : *m_couponDataArr) {
        if (coupon->isUsable()) {
            applyCoupon(coupon);
            return;
        }
    }
    showNoCoupon(QStringLiteral("您暂时没有可用优惠券"), QStringLiteral("-¥0.00"));
}

void FPOrderComfirmViewController::showNoCoupon(const QString& text, const QString& deduction) {
    m_couponLabel->setText(text);
    colour(m_couponLabel, kGrey);
    m_couponMoneyLabel->setText(deduction);
    // Clearing the deduction makes the payable amount the full goods total again.
    m_deductionCents = 0;
    showPayable();
}

void FPOrderComfirmViewController::applyCoupon(const std::shared_ptr<OrderComfirmCouPonModel>& coupon) {
    m_couponId = coupon->conId;
    // An amount of "5" shows "-¥5" in both labels and deducts 500 cents. Setting m_couponId also
    // stops a later list reply from replacing this choice.
    const QString text = QStringLiteral("-¥") + coupon->amount;
    m_couponLabel->setText(text);
    colour(m_couponLabel, kCouponColour);
    m_couponMoneyLabel->setText(text);
    m_deductionCents = CartService::centsFromText(coupon->amount);
    showPayable();
}

qint64 FPOrderComfirmViewController::payableCents() const {
    // A coupon worth more than the goods makes the order free, not a debt.
    return qMax<qint64>(0, m_goodsCents - m_deductionCents);
}

void FPOrderComfirmViewController::showPayable() {
    m_shouldPayMoneyLabel->setText(yuan(payableCents()));
    m_bottomTotalMoney->setText(m_shouldPayMoneyLabel->text());
}

void FPOrderComfirmViewController::useCoupon() {
    // No picker opens while the page is unbuilt or after the order is accepted.
    if (!m_built || m_ordered)
        return;
    auto* picker = new OrderComfirmCouponViewController;
    // The exact total: a coupon with a limit of 12.50 is usable for goods of 12.80.
    picker->amount = m_goodsCents / 100.0;
    picker->shopType = orderType + 1;
    picker->couponDataArr = m_couponDataArr;
    QPointer<FPOrderComfirmViewController> self(this);
    picker->block = [self](const std::shared_ptr<OrderComfirmCouPonModel>& coupon) {
        if (self && coupon)
            self->applyCoupon(coupon);
    };
    if (NavigationController* navigation = navigationController())
        navigation->pushViewController(picker, true);
}

// --- Address, remark, time.

void FPOrderComfirmViewController::chooseAddress() {
    if (!m_built || m_ordered)
        return;
    auto* picker = new SMAddressViewController;
    picker->type = 0;
    // The current address id is converted to a number to preselect that address in the picker.
    picker->selectAddressId = CartService::integerValue(m_addressId);
    QPointer<FPOrderComfirmViewController> self(this);
    picker->selectAddressHandler = [self](const std::shared_ptr<VLSuperAddress>& address) {
        if (self && address)
            self->addressChosen(*address);
    };
    if (NavigationController* navigation = navigationController())
        navigation->pushViewController(picker, true);
}

void FPOrderComfirmViewController::addressChosen(const VLSuperAddress& address) {
    m_isAddress = true;
    // The id is stored as decimal text like the one from the last-address reply, and converted
    // back with integerValue when ordering.
    m_addressId = QString::number(address.superAddressId);
    m_firstCreatOrderShowView->hide();
    m_notFirstOrderShowView->show();
    m_notFirstUsrNameLabel->setText(address.name + QLatin1Char(' ') + address.phone);
    m_notFirstAddressLabel->setText(address.districtName + address.detailAddress);
    setButtonState();
}

void FPOrderComfirmViewController::inputTip() {
    if (!m_built || m_ordered)
        return;
    auto* page = new AddTipMessageViewController;
    if (m_tipMessage)
        page->setContent(*m_tipMessage);
    QPointer<FPOrderComfirmViewController> self(this);
    page->setBlock([self](const QString& text) {
        if (!self)
            return;
        // An empty remark resets the optional, so the order is sent without a remark and the
        // placeholder returns.
        if (text.isEmpty()) {
            self->m_tipMessage.reset();
            self->m_showTipMessageLabel->setText(kTipPlaceholder);
            colour(self->m_showTipMessageLabel, kGrey);
        } else {
            self->m_tipMessage = text;
            self->m_showTipMessageLabel->setText(text);
            colour(self->m_showTipMessageLabel, QStringLiteral("#333333"));
        }
    });
    if (NavigationController* navigation = navigationController())
        navigation->pushViewController(page, true);
}

void FPOrderComfirmViewController::chooseArriveTime() {
    if (!m_built || m_ordered || !m_chooseArrivedTimeView)
        return;
    // The choice comes back through the block set in basicSetup, which calls arriveTimeChosen.
    m_chooseArrivedTimeView->show();
}

void FPOrderComfirmViewController::arriveTimeChosen(const QString& text) {
    // Any time picked from the sheet counts as valid, even when the shop was closed.
    m_isSendTime = true;
    m_showArrivedTimeLabel->setText(text);
    colour(m_showArrivedTimeLabel, kBlue);
    setButtonState();
}

void FPOrderComfirmViewController::setButtonState() {
    // Submit is possible only with both an address and a time, and only while no order is in
    // flight or already placed.
    const bool usable = m_isAddress && m_isSendTime && !m_ordering && !m_ordered;
    m_bottomComfirmButton->setEnabled(usable);
    m_bottomComfirmButton->setStyleSheet(
        QStringLiteral("QPushButton { border: none; color: white; font-size: 16px; background: %1; }")
            .arg(usable ? QStringLiteral("#1a92fe") : QStringLiteral("#dddddd")));
}

// --- The order.

void FPOrderComfirmViewController::genarateOrder() {
    // Repeats the button's rule, so a call that bypasses the disabled button still cannot send an
    // order.
    if (!m_built || m_ordering || m_ordered || !m_isAddress || !m_isSendTime)
        return;
    genarateOrderRequset();
}

void FPOrderComfirmViewController::genarateOrderRequset() {
    QJsonArray detailList;
    // Each goods row is sent as its onlyId, converted to a number, with its count.
    for (const auto& goods : *dataArray)
        detailList.append(
            QJsonObject{{QStringLiteral("shopGoodsId"), CartService::integerValue(goods->onlyId)},
                        {QStringLiteral("number"), goods->count}});
    // Setting this before the request disables the button until a reply or error clears it.
    m_ordering = true;
    setButtonState();
    VLProgressHUD::showLoadingText(QStringLiteral("下单中..."));
    QPointer<FPOrderComfirmViewController> self(this);
    NetworkManager::sharedInstance().networkerCreatUsrOrderWithSendDescription(
        m_showArrivedTimeLabel->text(), payableCents() / 100.0, CartService::integerValue(m_addressId),
        m_tipMessage, m_couponId.isEmpty() ? kNoCoupon : CartService::integerValue(m_couponId), 2, detailList,
        [self](const QJsonObject& reply) {
            if (self)
                self->genarateOrderStatewith(reply);
        },
        [self](const HttpError&) {
            // The failure text is shown even if the page is gone; otherwise the flag is reset so
            // the customer can retry.
            VLProgressHUD::showFailureText(QStringLiteral("网络错误，下单失败！"));
            if (!self)
                return;
            self->m_ordering = false;
            self->setButtonState();
        });
}

void FPOrderComfirmViewController::genarateOrderStatewith(const QJsonObject& reply) {
    // Cleared first on every path. The success path leaves the button state to orderAccepted,
    // which has already set m_ordered.
    m_ordering = false;
    const QString code = reply.value(QStringLiteral("code")).toString();
    if (code == QLatin1String("000000")) {
        const QJsonValue orderId =
            reply.value(QStringLiteral("datas")).toObject().value(QStringLiteral("orderId"));
        // The order id is accepted both as a JSON string and as a number.
        orderAccepted(orderId.isString() ? CartService::integerValue(orderId.toString())
                                         : orderId.toInteger());
        return;
    }
    // Every failure path below re-enables submit according to the current address and time.
    setButtonState();
    if (code == QLatin1String("000006")) {
        VLProgressHUD::hide();
        auto* alert = new VLAlertView(QStringLiteral("您有未支付订单，暂不能下单"), QStringLiteral("取消"),
                                      QStringLiteral("去支付"));
        alert->setObjectName(QStringLiteral("unpaidOrderAlert"));
        QPointer<FPOrderComfirmViewController> self(this);
        alert->setButtonClick([self](int index) {
            // Index 1, the second title, leads to the order list just as finishing a payment does.
            if (index == 1)
                confirmOrderPaymentResult(self);
        });
        alert->show();
        return;
    }
    static const QHash<QString, QString> texts{
        {QStringLiteral("000001"), QStringLiteral("下单失败，时间为空！")},
        {QStringLiteral("000002"), QStringLiteral("下单失败，金额为空！")},
        {QStringLiteral("000003"), QStringLiteral("下单失败，地址为空！")},
        {QStringLiteral("000007"), QStringLiteral("下单失败，库存不足！")},
        {QStringLiteral("000009"), QStringLiteral("该商品不存在或已下架！")},
    };
    // Codes not in the table fall back to the general failure text.
    VLProgressHUD::showFailureText(texts.value(code, QStringLiteral("下单失败！")));
}

void FPOrderComfirmViewController::orderAccepted(qint64 orderId) {
    VLProgressHUD::hide();
    // From here on, submit and every picker refuse to act, because each one checks m_ordered.
    m_ordered = true;
    setButtonState();
    // The ordered shop is removed from the cart, looked up by the first goods row's shopId.
    if (dataArray && !dataArray->isEmpty())
        CartService::removeOrderedShop(dataArray->first()->shopId);
    auto* payment = new PaymentChooseView(orderId, kStoreOrder);
    payment->show();
    QPointer<FPOrderComfirmViewController> self(this);
    // Success, error and cancel of the payment all end the same way.
    const auto finish = [self] { confirmOrderPaymentResult(self); };
    payment->setPaymentSuccessHandler(finish);
    payment->setPaymentErrorHandler(finish);
    payment->setPaymentCancelHandler(finish);
}

void FPOrderComfirmViewController::confirmOrderPaymentResult(QPointer<FPOrderComfirmViewController> page) {
    // Takes a QPointer because it can run after the page is gone: the tab switch, state flag and
    // notification still happen, and only the pop needs the page.
    Global& global = Global::sharedInstance();
    if (global.rootTabBarController)
        global.rootTabBarController->setSelectedIndex(kMemberTabIndex);
    global.gotoOrderVCSate = 1;
    NotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("kConfirmOrderGotoOrderListNotification"));
    if (page && page->navigationController())
        page->navigationController()->popViewControllerAnimated(true);
}
