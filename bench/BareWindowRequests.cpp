// What Qt's HTTP costs the online start by itself: the bare window that, once painted, sends the
// requests a start of the profile OnlineStartBench.cpp prepares sends, in the order the app sends
// them, through one QNetworkAccessManager, and ends when the last is answered. The app's own work
// on the replies (decoding, comparing, keeping) is not here; only what Qt does to send them, carry
// them across its HTTP thread and inflate them.
#include "BareWindow.h"
#include "FirstPaint.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <utility>

namespace {

struct Request {
    const char* path;
    const char* body; // as the app sends it for the sample data's community 101 (桐泾花园)
};

// Sent at once after the first frame: the address editors' two lists, the store record and the tab
// icons.
const Request kFirst[] = {
    {"/v2/homePage/queryAllOpenArea.json", "{}"},
    {"/v2/homePage/queryAllOpenDistrict.json", "{}"},
    {"/v2/homePage/queryShopInfo.json", R"({"districtId":101})"},
    {"/v2/homePage/getAppBottom.json", "{}"},
};
constexpr size_t kStoreRecord = 2;
// The home tab's refresh chain, begun by the store record's answer: each waits for the one before.
const Request kChain[] = {
    {"/homePage/findBannerBycity.json", R"({"cityId":"00020001"})"},
    {"/v2/homePage/getCategoryByEight.json", R"({"cityId":"00020001"})"},
    {"/v2/homePage/getFlowerAndCaseShop.json", R"({"areaId":"00000000"})"},
    {"/homePage/findActivityBycity.json", R"({"cityId":"00020001"})"},
    {"/v2/homePage/queryGoodsTopSixByShop.json", R"({"shopId":11})"},
};

class Requests {
public:
    explicit Requests(QByteArray base) : m_base(std::move(base)) {}

    void start() {
        for (size_t i = 0; i < std::size(kFirst); ++i)
            send(kFirst[i], [this, i] {
                if (i == kStoreRecord)
                    sendChain(0);
            });
    }

private:
    void sendChain(size_t step) {
        if (step < std::size(kChain))
            send(kChain[step], [this, step] { sendChain(step + 1); });
    }

    void send(const Request& request, std::function<void()> then) {
        QNetworkRequest http(QUrl(QString::fromLatin1(m_base + request.path)));
        http.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        ++m_waiting;
        QNetworkReply* reply = m_network.post(http, QByteArray(request.body));
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, path = request.path, then] {
            reply->deleteLater();
            // A body that no longer matches the sample data would measure a refusal, not the start.
            if (!reply->readAll().contains(R"("code":"000000")")) {
                std::fprintf(stderr, "%s was not answered as the app's start is\n", path);
                std::_Exit(4);
            }
            then();
            if (--m_waiting == 0) {
                std::fflush(stdout);
                std::_Exit(0);
            }
        });
    }

    QByteArray m_base;
    QNetworkAccessManager m_network;
    int m_waiting = 0;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QByteArray base = qgetenv("VL_API_BASE");
    if (base.isEmpty()) {
        std::fprintf(stderr, "name the sample back-end in VL_API_BASE\n");
        return 1;
    }
    Requests requests(base);
    // As the app sends its first requests: once the frame is out, posted behind what waits.
    bool sent = false;
    FirstPaintExit afterPaint([&](QWidget*) {
        if (!std::exchange(sent, true))
            QMetaObject::invokeMethod(
                &app, [&] { requests.start(); }, Qt::QueuedConnection);
        return -1;
    });
    app.installEventFilter(&afterPaint);
    QLabel label;
    showBareWindow(label);
    return app.exec();
}
