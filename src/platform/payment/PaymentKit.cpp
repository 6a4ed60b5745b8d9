/*
 * Runs one simulated channel payment at a time. createPayment checks the scheme and the charge,
 * stores a Pending with a fresh random nonce, and shows a ChannelPayPage. Pay posts a confirmation
 * to the charge's host, and back out cancels; both end in returnToApp. returnToApp builds a return
 * URL carrying the nonce and result and sends it through the application's open-URL hook, which is
 * expected to come back into handleOpenURL and complete the payment. complete clears all state
 * before calling the completion, and every asynchronous callback first checks that its nonce still
 * matches the pending payment.
 */
#include "platform/payment/PaymentKit.h"

#include "platform/Application.h"
#include "platform/Dispatch.h"
#include "platform/payment/ChannelPayPage.h"

#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>

namespace {

// Debug lines go to this category, and only when debug mode is on in a build without NDEBUG.
Q_LOGGING_CATEGORY(lcPayment, "yuelin.payment")

PaymentKit* g_override = nullptr;
// Process-wide, shared by every kit, because setDebugMode and debugMode are static.
bool g_debugMode = false;

const QString kSuccess = QStringLiteral("success");
const QString kCancel = QStringLiteral("cancel");
const QString kFail = QStringLiteral("fail");
// The path of the app's URL that a channel app comes back through.
const QString kReturnHost = QStringLiteral("payment");
// Where the back-end confirms a charge, on the host that issued it.
const QString kConfirmPath = QStringLiteral("/pay/confirm.json");

// 16 random bytes from the system generator, hex-encoded to a 32-character string. It marks one
// payment, so a return URL or confirmation reply from another payment does not match.
QString newNonce() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

// Compares without stopping at the first difference, so that the time taken tells nothing.
bool sameSecret(const QString& a, const QString& b) {
    // A length mismatch returns at once; only strings of equal length are compared in constant
    // time.
    if (a.size() != b.size())
        return false;
    char16_t diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= a.at(i).unicode() ^ b.at(i).unicode();
    return diff == 0;
}

} // namespace

// A kit installed with setSharedInstance takes precedence over the built-in one.
PaymentKit& PaymentKit::sharedInstance() {
    if (g_override)
        return *g_override;
    // Created on first call and never deleted.
    static PaymentKit* kit = new PaymentKit; // lives to the end of the process
    return *kit;
}

void PaymentKit::setSharedInstance(PaymentKit* kit) {
    // The caller keeps ownership; the kit's destructor clears this pointer if it is the one
    // installed, so it never dangles.
    g_override = kit;
}

void PaymentKit::setDebugMode(bool enabled) {
    g_debugMode = enabled;
}

bool PaymentKit::debugMode() {
    return g_debugMode;
}

PaymentKit::PaymentKit(QObject* parent) : QObject(parent), m_http(new HttpClient(this)) {}

PaymentKit::~PaymentKit() {
    // This keeps sharedInstance from returning a destroyed override.
    if (g_override == this)
        g_override = nullptr;
    // The QPointer is null if the page is already gone, so this deletes only a page that is still
    // alive.
    if (m_page)
        delete m_page;
}

// In release builds this compiles to nothing, whatever debug mode says.
void PaymentKit::debug(const QString& line) const {
#ifndef NDEBUG
    if (g_debugMode)
        qCDebug(lcPayment).noquote() << line;
#else
    Q_UNUSED(line)
#endif
}

