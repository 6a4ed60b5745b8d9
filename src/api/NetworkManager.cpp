/*
 * Turns each API call of the app into a POST to one row of a fixed endpoint table, and handles the
 * reply before the caller's callbacks run. Public methods build a JSON body with the shared value
 * helpers and pass it to send. They use sendList instead when the reply holds record lists, which
 * are read straight into records while the text is parsed. send looks up the path, the body kind
 * and the handling, and wraps the success through handled, so every reply first passes
 * handleReply. handleReply checks the envelope, takes the image prefix, and starts or ends the
 * session or stores the chat token. The session cookie lives in the HttpClient and is persisted in
 * UserDefaults.
 */
#include "api/NetworkManager.h"

#include "api/Hosts.h"
#include "app/TabbarModel.h"
#include "core/Global.h"
#include "member/OrderComfirmCouPonModel.h"
#include "messages/VLMessage.h"
#include "models/FlashPurchaseFirstModel.h"
#include "models/HomeServiceCategoryModel.h"
#include "models/HomeViewActivityModel.h"
#include "models/HomeViewBannerModel.h"
#include "models/HomeViewCakeFlowerModel.h"
#include "models/PFHotGoodsModel.h"
#include "models/ReplyDecoder.h"
#include "models/SMCityModel.h"
#include "models/ServiceCategoryModel.h"
#include "models/VLAddress.h"
#include "models/VLCity.h"
#include "models/VLCoupon.h"
#include "models/VLDistrict.h"
#include "models/VLFixedReview.h"
#include "models/VLOrder.h"
#include "models/VLSuperAddress.h"
#include "models/VLSuperOrder.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QCborValue>
#include <QCoreApplication>
#include <QJsonValue>
#include <QPointer>
#include <QSysInfo>
#include <array>

// Indexes kEndpoints: each value's position must match its row in the table. count must stay last,
// because send checks the table's size against it at compile time.
enum class NetworkManager::Endpoint : int {
    sendValidateCode,
    login,
    getToken,
    publishMsg,
    logout,
    updateCustomerName,
    updateCustomerSex,
    customerLogoUpload,
    addCustomerFeedback,
    findBannerBycity,
    getCategorySecond,
    getCategorySecondByFour,
    findList,
    generateOrder,
    queryUnFinishOrder,
    queryOrderHistory,
    queryOrderDetail,
    orderCancle,
    delOrderHistory,
    queryAppraise,
    appraiseOrder,
    queryCustomerAddressList,
    addCustomerAddress,
    updateCustomerAddress,
    deleteCustomerAddress,
    findCity,
    getCategoryByCity,
    getCategoryByFour,
    storeQueryProvinceCity,
    storeQueryAreaDistrict,
    queryGoods,
    storeGenerateStoreOrder,
    defaultCustomerAddress,
    getAppBottom,
    queryShopInfo,
    getCategoryByEight,
    getFlowerAndCaseShop,
    queryGoodsTopSixByShop,
    getFlowerAndCaseGoods,
    findActivityBycity,
    findCityArea,
    queryAllOpenArea,
    queryAllOpenDistrict,
    queryProvinceCity,
    queryAreaDistrict,
    queryFirstCategory,
    querySaleGoodsByShopId,
    queryGoodsAndSecond,
    queryCustomerLastUseAddress,
    generateStoreOrder,
    queryUnCompleteOrder,
    storeQueryOrderHistory,
    queryStoreOrderDetail,
    storeOrderCancle,
    orderRefund,
    serviceOrderPay,
    storeOrderPay,
    queryCustomerCoupon,
    generateOrderSelectCoupon,
    storeQueryCustomerAddressList,
    storeAddCustomerAddress,
    storeUpdateCustomerAddress,
    getMessageList,
    delMessage,
    getNewMessage,
    queryAskOrder,
    queryAskOrderDetail,
    count
};

// What handleReply does with a reply before the success runs. The declaration order must match
// kStandard through kToken below, because entries store the handling as an int.
enum class NetworkManager::Handling { Standard, PassThrough, Login, Token };

