/*
 * Runs one payment from a bottom sheet. A channel tap asks the server for a charge for the order,
 * passes that charge to PaymentKit, and reports the outcome through one of three handlers. m_phase
 * (Created, Shown, Closed) governs the screen, while m_paying, m_ended and m_offScreen govern
 * lifetime. The sheet closes as soon as a channel is tapped, but it is deleted only through
 * releaseWhenDone, once it is off screen and no payment is running. This lets the network and
 * PaymentKit callbacks still reach it.
 */
#include "member/PaymentChooseView.h"

#include "api/NetworkManager.h"
#include "platform/Window.h"
#include "platform/payment/PaymentKit.h"
#include "ui/VLProgressHUD.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kURLScheme = QStringLiteral("aavzbx59640602");
const QString kWeChat = QStringLiteral("wx");
const QString kAlipay = QStringLiteral("alipay");
const QString kCallFailed = QStringLiteral("调用支付失败，请重试");

// One full-width channel row, 60 high; with no border, the pressed background is its only tap
// feedback.
QPushButton* channelButton(const QString& name, const QString& title) {
    auto* button = new QPushButton(title);
    button->setObjectName(name);
    button->setFixedHeight(60);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #333333; border: none; "
                                         "font-size: 17px; } QPushButton:pressed { background: #eeeeee; }"));
    return button;
}

} // namespace

PaymentChooseView::PaymentChooseView(qint64 orderId, qint64 orderType)
    : WindowOverlay(Style::SlideFromBottom), m_orderId(orderId), m_orderType(orderType),
      m_backgroundView(new QPushButton(this)), m_bottomView(contentView()), m_chooseView(new QWidget),
      m_cancelButton(new QPushButton(QStringLiteral("取消"))) {
    setObjectName(QStringLiteral("PaymentChooseView"));
    // It outlives its time on screen while a payment runs; releaseWhenDone decides when it goes.
    setDeletesOnHide(false);
    resize(Window::kWidth, Window::kHeight);

    m_backgroundView->setObjectName(QStringLiteral("backgroundView"));
    m_backgroundView->setFlat(true);
    m_backgroundView->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    m_backgroundView->setGeometry(rect());
    // The transparent full-window button lies under the panel, so a tap anywhere outside the panel
    // lands on it and closes the sheet.
    m_backgroundView->stackUnder(m_bottomView);
    connect(m_backgroundView, &QPushButton::clicked, this, &PaymentChooseView::backgroundViewTapGesture);

    m_bottomView->setObjectName(QStringLiteral("bottomView"));
    setContentGeometry(QRect(0, Window::kHeight - kBottomViewHeight, Window::kWidth, kBottomViewHeight));

    m_chooseView->setObjectName(QStringLiteral("chooseView"));
    m_chooseView->setAttribute(Qt::WA_StyledBackground);
    m_chooseView->setStyleSheet(QStringLiteral("#chooseView { background: white; border-radius: 4px; }"));
    auto* weChat = channelButton(QStringLiteral("weChatPayButton"), QStringLiteral("微信支付"));
    auto* alipay = channelButton(QStringLiteral("payTreasurePayButton"), QStringLiteral("支付宝"));
    auto* lineView = new QWidget;
    lineView->setObjectName(QStringLiteral("lineView"));
    lineView->setFixedHeight(1);
    lineView->setStyleSheet(QStringLiteral("background: #dddddd;"));
    auto* choices = new QVBoxLayout(m_chooseView);
    choices->setContentsMargins(0, 4, 0, 4);
    choices->setSpacing(0);
    choices->addWidget(weChat);
    choices->addWidget(lineView);
    choices->addWidget(alipay);

    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setFixedHeight(44);
    m_cancelButton->setStyleSheet(
        QStringLiteral("QPushButton { background: white; color: #1A9EF2; border: none; "
                       "border-radius: 4px; font-size: 17px; }"));

    auto* panel = new QVBoxLayout(m_bottomView);
    panel->setContentsMargins(10, 8, 10, 10);
    panel->setSpacing(8);
    panel->addWidget(m_chooseView);
    panel->addWidget(m_cancelButton);

    connect(weChat, &QPushButton::clicked, this, &PaymentChooseView::weChatPayButtonClick);
    connect(alipay, &QPushButton::clicked, this, &PaymentChooseView::payTreasurePayButtonClick);
    connect(m_cancelButton, &QPushButton::clicked, this, &PaymentChooseView::cancelButtonClick);
    // Only when the overlay reports it is hidden is the sheet marked off screen; it is then
    // deleted unless a payment is still running.
    connect(this, &WindowOverlay::hidden, this, [this] {
        m_offScreen = true;
        releaseWhenDone();
    });
}

PaymentChooseView::~PaymentChooseView() = default;

void PaymentChooseView::resizeEvent(QResizeEvent* event) {
    WindowOverlay::resizeEvent(event);
    m_backgroundView->setGeometry(rect());
}