// A charge is accepted only when it has a non-empty id and secret, a non-negative numeric amount,
// a channel of exactly "wx" or "alipay", and a payUrl that parses strictly as http or https with a
// host. Anything else yields nullopt and fails as kInvalidCharge.
std::optional<PaymentKit::Charge> PaymentKit::readCharge(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    Charge charge;
    charge.id = object.value(QLatin1String("id")).toString();
    charge.channel = object.value(QLatin1String("channel")).toString();
    charge.secret = object.value(QLatin1String("secret")).toString();
    const QJsonValue amount = object.value(QLatin1String("amount"));
    const QUrl payUrl(object.value(QLatin1String("payUrl")).toString(), QUrl::StrictMode);
    if (charge.id.isEmpty() || charge.secret.isEmpty() || !amount.isDouble() || amount.toDouble() < 0 ||
        (charge.channel != QLatin1String("wx") && charge.channel != QLatin1String("alipay")))
        return std::nullopt;
    // The secret goes only back to the host that issued the charge, and never in the clear to
    // anything but a web address.
    const QString scheme = payUrl.scheme();
    if (!payUrl.isValid() || payUrl.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    // JSON numbers are doubles, so a fractional amount is truncated toward zero; for example,
    // 1999.9 becomes 1999.
    charge.amount = qint64(amount.toDouble());
    // The confirm URL keeps payUrl's scheme, host and port but replaces its path, query and
    // fragment with kConfirmPath. An absent port is -1, so the confirm URL also has none.
    QUrl confirm;
    confirm.setScheme(scheme);
    confirm.setHost(payUrl.host());
    confirm.setPort(payUrl.port());
    confirm.setPath(kConfirmPath);
    charge.confirmUrl = confirm;
    return charge;
}

bool PaymentKit::isValidScheme(const QString& scheme) {
    // This is the URI scheme grammar: a letter followed by letters, digits, '+', '.' or '-'. \A
    // and \z anchor the whole string, so "yuelin" passes, while "1pay", "" and a scheme with a
    // trailing newline fail.
    static const QRegularExpression pattern(QStringLiteral("\\A[A-Za-z][A-Za-z0-9+.-]*\\z"));
    return pattern.match(scheme).hasMatch();
}

// With no completion there is nothing to report, and no timer is started.
void PaymentKit::failLater(Completion completion, ErrorCode code, const QString& message) {
    if (!completion)
        return;
    // Deferring to the event loop means a refused call never reports from inside createPayment
    // itself. Using `this` as the context drops the report if the kit is destroyed first.
    QTimer::singleShot(0, this, [completion = std::move(completion), code, message] {
        completion(kFail, Error{code, message});
    });
}

void PaymentKit::createPayment(const QJsonValue& chargeValue, const QString& scheme, Completion completion) {
    // This check comes first, so a second call while a payment is under way reports
    // kPaymentInProgress even if its own scheme or charge is bad. The running payment is left
    // untouched.
    if (m_pending) {
        debug(QStringLiteral("refused: a payment is under way"));
        failLater(std::move(completion), kPaymentInProgress, QStringLiteral("a payment is under way"));
        return;
    }
    if (!isValidScheme(scheme)) {
        debug(QStringLiteral("refused: no usable URL scheme"));
        failLater(std::move(completion), kInvalidScheme, QStringLiteral("invalid URL scheme"));
        return;
    }
    const std::optional<Charge> charge = readCharge(chargeValue);
    if (!charge) {
        debug(QStringLiteral("refused: the charge cannot be used"));
        failLater(std::move(completion), kInvalidCharge, QStringLiteral("invalid charge"));
        return;
    }
    m_pending = Pending{*charge, scheme, newNonce(), std::move(completion)};
    // This resets confirming, so the new payment's page starts with both choices open.
    m_confirming = false;
    debug(QStringLiteral("payment started, channel %1").arg(charge->channel));

    // The page has no parent; it is released through dismiss or the kit's destructor, and m_page
    // becomes null once it is deleted.
    auto* page = new ChannelPayPage(charge->channel, charge->amount);
    m_page = page;
    connect(page, &ChannelPayPage::payClicked, this, &PaymentKit::pay);
    connect(page, &ChannelPayPage::backOutClicked, this, &PaymentKit::backOut);
    page->showInWindow();
}

void PaymentKit::pay() {
    // Clicks after the payment ended or while a confirmation is outstanding are ignored, so only
    // one confirmation is posted per payment.
    if (!m_pending || m_confirming)
        return;
    m_confirming = true;
    if (m_page)
        m_page->setConfirming(true);
    const Charge& charge = m_pending->charge;
    const QJsonObject body{{QStringLiteral("chargeId"), charge.id},
                           {QStringLiteral("channel"), charge.channel},
                           {QStringLiteral("secret"), charge.secret}};
    // The nonce is copied by value so the callbacks can tell whether the payment they belong to is
    // still the pending one.
    const QString nonce = m_pending->nonce;
    QPointer<PaymentKit> self(this);
    // False when the kit is gone, when no payment is pending, or when a newer payment has replaced
    // this one. In any of these cases the reply is dropped.
    auto stillPending = [self, nonce] { return self && self->m_pending && self->m_pending->nonce == nonce; };
    m_http->postJson(
        charge.confirmUrl, body,
        [self, stillPending](const QJsonValue& reply) {
            if (!stillPending())
                return;
            // Only the code string "000000" counts as paid; any other reply, including one that is
            // not an object, returns as a failure.
            const bool paid =
                reply.toObject().value(QLatin1String("code")).toString() == QLatin1String("000000");
            self->debug(paid ? QStringLiteral("confirmed") : QStringLiteral("confirmation refused"));
            self->returnToApp(paid ? kSuccess : kFail);
        },
        [self, stillPending](const HttpError&) {
            if (!stillPending())
                return;
            self->debug(QStringLiteral("confirmation not reached"));
            self->returnToApp(kFail);
        });
}

void PaymentKit::backOut() {
    // Backing out is refused while confirming, so a cancel cannot race the confirmation's result.
    if (!m_pending || m_confirming)
        return;
    debug(QStringLiteral("backed out"));
    returnToApp(kCancel);
}

// The channel app closes and opens our app with a URL, as the system would: through the
// application's open-URL hook, so that the app decides whether it was a payment return.
void PaymentKit::returnToApp(const QString& result) {
    // This covers a call made after the payment has already completed.
    if (!m_pending)
        return;
    if (m_page)
        m_page->dismiss();
    m_page = nullptr;
    // The nonce is kept before the open-URL call, because a handled return runs complete, which
    // resets m_pending.
    const QString nonce = m_pending->nonce;
    // The URL is the pending scheme, host "payment", and a query of nonce and result.
    QUrl url;
    url.setScheme(m_pending->scheme);
    url.setHost(kReturnHost);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("nonce"), nonce);
    query.addQueryItem(QStringLiteral("result"), result);
    url.setQuery(query);
    Application::sharedApplication().handleOpenURL(url);
    // A return that did not come back to us still ends the payment, or the app would wait forever.
    if (m_pending && m_pending->nonce == nonce) {
        debug(QStringLiteral("the return did not reach the kit"));
        complete(kFail, Error{kReturnNotReceived, QStringLiteral("the payment return was not handled")});
    }
}