namespace {

// How a request carries its values: a JSON object, the empty object "{}", or no body and no
// Content-Type. The server tells the last two apart, so each endpoint fixes its own.
constexpr auto kObject = HttpClient::Body::JsonObject;
constexpr auto kEmpty = HttpClient::Body::EmptyObject;
constexpr auto kNone = HttpClient::Body::None;

// One row of the table: the path appended to the API base, how the body is sent, and the handling
// applied to the reply.
struct EndpointEntry {
    const char* path;
    HttpClient::Body body;
    int handling; // a NetworkManager::Handling, kept as int so the table can live here
};

// Equal to the Handling values in declaration order; send casts entry.handling straight to
// Handling, so renumbering either side picks the wrong handling.
constexpr int kStandard = 0;
constexpr int kPassThrough = 1;
constexpr int kLogin = 2;
constexpr int kToken = 3;

// Every endpoint, in the order of NetworkManager::Endpoint. The path alone names the endpoint.
constexpr std::array<EndpointEntry, 67> kEndpoints{{
    {"/validateCode/sendValidateCode.json", kObject, kStandard},
    {"/v2/customer/login.json", kObject, kLogin},
    {"/v2/customer/getToken.json", kEmpty, kToken},
    {"/v2/customer/publishMsg.json", kObject, kStandard},
    {"/customer/logout.json", kNone, kStandard},
    {"/customer/updateCustomerName.json", kObject, kStandard},
    {"/customer/updateCustomerSex.json", kObject, kStandard},
    {"/fileUpload/customerLogoUpload.json", kObject, kPassThrough}, // goes as a multipart form
    {"/v2/customer/addCustomerFeedback.json", kObject, kStandard},
    {"/homePage/findBannerBycity.json", kObject, kPassThrough},
    {"/homePage/getCategorySecond.json", kObject, kPassThrough},
    {"/homePage/getCategorySecondByFour.json", kObject, kPassThrough},
    {"/homePage/findList.json", kObject, kPassThrough},
    {"/order/generateOrder.json", kObject, kPassThrough},
    {"/order/queryUnFinishOrder.json", kNone, kStandard},
    {"/order/queryOrderHistory.json", kObject, kStandard},
    {"/order/queryOrderDetail.json", kObject, kStandard},
    {"/order/orderCancle.json", kObject, kStandard},
    {"/order/delOrderHistory.json", kObject, kStandard},
    {"/order/queryAppraise.json", kNone, kStandard},
    {"/order/appraiseOrder.json", kObject, kStandard},
    {"/customer/queryCustomerAddressList.json", kObject, kStandard},
    {"/customer/addCustomerAddress.json", kObject, kStandard},
    {"/customer/updateCustomerAddress.json", kObject, kStandard},
    {"/customer/deleteCustomerAddress.json", kObject, kStandard},
    {"/homePage/findCity.json", kEmpty, kPassThrough},
    {"/homePage/getCategoryByCity.json", kObject, kPassThrough},
    {"/homePage/getCategoryByFour.json", kObject, kPassThrough},
    {"/store/queryProvinceCity.json", kNone, kPassThrough},
    {"/store/queryAreaDistrict.json", kObject, kPassThrough},
    {"/store/queryGoods.json", kObject, kPassThrough},
    {"/store/generateStoreOrder.json", kObject, kPassThrough},
    {"/customer/defaultCustomerAddress.json", kObject, kStandard},
    {"/v2/homePage/getAppBottom.json", kEmpty, kPassThrough},
    {"/v2/homePage/queryShopInfo.json", kObject, kPassThrough},
    {"/v2/homePage/getCategoryByEight.json", kObject, kPassThrough},
    {"/v2/homePage/getFlowerAndCaseShop.json", kObject, kPassThrough},
    {"/v2/homePage/queryGoodsTopSixByShop.json", kObject, kPassThrough},
    {"/v2/homePage/getFlowerAndCaseGoods.json", kObject, kPassThrough},
    {"/homePage/findActivityBycity.json", kObject, kStandard},
    {"/homePage/findCityArea.json", kObject, kStandard},
    {"/v2/homePage/queryAllOpenArea.json", kEmpty, kStandard},
    {"/v2/homePage/queryAllOpenDistrict.json", kEmpty, kStandard},
    {"/v2/homePage/queryProvinceCity.json", kEmpty, kPassThrough},
    {"/v2/homePage/queryAreaDistrict.json", kObject, kPassThrough},
    {"/v2/store/queryFirstCategory.json", kObject, kPassThrough},
    {"/v2/store/querySaleGoodsByShopId.json", kObject, kPassThrough},
    {"/v2/store/queryGoodsAndSecond.json", kObject, kPassThrough},
    {"/v2/store/queryCustomerLastUseAddress.json", kObject, kPassThrough},
    {"/v2/store/generateStoreOrder.json", kObject, kPassThrough},
    {"/v2/store/queryUnCompleteOrder.json", kNone, kStandard},
    {"/v2/store/queryOrderHistory.json", kObject, kStandard},
    {"/v2/store/queryStoreOrderDetail.json", kObject, kStandard},
    {"/v2/store/orderCancle.json", kObject, kStandard},
    {"/v2/store/orderRefund.json", kObject, kStandard},
    {"/order/orderPay.json", kObject, kStandard},
    {"/store/orderPay.json", kObject, kStandard},
    {"/v2/coupon/queryCustomerCoupon.json", kObject, kStandard},
    {"/v2/coupon/generateOrderSelectCoupon.json", kObject, kPassThrough},
    {"/v2/customer/queryCustomerAddressList.json", kObject, kStandard},
    {"/v2/customer/addCustomerAddress.json", kObject, kStandard},
    {"/v2/customer/updateCustomerAddress.json", kObject, kStandard},
    {"/message/getMessageList.json", kObject, kStandard},
    {"/message/delMessage.json", kObject, kStandard},
    {"/message/getNewMessage.json", kObject, kStandard},
    {"/askOrder/queryAskOrder.json", kNone, kStandard},
    {"/askOrder/queryAskOrderDetail.json", kObject, kStandard},
}};

const QString kCode = QStringLiteral("code");
const QString kDatas = QStringLiteral("datas");
const QString kImgPrefix = QStringLiteral("imgPrefix");
// A Standard reply with this code ends the current session locally. PassThrough replies ignore it.
const QString kSessionEndedCode = QStringLiteral("999998");
// A request sent with no cookie counts as belonging to the current session only while this key
// holds kLoggedIn.
const QString kLoginStateKey = QStringLiteral("kUDUserLoginState");
const QString kLoggedIn = QStringLiteral("kUserDefaultStateLogin");
// The cookie is stored as CBOR-encoded text; the constructor decodes it back.
const QString kCookieKey = QStringLiteral("kUserDefaultsCookie");
// The chat token is kept under this key by storeChatToken.
const QString kTokenKey = QStringLiteral("kIMToken");
// A remark equal to this text is treated as no remark when a service order is created.
const QString kServiceRemarkPlaceholder = QStringLiteral("请输入备注信息");
// A couponId equal to this value means no coupon, and the store order body then has no couponId
// key.
constexpr qint64 kNoCoupon = -100;

// The body rules shared by every endpoint: integers as JSON numbers, ids held as text as JSON
// strings (never null), doubles as JSON numbers unless an endpoint wants "%.2f" text.
QJsonValue integer(qint64 value) {
    return QJsonValue(value);
}
QJsonValue text(const QString& value) {
    // A null QString would become JSON null. It is replaced by the empty string so that every text
    // key holds a string.
    return QJsonValue(value.isNull() ? QStringLiteral("") : value);
}
QJsonValue number(double value) {
    return QJsonValue(value);
}
QJsonValue twoDecimals(double value) {
    // Formats with two decimals as text, for example 19.9 gives "19.90" and 5 gives "5.00".
    return QJsonValue(QString::asprintf("%.2f", value));
}

// The six keys that adding and changing a service address share.
QJsonObject serviceAddressBody(const VLAddress& address) {
    // The address's countyId goes under "areaId", and the person's name and phone go under
    // "receiveMan" and "receivePhone".
    return {{"receiveMan", text(address.userName)},   {"receivePhone", text(address.userPhone)},
            {"provinceId", text(address.provinceId)}, {"cityId", text(address.cityId)},
            {"areaId", text(address.countyId)},       {"address", text(address.detailAddress)}};
}

// The seven keys that adding and changing a delivery address share.
QJsonObject deliveryAddressBody(const VLSuperAddress& address) {
    // The same six keys as a service address, plus "districtId" sent as a number rather than as
    // text.
    return {{"receiveMan", text(address.name)},         {"receivePhone", text(address.phone)},
            {"provinceId", text(address.provinceId)},   {"cityId", text(address.cityId)},
            {"areaId", text(address.countyId)},         {"address", text(address.detailAddress)},
            {"districtId", integer(address.districtId)}};
}

// A session id goes into a request header: only a plain cookie value may get there, so a server
// value can never add a header line or a second cookie.
bool isCookieValue(const QString& value) {
    // An empty id is refused, so a cookie of just "JSESSIONID=" is never set.
    if (value.isEmpty())
        return false;
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        // Only printable ASCII is allowed, excluding space, ';' and ','. Control characters, DEL
        // and any non-ASCII character are refused, and so is a value such as "ab;c=1".
        if (u < 0x21 || u > 0x7e || u == u';' || u == u',')
            return false;
    }
    return true;
}

