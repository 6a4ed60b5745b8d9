// What the online start's requests cost by themselves: the bare window that, once painted, sends
// the requests a start of the profile OnlineStartBench.cpp prepares sends, in the order the app
// sends them, and ends when the last is answered. It sends them as the app does: through a session
// of the app's network library (Qt Network and what it loads), opened from its file with the first
// request, after the first frame, and made with the settings the app's requests use. Loading that
// library is thus paid here when the app pays it; the app's own work on the replies (decoding,
// comparing, keeping) is not here.
#include "BareWindow.h"
#include "FirstPaint.h"
#include "platform/NetworkEngine.h"

#include <QApplication>
#include <QLibrary>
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

// The app's requests' session, from the library as the app opens it: by its file, resolving the
// one function it exports.
HttpSession* openSession(QObject* owner) {
    QLibrary library(QStringLiteral(YL_NETWORK_LIBRARY));
    const auto engine = reinterpret_cast<GetNetworkEngine>(library.resolve(kNetworkEngine));
    if (!engine) {
        std::fprintf(stderr, "%s\n", qPrintable(library.errorString()));
        std::_Exit(5);
    }
    return engine()->makeHttpSession(HttpSessionSettings{}, owner);
}

class Requests : public QObject {
public:
    explicit Requests(QByteArray base) : m_base(std::move(base)) {}

    void start() {
        m_session = openSession(this);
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
        HttpRequest http;
        http.verb = HttpRequest::Verb::Post;
        http.url = QUrl(QString::fromLatin1(m_base + request.path));
        http.headers.emplaceBack("Content-Type", "application/json");
        http.body = request.body;
        ++m_waiting;
        m_session->send(http, [this, path = request.path, then](const HttpResponse& response) {
            // A body that no longer matches the sample data would measure a refusal, not the start.
            if (!response.body.contains(R"("code":"000000")")) {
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
    HttpSession* m_session = nullptr;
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