// Only the pending payment's return is accepted. The scheme is compared case-insensitively, the
// host exactly, and the nonce in constant time. Every other URL returns false and leaves the
// payment running.
bool PaymentKit::handleOpenURL(const QUrl& url) {
    if (!m_pending || url.scheme().compare(m_pending->scheme, Qt::CaseInsensitive) != 0 ||
        url.host() != kReturnHost)
        return false;
    const QUrlQuery query(url);
    if (!sameSecret(query.queryItemValue(QStringLiteral("nonce")), m_pending->nonce))
        return false;
    const QString result = query.queryItemValue(QStringLiteral("result"));
    // "success" and "cancel" map to their own outcomes. Any other result value, including a
    // missing one, completes as "fail" with kRefused.
    if (result == kSuccess)
        complete(kSuccess, Error{});
    else if (result == kCancel)
        complete(kCancel, Error{kCancelled, QStringLiteral("cancelled")});
    else
        complete(kFail, Error{kRefused, QStringLiteral("the payment was refused")});
    return true;
}

// Repeated calls after the first do nothing. This is what makes each payment complete once.
void PaymentKit::complete(const QString& result, const Error& error) {
    if (!m_pending)
        return;
    // The completion is taken out and the state cleared before it is called. That way a completion
    // that starts another payment, or calls back into the kit, sees no payment pending.
    Completion completion = std::move(m_pending->completion);
    m_pending.reset();
    m_confirming = false;
    if (m_page)
        m_page->dismiss();
    m_page = nullptr;
    debug(QStringLiteral("payment ended: %1").arg(result));
    if (completion)
        completion(result, error);
}