// Lets callers pass an empty Failure: the HttpClient always gets a callable, which does nothing
// when no failure was given.
NetworkManager::Failure guarded(NetworkManager::Failure failure) {
    return [failure = std::move(failure)](const HttpError& error) {
        if (failure)
            failure(error);
    };
}

// A reply the handlings can read: an object whose "code" and "imgPrefix", when present, are
// strings ("imgPrefix" may be null). Anything else is treated like an empty reply.
bool isEnvelope(const QJsonValue& json) {
    // An array, a number, or the undefined value of a failed parse is not an envelope.
    if (!json.isObject())
        return false;
    const QJsonObject reply = json.toObject();
    const QJsonValue code = reply.value(kCode);
    const QJsonValue prefix = reply.value(kImgPrefix);
    // For example, {"code":0} is refused because its code is a number. {} and
    // {"code":"0","imgPrefix":null} are accepted.
    return (code.isUndefined() || code.isString()) &&
           (prefix.isUndefined() || prefix.isNull() || prefix.isString());
}

} // namespace

// A missing or non-string code reads as an empty QString before it is compared with kSuccessCode.
bool NetworkManager::succeeded(const QJsonObject& reply) {
    return reply.value(kCode).toString() == kSuccessCode;
}

NetworkManager& NetworkManager::sharedInstance() {
    // The app's one client, parented to the application: its network thread must stop while Qt
    // still stands. Left to the end of the process, that thread kept polling its open connections
    // while the exit took Qt apart, and the process could crash after a clean run.
    static NetworkManager* instance = new NetworkManager(QCoreApplication::instance());
    return *instance;
}

// The hosts are read once here, so a VL_* variable changed later does not move an existing client.
// The default session-ended handler ends the app's session as ended by the server.
NetworkManager::NetworkManager(QObject* parent)
    : QObject(parent), m_manager(new HttpClient(this)), m_apiBase(Hosts::apiBase()),
      m_domainName(Hosts::imageBase()),
      m_sessionEndedHandler([] { return Global::endSession(Global::SessionEnd::EndedByServer); }) {
    // Every table path starts with '/', so a trailing slash on the base would double it. Only one
    // trailing slash is removed.
    if (m_apiBase.endsWith(QLatin1Char('/')))
        m_apiBase.chop(1);
    // A logout stores the empty string, which is not archived data and restores nothing.
    const QVariant stored = UserDefaults::standardUserDefaults().objectForKey(kCookieKey);
    // Only a QByteArray holding CBOR text becomes the cookie. Any other stored value leaves the
    // client with no cookie.
    if (stored.typeId() == QMetaType::QByteArray) {
        const QCborValue cookie = QCborValue::fromCbor(stored.toByteArray());
        if (cookie.isString())
            m_manager->setCookie(cookie.toString());
    }
}

NetworkManager::~NetworkManager() = default;

void NetworkManager::setTimeoutMs(int ms) {
    m_manager->setTimeoutMs(ms);
}

QUrl NetworkManager::urlFor(const char* path) const {
    return QUrl(m_apiBase + QLatin1String(path));
}

// Posts through the HttpClient with the row's body kind. The success is wrapped by handled and the
// failure by guarded. A non-empty reader is handed on for reading the reply text, which sendList
// uses.
void NetworkManager::send(Endpoint endpoint, const QJsonObject& body, Success success, Failure failure,
                          HttpClient::Reader reader) {
    // Fails to compile when a row is added or removed without a matching change to the enum.
    static_assert(kEndpoints.size() == static_cast<size_t>(Endpoint::count));
    // The enum value is the row index, so an out-of-order row sends the request to the wrong path
    // with the wrong handling.
    const EndpointEntry& entry = kEndpoints[static_cast<size_t>(endpoint)];
    m_manager->post(urlFor(entry.path), entry.body, body,
                    handled(static_cast<Handling>(entry.handling), success), guarded(std::move(failure)),
                    std::move(reader));
}

