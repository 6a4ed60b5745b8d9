// The sample back-end's request parsing: the fuzzer's bytes are the body of a POST to one of its
// API paths (the first byte picks it), sent as the app sends it, by a logged-in customer. Every
// request must get a JSON envelope back.
#include "DevServer.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <httplib.h>

namespace {

// The first byte of an input, taken modulo the 32 entries, picks the path. For example, byte 0x25
// (37) gives 37 % 32 = 5, the sixth entry, "/v2/customer/updateCustomerAddress.json".
constexpr std::array kPaths = {
    "/customer/addCustomerAddress.json",
    "/customer/updateCustomerAddress.json",
    "/customer/deleteCustomerAddress.json",
    "/customer/defaultCustomerAddress.json",
    "/v2/customer/addCustomerAddress.json",
    "/v2/customer/updateCustomerAddress.json",
    "/homePage/findBannerBycity.json",
    "/homePage/findList.json",
    "/v2/coupon/generateOrderSelectCoupon.json",
    "/v2/store/queryGoodsAndSecond.json",
    "/message/getMessageList.json",
    "/message/delMessage.json",
    "/order/orderPay.json",
    "/store/orderPay.json",
    "/pay/confirm.json",
    "/v2/homePage/queryAreaDistrict.json",
    "/order/generateOrder.json",
    "/order/queryOrderHistory.json",
    "/order/delOrderHistory.json",
    "/order/appraiseOrder.json",
    "/validateCode/sendValidateCode.json",
    "/v2/customer/login.json",
    "/customer/updateCustomerName.json",
    "/customer/updateCustomerSex.json",
    "/v2/customer/addCustomerFeedback.json",
    "/v2/store/generateStoreOrder.json",
    "/store/generateStoreOrder.json",
    "/v2/store/queryOrderHistory.json",
    "/v2/store/orderCancle.json",
    "/v2/store/orderRefund.json",
    "/v2/customer/publishMsg.json",
    "/askOrder/queryAskOrderDetail.json",
};

// One running back-end and one client logged in as a customer, shared by every input. Members are
// destroyed in reverse order, so the client goes first, then the server, and the temporary data
// folder last.
struct Backend {
    QTemporaryDir dir;
    std::unique_ptr<DevServer> server;
    std::unique_ptr<httplib::Client> client;
    httplib::Headers headers;

    // Port 0 lets the server pick a free port, which the client reads back. The fixed SMS code
    // lets the login below succeed without reading any output. If the server cannot start, the run
    // aborts.
    Backend() {
        DevServerOptions options;
        options.port = 0;
        options.dataDir = dir.path();
        options.smsCode = QStringLiteral("4321");
        options.quiet = true;
        server = std::make_unique<DevServer>(options);
        if (!server->start())
            std::abort();
        // Connects to whichever port the server took.
        client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
        // A code has to be sent to the phone before the login with that code is accepted.
        const std::string phone = R"({"phone":"13800000000"})";
        client->Post("/validateCode/sendValidateCode.json", phone, "application/json");
        const auto login = client->Post(
            "/v2/customer/login.json",
            R"({"phone":"13800000000","code":"4321","cityId":"00010001","os":1,"osVersion":"1"})",
            "application/json");
        // The session id sits at datas.sessionId in the login reply. It becomes the JSESSIONID
        // cookie that every fuzzed request carries, so the requests reach the logged-in handlers.
        const QJsonObject reply = QJsonDocument::fromJson(QByteArray::fromStdString(login->body)).object();
        const QString session = reply.value("datas").toObject().value("sessionId").toString();
        headers = {{"Cookie", "JSESSIONID=" + session.toStdString()}};
    }
};

// Function-local statics are built on first call, in order. The QCoreApplication therefore exists
// before the Backend, and argc and argv are static because the application keeps referring to
// them.
Backend& backend() {
    static int argc = 1;
    static char name[] = "fuzz_devserver";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static Backend instance;
    return instance;
}

} // namespace

// Builds the back-end before the first input, so no input bears the start-up and login cost.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    backend();
    return 0;
}

// An empty input has no selector byte and is skipped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    Backend& b = backend();
    // The remaining size - 1 bytes become the body, so a one-byte input posts an empty body.
    const char* path = kPaths[data[0] % kPaths.size()];
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto result = b.client->Post(path, b.headers, body, "application/json");
    // A transport failure or any status other than 200 counts as a crash.
    if (!result || result->status != 200)
        std::abort();
    const QJsonDocument reply = QJsonDocument::fromJson(QByteArray::fromStdString(result->body));
    // Text that is not JSON, or not an object, yields an empty object, whose "code" is undefined.
    // Such a reply aborts just as a non-string code does.
    if (!reply.object().value("code").isString())
        std::abort();
    return 0;
}