void PaymentChooseView::show() {
    // Only the first call shows the sheet; a sheet already shown or closed ignores it.
    if (m_phase != Phase::Created)
        return;
    m_phase = Phase::Shown;
    showInWindow();
}

void PaymentChooseView::cancel() {
    // A closed sheet ignores this; an unshown one goes straight to release, and no handler is
    // called either way.
    if (m_phase == Phase::Closed)
        return;
    close();
}

void PaymentChooseView::close() {
    const bool onScreen = m_phase == Phase::Shown;
    m_phase = Phase::Closed;
    // A shown sheet slides out, and its release waits for hidden. A sheet never shown will get no
    // hidden, so it is marked off screen and released here. m_phase becomes Closed first in both
    // cases, so later taps and show() are ignored.
    if (onScreen) {
        dismiss();
    } else {
        m_offScreen = true;
        releaseWhenDone();
    }
}

void PaymentChooseView::cancelButtonClick() {
    closeByCustomer();
}

void PaymentChooseView::backgroundViewTapGesture() {
    closeByCustomer();
}

// The opener learns at once; the sheet slides away on its own.
void PaymentChooseView::closeByCustomer() {
    // After a channel tap the phase is already Closed, so a late cancel or background tap cannot
    // report Cancel over a running payment.
    if (m_phase != Phase::Shown)
        return;
    close();
    finish(Outcome::Cancel);
}

void PaymentChooseView::weChatPayButtonClick() {
    payWithChannel(kWeChat);
}

void PaymentChooseView::payTreasurePayButtonClick() {
    payWithChannel(kAlipay);
}

void PaymentChooseView::payWithChannel(const QString& channel) {
    // A second tap, on any button, finds the sheet closed: one sheet, one payment, one handler.
    if (m_phase != Phase::Shown)
        return;
    // m_paying is set before close(), so the hidden signal that follows cannot delete the sheet
    // while the server call is pending.
    m_paying = true;
    VLProgressHUD::showLoadingText(QStringLiteral("加载中..."));
    QPointer<PaymentChooseView> self(this);
    NetworkManager::sharedInstance().orderPaymentWithOrderId(
        m_orderId, m_orderType, channel,
        [self, channel](const QJsonObject& reply) {
            if (self)
                self->chargeReceived(channel, reply);
        },
        [self](const HttpError&) {
            if (!self)
                return;
            VLProgressHUD::showFailureText(kCallFailed);
            // finish clears m_paying, so a sheet already off screen is deleted once the error
            // handler has returned.
            self->finish(Outcome::Error);
        });
    close();
}

void PaymentChooseView::chargeReceived(const QString& channel, const QJsonObject& reply) {
    const QString code = reply.value(QLatin1String("code")).toString();
    if (code != QLatin1String("000000")) {
        // Code "000001" gets its own message only for WeChat; any other failing code, or that code
        // on Alipay, shows the generic call failure.
        VLProgressHUD::showFailureText(channel == kWeChat && code == QLatin1String("000001")
                                           ? QStringLiteral("订单已取消或已支付")
                                           : kCallFailed);
        finish(Outcome::Error);
        return;
    }
    VLProgressHUD::hide();
    const QJsonValue charge = reply.value(QLatin1String("datas")).toObject().value(QLatin1String("charge"));
    QPointer<PaymentChooseView> self(this);
    PaymentKit::sharedInstance().createPayment(
        charge, kURLScheme, [self](const QString& result, const PaymentKit::Error& error) {
            if (!self)
                return;
            if (result == QLatin1String("success")) {
                VLProgressHUD::showSuccessText(QStringLiteral("支付成功"));
                self->finish(Outcome::Success);
            } else if (error.code == PaymentKit::kCancelled) {
                self->finish(Outcome::Cancel);
            } else {
                VLProgressHUD::showFailureText(QStringLiteral("支付失败，请重试"));
                self->finish(Outcome::Error);
            }
        });
}

void PaymentChooseView::finish(Outcome outcome) {
    // The first outcome wins; any later call returns here without calling a handler.
    if (m_ended)
        return;
    m_ended = true;
    m_paying = false;
    // The handler may let go of everything that holds this sheet; keep it until it has returned.
    const std::function<void()> handler = outcome == Outcome::Success ? paymentSuccessHandler
                                          : outcome == Outcome::Error ? paymentErrorHandler
                                                                      : paymentCancelHandler;
    if (handler)
        handler();
    // After a customer cancel the sheet is still sliding out, so m_offScreen is false here and the
    // hidden signal does the deleting instead.
    releaseWhenDone();
}

void PaymentChooseView::releaseWhenDone() {
    // Both conditions must hold, so whichever of hidden or finish comes last deletes the sheet,
    // deferred through deleteLater.
    if (m_offScreen && !m_paying)
        deleteLater();
}