// Reads the reply's lists into a shared holder while the text is parsed, and lets only the reply
// around them go through handleReply like any reply. The success lambda then hands over the held
// lists. Both lambdas own the holder through shared_ptr, so it lives until both are gone.
template <class T, class... More>
void NetworkManager::sendList(Endpoint endpoint, const QJsonObject& body,
                              const Records::ListReply<T, More...>& list, ListSuccess<T, More...> success,
                              Failure failure) {
    // A list is the bulk of its reply: it is read once, straight into its records, and never
    // built as a document.
    auto records = std::make_shared<Records::ReplyWithList<T, More...>>();
    // Called by the HttpClient with the raw reply text. A parse error is reported through error.
    HttpClient::Reader reader = [records, list](const QByteArray& text, QJsonParseError& error) {
        *records = list.read(text, error);
        // Moves the reply out and leaves a null value in its place, so the holder keeps only the
        // lists.
        return std::exchange(records->reply, QJsonValue());
    };
    send(
        endpoint, body,
        [records, success = std::move(success)](const QJsonObject& reply) {
            // With no success callback, the lists that were read are dropped.
            if (!success)
                return;
            // A list that was not read is replaced by a fresh one from makeRecordList, so success
            // is never passed a null list.
            auto orEmpty = []<class R>(const RecordList<R>& read) {
                return read ? read : makeRecordList<R>();
            };
            // Unpacks the extra lists after the main one, in the order of More. For
            // ListSuccess<PFHotGoodsModel, FlashPurchaseFirstModel>, success gets the reply, then
            // the goods, then the first-level list.
            std::apply([&](const auto&... more) { success(reply, orEmpty(records->list), orEmpty(more)...); },
                       records->more);
        },
        std::move(failure), std::move(reader));
}

// Captures the cookie as it is when the request is sent, so handleReply can tell which session a
// reply belongs to. The QPointer lets a reply that arrives after this manager is destroyed still
// reach success, checked only for its envelope, without touching the destroyed object.
HttpClient::Success NetworkManager::handled(Handling handling, Success success) {
    return [self = QPointer<NetworkManager>(this), handling, success,
            sentWith = m_manager->cookie()](const QJsonValue& json) {
        if (self)
            self->handleReply(handling, json, success, sentWith);
        else if (success)
            success(isEnvelope(json) ? json.toObject() : QJsonObject());
    };
}

void NetworkManager::handleReply(Handling handling, const QJsonValue& json, const Success& success,
                                 const QString& sentWith) {
    // A reply that is not an envelope skips every handling, and success gets an empty object,
    // never the raw value.
    if (!isEnvelope(json)) {
        if (success)
            success(QJsonObject());
        return;
    }
    const QJsonObject reply = json.toObject();
    switch (handling) {
    case Handling::Standard:
        // Standard replies update the image prefix before the session check.
        takeImagePrefix(reply);
        // Only the session the request went with has ended: a reply that comes after a new login
        // (to a request sent before a logout, the logout's own among them) leaves that one alone.
        if (reply.value(kCode).toString() == kSessionEndedCode && ofCurrentSession(sentWith))
            endSessionLocally();
        break;
    // The session starts only when the code succeeds; a failed login leaves the current cookie in
    // place.
    case Handling::Login:
        takeImagePrefix(reply);
        if (succeeded(reply))
            startSession(reply);
        break;
    // The token is compared with the cookie now, so a logout or new login between sending and
    // replying drops the token.
    case Handling::Token:
        // A token asked for by a session that has ended since is no one's to keep.
        if (succeeded(reply) && sentWith == m_manager->cookie())
            storeChatToken(reply);
        break;
    // PassThrough replies change no state: the image prefix is not taken, and even
    // kSessionEndedCode ends nothing.
    case Handling::PassThrough:
        break;
    }
    // success runs after every state change, so a callback that reads the cookie or the image
    // prefix already sees the new values.
    if (success)
        success(reply);
}

// Only a string replaces the prefix; a missing or null imgPrefix keeps the previous one.
void NetworkManager::takeImagePrefix(const QJsonObject& reply) {
    const QJsonValue prefix = reply.value(kImgPrefix);
    if (prefix.isString())
        m_domainName = prefix.toString();
}

// For example, sessionId "AB12" gives cookie "JSESSIONID=AB12". That cookie is set on the client
// and stored as CBOR text under kCookieKey, which the constructor reads back at the next start.
void NetworkManager::startSession(const QJsonObject& reply) {
    const QJsonValue sessionId = reply.value(kDatas).toObject().value(QStringLiteral("sessionId"));
    // A missing, non-string or refused id leaves both the client's cookie and the stored one
    // unchanged.
    if (!sessionId.isString() || !isCookieValue(sessionId.toString()))
        return;
    const QString cookie = QStringLiteral("JSESSIONID=%1").arg(sessionId.toString());
    m_manager->setCookie(cookie);
    UserDefaults::standardUserDefaults().setData(kCookieKey, QCborValue(cookie).toCbor());
}

// A non-string token stores nothing. A string is written and then synchronized at once.
void NetworkManager::storeChatToken(const QJsonObject& reply) {
    const QJsonValue token = reply.value(kDatas).toObject().value(QStringLiteral("token"));
    if (!token.isString())
        return;
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setString(kTokenKey, token.toString());
    defaults.synchronize();
}

// For example, a request sent with "JSESSIONID=A" whose reply arrives after a login to
// "JSESSIONID=B" is not of the current session, so its session-ended code is ignored.
bool NetworkManager::ofCurrentSession(const QString& sentWith) const {
    if (sentWith != m_manager->cookie())
        return false;
    // A request that went with no cookie speaks of a session only while the device holds one.
    return !sentWith.isEmpty() ||
           UserDefaults::standardUserDefaults().stringForKey(kLoginStateKey) == kLoggedIn;
}

// Clears only the HttpClient's cookie; the value stored under kCookieKey is left as it is.
void NetworkManager::forgetSession() {
    m_manager->setCookie({});
}

// When the handler returns false nothing changes: the cookie stays and no notification is posted.
void NetworkManager::endSessionLocally() {
    if (!m_sessionEndedHandler())
        return;
    // The handler ends the app's one client's session; a client of a test's own forgets its own.
    forgetSession();
    // Posted only after the cookie has been cleared, so observers that send requests already send
    // them without the old session.
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("kLogoutStateNotification"));
}

// Accounts and login.

