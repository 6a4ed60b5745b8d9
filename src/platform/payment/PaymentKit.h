#pragma once

#include "platform/HttpClient.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class ChannelPayPage;

// Our stand-in for the payment service's client kit. The app hands it the charge exactly as its
// server returned it; the kit shows the channel's pay page (standing in for the WeChat or Alipay
// app), which confirms the charge with the back-end and comes back into the app through its URL
// scheme, as a channel app would. Every payment completes exactly once, on the main thread.
class PaymentKit : public QObject {
    Q_OBJECT
public:
    // Why a payment did not succeed. Only kCancelled has a meaning the app relies on.
    enum ErrorCode {
        kNoError = 0,
        kInvalidCharge = 1,
        kPaymentInProgress = 2,
        kRefused = 3,
        kReturnNotReceived = 4,
        kCancelled = 5,
        kInvalidScheme = 6,
    };
    struct Error {
        int code = kNoError;
        QString message;
    };
    // `result` is "success", "cancel" or "fail"; `error` carries kNoError only with "success".
    using Completion = std::function<void(const QString& result, const Error& error)>;

    static PaymentKit& sharedInstance();
    // Tests put a scripted kit in place; null restores the real one.
    static void setSharedInstance(PaymentKit* kit);

    // Debug output about payments (never a charge, a secret or a return URL); debug builds only.
    static void setDebugMode(bool enabled);
    static bool debugMode();

    explicit PaymentKit(QObject* parent = nullptr);
    ~PaymentKit() override;

    // Starts a payment of `charge` and returns to the app through `scheme`. A charge the kit cannot
    // use, or a second payment while one is under way, completes as a failure.
    virtual void createPayment(const QJsonValue& charge, const QString& scheme, Completion completion);
    // Every URL the app is opened with comes here: true only for the return of the payment under
    // way, which then completes. Anything else is not a payment return and changes nothing.
    virtual bool handleOpenURL(const QUrl& url);

    bool isPaying() const { return m_pending.has_value(); }

private:
    struct Charge {
        QString id;
        QString channel;
        qint64 amount = 0;
        QString secret;
        QUrl confirmUrl;
    };
    struct Pending {
        Charge charge;
        QString scheme;
        QString nonce;
        Completion completion;
    };

    static std::optional<Charge> readCharge(const QJsonValue& charge);
    static bool isValidScheme(const QString& scheme);
    void failLater(Completion completion, ErrorCode code, const QString& message);
    void pay();
    void backOut();
    void returnToApp(const QString& result);
    void complete(const QString& result, const Error& error);
    void debug(const QString& line) const;

    HttpClient* m_http;
    std::optional<Pending> m_pending;
    QPointer<ChannelPayPage> m_page;
    bool m_confirming = false;
};
