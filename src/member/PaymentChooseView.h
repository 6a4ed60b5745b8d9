#pragma once

#include "platform/WindowOverlay.h"

#include <QJsonObject>
#include <QString>
#include <functional>

class QPushButton;

// The bottom sheet that turns an order the server holds into a WeChat Pay or Alipay payment.
// Openers create it, call show() and set all three handlers before returning to the event loop;
// every sheet then ends with exactly one handler call, on the main thread. A sheet serves one
// payment: after a channel tap it leaves the screen at once but lives on, off screen, until the
// payment has ended.
class PaymentChooseView final : public WindowOverlay {
    Q_OBJECT
public:
    static constexpr int kBottomViewHeight = 194;

    // orderType: 0 service order, 1 store order.
    PaymentChooseView(qint64 orderId, qint64 orderType);
    ~PaymentChooseView() override;

    std::function<void()> paymentSuccessHandler;
    std::function<void()> paymentErrorHandler;
    std::function<void()> paymentCancelHandler;
    void setPaymentSuccessHandler(std::function<void()> handler) {
        paymentSuccessHandler = std::move(handler);
    }
    void setPaymentErrorHandler(std::function<void()> handler) { paymentErrorHandler = std::move(handler); }
    void setPaymentCancelHandler(std::function<void()> handler) { paymentCancelHandler = std::move(handler); }

    // Puts the sheet on top of the window.
    void show();
    // Takes the sheet off screen without calling a handler.
    void cancel();

    void weChatPayButtonClick();
    void payTreasurePayButtonClick();
    void cancelButtonClick();
    void backgroundViewTapGesture();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Phase { Created, Shown, Closed };
    enum class Outcome { Success, Error, Cancel };

    void payWithChannel(const QString& channel);
    void chargeReceived(const QString& channel, const QJsonObject& reply);
    void close();
    void closeByCustomer();
    void finish(Outcome outcome);
    void releaseWhenDone();

    qint64 m_orderId;
    qint64 m_orderType;
    Phase m_phase = Phase::Created;
    bool m_paying = false;
    bool m_ended = false;
    bool m_offScreen = false;
    QPushButton* m_backgroundView;
    QWidget* m_bottomView;
    QWidget* m_chooseView;
    QPushButton* m_cancelButton;
};