void NetworkManager::sendValidateCodeWithPhone(const QString& phone, Success success, Failure failure) {
    send(Endpoint::sendValidateCode, {{"phone", text(phone)}}, std::move(success), std::move(failure));
}

void NetworkManager::loginWithPhone(const QString& phone, const QString& code, const QString& cityId,
                                    Success success, Failure failure) {
    // The body carries os as the number 1 and osVersion from QSysInfo::productVersion().
    const QJsonObject body{{"phone", text(phone)},
                           {"code", text(code)},
                           {"cityId", text(cityId)},
                           {"os", integer(1)},
                           {"osVersion", text(QSysInfo::productVersion())}};
    // The Login handling turns a successful reply into the new session cookie.
    send(Endpoint::login, body, std::move(success), std::move(failure));
}

void NetworkManager::connectServerAndReturnIMTokenSuccess(Success success, Failure failure) {
    // Sent as the empty object "{}". The Token handling stores the token only if the cookie has
    // not changed since sending.
    send(Endpoint::getToken, {}, std::move(success), std::move(failure));
}

void NetworkManager::callServerAndIMSendMessageWithDistrictId(qint64 districtId, const QString& districtName,
                                                              Success success, Failure failure) {
    send(Endpoint::publishMsg, {{"districtId", integer(districtId)}, {"districtName", text(districtName)}},
         std::move(success), std::move(failure));
}

void NetworkManager::logoutWithSuccess(Success success, Failure failure) {
    // The endpoint's body kind is kNone, so no body and no Content-Type are sent, whatever object
    // is passed.
    send(Endpoint::logout, {}, std::move(success), std::move(failure));
}

void NetworkManager::updateUserNameWithName(const QString& name, Success success, Failure failure) {
    send(Endpoint::updateCustomerName, {{"name", text(name)}}, std::move(success), std::move(failure));
}

void NetworkManager::updateUserSexWithSex(qint64 sex, Success success, Failure failure) {
    send(Endpoint::updateCustomerSex, {{"sex", integer(sex)}}, std::move(success), std::move(failure));
}

// Goes as a multipart form outside send: the table supplies only the path and the handling. The
// attachment id is sent as decimal text, and the image as a file part named "file".
void NetworkManager::uploadUserAvatarWithImageData(const QByteArray& imageData, qint64 attachmentId,
                                                   Success success, Failure failure) {
    const EndpointEntry& entry = kEndpoints[static_cast<size_t>(Endpoint::customerLogoUpload)];
    const HttpClient::FilePart file{QStringLiteral("file"), QStringLiteral("image.jpg"),
                                    QStringLiteral("image/jpeg"), imageData};
    m_manager->postMultipart(urlFor(entry.path),
                             {{QStringLiteral("attachmentId"), QString::number(attachmentId)}}, file,
                             handled(static_cast<Handling>(entry.handling), std::move(success)),
                             [failure](const HttpError& error) {
                                 if (failure)
                                     failure(error);
                             });
}

void NetworkManager::feedbackWithContent(const QString& content, Success success, Failure failure) {
    // Always sent with source 2.
    send(Endpoint::addCustomerFeedback, {{"comment", text(content)}, {"source", integer(2)}},
         std::move(success), std::move(failure));
}

// Home screen and home-service catalogue.

void NetworkManager::netWorkerGetHomeViewBannerDataWithCityId(const QString& cityId,
                                                              ListSuccess<HomeViewBannerModel> success,
                                                              Failure failure) {
    sendList(Endpoint::findBannerBycity, {{"cityId", text(cityId)}}, kBannerList, std::move(success),
             std::move(failure));
}

void NetworkManager::networkerGetSecondCategoryByCityId(const QString& cityId, qint64 categoryId,
                                                        CategorySuccess success, Failure failure) {
    sendList(Endpoint::getCategorySecond, {{"id", integer(categoryId)}, {"cityId", text(cityId)}},
             kServiceCategoryList, std::move(success), std::move(failure));
}

void NetworkManager::networkerGetHomeViewFourSecondCategoryByParentId(qint64 parentId, const QString& cityId,
                                                                      CategorySuccess success,
                                                                      Failure failure) {
    sendList(Endpoint::getCategorySecondByFour, {{"parentId", integer(parentId)}, {"cityId", text(cityId)}},
             kServiceCategoryList, std::move(success), std::move(failure));
}

void NetworkManager::networkerGetDataWhenClickInSecondCategoryByCategoryId(qint64 categoryId,
                                                                           const QString& cityId,
                                                                           qint64 pageSize, qint64 newId,
                                                                           CategorySuccess success,
                                                                           Failure failure) {
    // The category id goes under "id", and the paging values go under "pageSize" and "newId".
    const QJsonObject body{{"id", integer(categoryId)},
                           {"cityId", text(cityId)},
                           {"pageSize", integer(pageSize)},
                           {"newId", integer(newId)}};
    sendList(Endpoint::findList, body, kServiceCategoryList, std::move(success), std::move(failure));
}

// Home-service orders and reviews.

void NetworkManager::netWorkerCreateOrderWithId(qint64 id, const QString& cityId, const QString& comeTime,
                                                qint64 addressId, double amount, const QString& remark,
                                                qint64 source, const QJsonArray& detailList, Success success,
                                                Failure failure) {
    // The amount goes as two-decimal text, for example 30 gives "30.00", whereas store orders send
    // the amount as a number. The remark key is added only when the remark differs from the
    // placeholder.
    QJsonObject body{{"id", integer(id)},
                     {"cityId", text(cityId)},
                     {"comeTime", text(comeTime)},
                     {"addressId", integer(addressId)},
                     {"amount", twoDecimals(amount)},
                     {"source", integer(source)},
                     {"detailList", detailList}};
    // The confirmation page passes its placeholder while nothing was typed.
    if (remark != kServiceRemarkPlaceholder)
        body.insert("remark", text(remark));
    send(Endpoint::generateOrder, body, std::move(success), std::move(failure));
}

void NetworkManager::undoneOrderListWithSuccess(ListSuccess<VLOrder> success, Failure failure) {
    // The endpoint sends no body, so the empty object here is not sent.
    sendList(Endpoint::queryUnFinishOrder, {}, kServiceOrderList, std::move(success), std::move(failure));
}

void NetworkManager::orderHistoryListWithPageSize(qint64 pageSize, qint64 orderId,
                                                  ListSuccess<VLOrder> success, Failure failure) {
    // The orderId argument is sent under "newId".
    sendList(Endpoint::queryOrderHistory, {{"pageSize", integer(pageSize)}, {"newId", integer(orderId)}},
             kServiceOrderList, std::move(success), std::move(failure));
}

void NetworkManager::orderDetailWithOrderId(qint64 orderId, Success success, Failure failure) {
    send(Endpoint::queryOrderDetail, {{"orderId", integer(orderId)}}, std::move(success), std::move(failure));
}

void NetworkManager::cancelOrderWithOrderId(qint64 orderId, Success success, Failure failure) {
    send(Endpoint::orderCancle, {{"orderId", integer(orderId)}}, std::move(success), std::move(failure));
}

void NetworkManager::deleteOrderHistoryWithOrderIds(const QString& orderIds, Success success,
                                                    Failure failure) {
    // The ids go as one text value, passed exactly as the caller joined them.
    send(Endpoint::delOrderHistory, {{"orderIds", text(orderIds)}}, std::move(success), std::move(failure));
}

void NetworkManager::fixedReviewWithSuccess(ListSuccess<VLFixedReview> success, Failure failure) {
    sendList(Endpoint::queryAppraise, {}, kFixedReviewList, std::move(success), std::move(failure));
}

void NetworkManager::reviewOrderWithOrderId(qint64 orderId, qint64 starCount, const QString& customContent,
                                            const QString& fixedIds, Success success, Failure failure) {
    // starCount goes under "rank", the typed text under "selfComment" and the chosen fixed reviews
    // under "sysComment".
    const QJsonObject body{{"orderId", integer(orderId)},
                           {"rank", integer(starCount)},
                           {"selfComment", text(customContent)},
                           {"sysComment", text(fixedIds)}};
    send(Endpoint::appraiseOrder, body, std::move(success), std::move(failure));
}

// Service addresses.

void NetworkManager::addressListWithCityId(const QString& cityId, ListSuccess<VLAddress> success,
                                           Failure failure) {
    sendList(Endpoint::queryCustomerAddressList, {{"cityId", text(cityId)}}, kServiceAddressList,
             std::move(success), std::move(failure));
}

void NetworkManager::addAddressWithAddres(const VLAddress& address, Success success, Failure failure) {
    send(Endpoint::addCustomerAddress, serviceAddressBody(address), std::move(success), std::move(failure));
}

void NetworkManager::updateAddressWithAddres(const VLAddress& address, Success success, Failure failure) {
    // An update is the add body plus "id".
    QJsonObject body = serviceAddressBody(address);
    // The addressId field is sent under "id".
    body.insert("id", integer(address.addressId));
    send(Endpoint::updateCustomerAddress, body, std::move(success), std::move(failure));
}

void NetworkManager::deleteAddressWithAddressId(qint64 addressId, Success success, Failure failure) {
    send(Endpoint::deleteCustomerAddress, {{"addressId", integer(addressId)}}, std::move(success),
         std::move(failure));
}

// Offered, though no screen sends them.

void NetworkManager::netWorkerGetCitiesListWhilesuccess(Success success, Failure failure) {
    // Sent as the empty object "{}", which the server tells apart from no body.
    send(Endpoint::findCity, {}, std::move(success), std::move(failure));
}

void NetworkManager::networkerGetFourCategoryByCityId(const QString& cityId, Success success,
                                                      Failure failure) {
    send(Endpoint::getCategoryByCity, {{"cityId", text(cityId)}}, std::move(success), std::move(failure));
}

void NetworkManager::netWorkerGetHomeViewFourSecondCategoryByCityId(const QString& cityId, Success success,
                                                                    Failure failure) {
    send(Endpoint::getCategoryByFour, {{"cityId", text(cityId)}}, std::move(success), std::move(failure));
}

void NetworkManager::netWorkerGetSMCityListWhilesuccess(Success success, Failure failure) {
    // Sent with no body, unlike the v2 region list, which sends "{}".
    send(Endpoint::storeQueryProvinceCity, {}, std::move(success), std::move(failure));
}

void NetworkManager::netWorkerGetSMCommunityListWithCityId(const QString& cityId, Success success,
                                                           Failure failure) {
    send(Endpoint::storeQueryAreaDistrict, {{"cityId", text(cityId)}}, std::move(success),
         std::move(failure));
}

void NetworkManager::netWorkerGetSMMainViewDataWithDistrictId(qint64 districtId, const QString& address,
                                                              Success success, Failure failure) {
    send(Endpoint::queryGoods, {{"districtId", integer(districtId)}, {"address", text(address)}},
         std::move(success), std::move(failure));
}

void NetworkManager::netWorkerSMCreatOrderWithContacts(
    const QString& contacts, const QString& contactPhone, qint64 districtId, const QString& address,
    const QString& detailAddress, const QString& sendDescription, double amount, const QString& remark,
    qint64 source, const QJsonArray& detailList, Success success, Failure failure) {
    // amount is a JSON number here, and remark is always present, as "" when null.
    const QJsonObject body{{"contacts", text(contacts)},
                           {"contactPhone", text(contactPhone)},
                           {"districtId", integer(districtId)},
                           {"address", text(address)},
                           {"detailAddress", text(detailAddress)},
                           {"sendDescription", text(sendDescription)},
                           {"amount", number(amount)},
                           {"remark", text(remark)},
                           {"source", integer(source)},
                           {"detailList", detailList}};
    send(Endpoint::storeGenerateStoreOrder, body, std::move(success), std::move(failure));
}

void NetworkManager::setDefalutAddressWithCityId(const QString& cityId, qint64 addressId, Success success,
                                                 Failure failure) {
    send(Endpoint::defaultCustomerAddress, {{"cityId", text(cityId)}, {"addressId", integer(addressId)}},
         std::move(success), std::move(failure));
}

void NetworkManager::serviceOrderListSuccess(Success success, Failure failure) {
    // The endpoint sends no body, and the reply is passed back unread as a list.
    send(Endpoint::queryAskOrder, {}, std::move(success), std::move(failure));
}

void NetworkManager::serviceOrderDetailWithOrderId(qint64 orderId, Success success, Failure failure) {
    send(Endpoint::queryAskOrderDetail, {{"orderId", integer(orderId)}}, std::move(success),
         std::move(failure));
}

// Home screen, tab bar and shops.

void NetworkManager::networkerQueryBottomTabbarImageWhilesuccess(ListSuccess<TabbarModel> success,
                                                                 Failure failure) {
    // Sent as "{}"; the reply's list is read as TabbarModel records.
    sendList(Endpoint::getAppBottom, {}, kTabbarList, std::move(success), std::move(failure));
}

void NetworkManager::networkerQueryShopInformationByDistrictId(qint64 districtId, Success success,
                                                               Failure failure) {
    send(Endpoint::queryShopInfo, {{"districtId", integer(districtId)}}, std::move(success),
         std::move(failure));
}

void NetworkManager::networkerQueryHomeViewEightServiceDataWithCityId(
    const QString& cityId, ListSuccess<HomeServiceCategoryModel> success, Failure failure) {
    sendList(Endpoint::getCategoryByEight, {{"cityId", text(cityId)}}, kEightCategoryList, std::move(success),
             std::move(failure));
}

void NetworkManager::networkerQueryCakeAndFlowerStoreWithAreaId(const QString& areaId,
                                                                ListSuccess<HomeViewCakeFlowerModel> success,
                                                                Failure failure) {
    sendList(Endpoint::getFlowerAndCaseShop, {{"areaId", text(areaId)}}, kCakeAndFlowerShopList,
             std::move(success), std::move(failure));
}

void NetworkManager::networkerQueryHotSaleGoodsListWithShopId(qint64 shopId,
                                                              ListSuccess<PFHotGoodsModel> success,
                                                              Failure failure) {
    sendList(Endpoint::queryGoodsTopSixByShop, {{"shopId", integer(shopId)}}, kHotSaleGoodsList,
             std::move(success), std::move(failure));
}

void NetworkManager::networkerQueryFlowerAndCakeDataByShopId(qint64 shopId, GoodsSuccess success,
                                                             Failure failure) {
    sendList(Endpoint::getFlowerAndCaseGoods, {{"shopId", integer(shopId)}}, kShopGoodsList,
             std::move(success), std::move(failure));
}

void NetworkManager::activityListWithCityId(const QString& cityId, ListSuccess<HomeViewActivityModel> success,
                                            Failure failure) {
    sendList(Endpoint::findActivityBycity, {{"cityId", text(cityId)}}, kActivityList, std::move(success),
             std::move(failure));
}

// Regions and communities.

void NetworkManager::cityOpenAreaWithCityId(const QString& cityId, ListSuccess<VLCity> success,
                                            Failure failure) {
    sendList(Endpoint::findCityArea, {{"cityId", text(cityId)}}, kCityAreaList, std::move(success),
             std::move(failure));
}

void NetworkManager::allOpenCountyListSuccess(ListSuccess<VLCity> success, Failure failure) {
    sendList(Endpoint::queryAllOpenArea, {}, kOpenCountyList, std::move(success), std::move(failure));
}

void NetworkManager::allOpenDistrictListSuccess(ListSuccess<VLDistrict> success, Failure failure) {
    sendList(Endpoint::queryAllOpenDistrict, {}, kOpenDistrictList, std::move(success), std::move(failure));
}

void NetworkManager::networkerQueryCityListWhilesuccess(ListSuccess<SMCityModel> success, Failure failure) {
    sendList(Endpoint::queryProvinceCity, {}, kRegionList, std::move(success), std::move(failure));
}

void NetworkManager::networkerQueryDistrictListWithCityId(const QString& cityId,
                                                          ListSuccess<SMCityModel> success, Failure failure) {
    sendList(Endpoint::queryAreaDistrict, {{"cityId", text(cityId)}}, kRegionList, std::move(success),
             std::move(failure));
}

// Community store and checkout.

void NetworkManager::networkerQueryFlashPurchaseFirstLevelGoodsListWithShopId(
    qint64 shopId, ListSuccess<FlashPurchaseFirstModel> success, Failure failure) {
    sendList(Endpoint::queryFirstCategory, {{"shopId", integer(shopId)}}, kFirstCategoryList,
             std::move(success), std::move(failure));
}

void NetworkManager::networkerQuerySpecialProductListWithShopId(qint64 shopId,
                                                                ListSuccess<PFHotGoodsModel> success,
                                                                Failure failure) {
    sendList(Endpoint::querySaleGoodsByShopId, {{"shopId", integer(shopId)}}, kSpecialGoodsList,
             std::move(success), std::move(failure));
}

void NetworkManager::networkerQuerySecondLevelNamesAndGoodsByShopId(
    qint64 shopId, qint64 firstId, ListSuccess<PFHotGoodsModel, FlashPurchaseFirstModel> success,
    Failure failure) {
    // The reply carries two lists, read in one pass: goods as PFHotGoodsModel and second-level
    // names as FlashPurchaseFirstModel.
    sendList(Endpoint::queryGoodsAndSecond, {{"shopId", integer(shopId)}, {"firstId", integer(firstId)}},
             kCategoryGoodsList, std::move(success), std::move(failure));
}

void NetworkManager::networkerQueryLastOrderAddressWithDistrictId(qint64 districtId, Success success,
                                                                  Failure failure) {
    send(Endpoint::queryCustomerLastUseAddress, {{"districtId", integer(districtId)}}, std::move(success),
         std::move(failure));
}

void NetworkManager::networkerCreatUsrOrderWithSendDescription(
    const QString& sendDescription, double amount, qint64 customerAddId, const std::optional<QString>& remark,
    qint64 couponId, qint64 source, const QJsonArray& detailList, Success success, Failure failure) {
    // amount is a JSON number. remark and couponId are added below only when given.
    QJsonObject body{{"sendDescription", text(sendDescription)},
                     {"amount", number(amount)},
                     {"customerAddId", integer(customerAddId)},
                     {"source", integer(source)},
                     {"detailList", detailList}};
    // An empty optional leaves out "remark", but an empty string is still sent as "".
    if (remark)
        body.insert("remark", text(*remark));
    // A couponId of kNoCoupon leaves the key out; any other value, 0 included, is sent.
    if (couponId != kNoCoupon)
        body.insert("couponId", integer(couponId));
    send(Endpoint::generateStoreOrder, body, std::move(success), std::move(failure));
}

// Store orders.

void NetworkManager::undoneSuperOrderListWithSuccess(ListSuccess<VLSuperOrder> success, Failure failure) {
    sendList(Endpoint::queryUnCompleteOrder, {}, kStoreOrderList, std::move(success), std::move(failure));
}

void NetworkManager::superOrderHistoryListWithPageSize(qint64 pageSize, qint64 orderId,
                                                       ListSuccess<VLSuperOrder> success, Failure failure) {
    sendList(Endpoint::storeQueryOrderHistory, {{"pageSize", integer(pageSize)}, {"newId", integer(orderId)}},
             kStoreOrderList, std::move(success), std::move(failure));
}

void NetworkManager::superOrderDetailWithOrderId(qint64 orderId, Success success, Failure failure) {
    send(Endpoint::queryStoreOrderDetail, {{"orderId", integer(orderId)}}, std::move(success),
         std::move(failure));
}

void NetworkManager::cancelSuperOrderWithOrderId(qint64 orderId, Success success, Failure failure) {
    send(Endpoint::storeOrderCancle, {{"orderId", integer(orderId)}}, std::move(success), std::move(failure));
}

void NetworkManager::superOrderRefundWithOrderId(qint64 orderId, Success success, Failure failure) {
    send(Endpoint::orderRefund, {{"orderId", integer(orderId)}}, std::move(success), std::move(failure));
}

// Payment.

void NetworkManager::orderPaymentWithOrderId(qint64 orderId, qint64 orderType, const QString& payMethod,
                                             Success success, Failure failure) {
    // Only two order types have endpoints.
    if (orderType != 0 && orderType != 1) {
        // No endpoint pays such an order; asking one would charge the wrong kind of order.
        dispatchMain([failure, orderType] {
            if (failure)
                failure(HttpError{HttpError::Kind::Cancelled, 0,
                                  QStringLiteral("unknown order type %1").arg(orderType)});
        });
        return;
    }
    // Type 1 posts to "/store/orderPay.json" and type 0 to "/order/orderPay.json", each with "id"
    // and "channel".
    send(orderType == 1 ? Endpoint::storeOrderPay : Endpoint::serviceOrderPay,
         {{"id", integer(orderId)}, {"channel", text(payMethod)}}, std::move(success), std::move(failure));
}

// Coupons.

void NetworkManager::couponListWithState(qint64 state, ListSuccess<VLCoupon> success, Failure failure) {
    // The state goes under "type".
    sendList(Endpoint::queryCustomerCoupon, {{"type", integer(state)}}, kCouponList, std::move(success),
             std::move(failure));
}

void NetworkManager::networkerQueryCouponListWithAmount(double amount, qint64 shopType,
                                                        ListSuccess<OrderComfirmCouPonModel> success,
                                                        Failure failure) {
    // The reply is PassThrough, so it ends no session; the amount goes as a JSON number.
    sendList(Endpoint::generateOrderSelectCoupon,
             {{"amount", number(amount)}, {"shopType", integer(shopType)}}, kCheckoutCouponList,
             std::move(success), std::move(failure));
}

// Delivery addresses.

void NetworkManager::superMarkerAddressListWithDistrictId(qint64 districtId,
                                                          ListSuccess<VLSuperAddress> success,
                                                          Failure failure) {
    sendList(Endpoint::storeQueryCustomerAddressList, {{"districtId", integer(districtId)}},
             kDeliveryAddressList, std::move(success), std::move(failure));
}

void NetworkManager::addSuperMarketAddressWithSuperAddress(const VLSuperAddress& address, Success success,
                                                           Failure failure) {
    send(Endpoint::storeAddCustomerAddress, deliveryAddressBody(address), std::move(success),
         std::move(failure));
}

void NetworkManager::updateSuperMarketAddressWithSuperAddress(const VLSuperAddress& address, Success success,
                                                              Failure failure) {
    QJsonObject body = deliveryAddressBody(address);
    // The superAddressId field is sent under "id".
    body.insert("id", integer(address.superAddressId));
    send(Endpoint::storeUpdateCustomerAddress, body, std::move(success), std::move(failure));
}

// System messages.

void NetworkManager::messageListWithMessageId(qint64 messageId, qint64 pageSize,
                                              ListSuccess<VLMessage> success, Failure failure) {
    // The message id and the page size go under "id" and "pageSize".
    sendList(Endpoint::getMessageList, {{"id", integer(messageId)}, {"pageSize", integer(pageSize)}},
             kMessageList, std::move(success), std::move(failure));
}

void NetworkManager::deleteOneMessageWithMesasgeId(qint64 messageId, Success success, Failure failure) {
    send(Endpoint::delMessage, {{"id", integer(messageId)}}, std::move(success), std::move(failure));
}

void NetworkManager::newMessageWithMessageId(qint64 messageId, Success success, Failure failure) {
    // The message id goes under "id"; the reply is handled as Standard.
    send(Endpoint::getNewMessage, {{"id", integer(messageId)}}, std::move(success), std::move(failure));
}
