// Reply decoding and the four reply handlings: the real API client posts to a server on loopback
// that answers with the fuzzer's bytes as an application/json body. The first byte picks the
// handling. Every request must end in exactly one callback.
#include "api/NetworkManager.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <httplib.h>
#include <mutex>
#include <thread>

namespace {

struct Loopback {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::string body;

    Loopback() {
        server.Post(".*", [this](const httplib::Request&, httplib::Response& response) {
            std::lock_guard lock(mutex);
            response.set_content(body, "application/json");
        });
        // Small replies would otherwise wait on delayed acknowledgements, 40 ms a request.
        server.set_tcp_nodelay(true);
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::yield();
    }
    ~Loopback() {
        server.stop();
        thread.join();
    }
};

struct World {
    QTemporaryDir root;
    Loopback loopback;
    std::unique_ptr<NetworkManager> client;

    World() {
        Paths::setRoot(root.path());
        qputenv("VL_API_BASE", QByteArray("http://127.0.0.1:") + QByteArray::number(loopback.port));
        client = std::make_unique<NetworkManager>();
        client->setSessionEndedHandler([] { return true; });
    }
};

World& world() {
    static int argc = 1;
    static char name[] = "fuzz_reply";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static World instance;
    return instance;
}

void post(NetworkManager& nm, uint8_t which, NetworkManager::Success s, NetworkManager::Failure f) {
    switch (which % 4) {
    case 0:
        nm.orderDetailWithOrderId(1, s, f);
        break;
    case 1:
        nm.networkerQueryLastOrderAddressWithDistrictId(1, s, f);
        break;
    case 2:
        nm.loginWithPhone("13800138000", "1234", "00010002", s, f);
        break;
    default:
        nm.connectServerAndReturnIMTokenSuccess(s, f);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    world();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = world();
    if (size == 0)
        return 0;
    {
        std::lock_guard lock(w.loopback.mutex);
        w.loopback.body.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    }
    int callbacks = 0;
    QEventLoop loop;
    post(
        *w.client, data[0],
        [&](const QJsonObject&) {
            ++callbacks;
            loop.quit();
        },
        [&](const HttpError&) {
            ++callbacks;
            loop.quit();
        });
    QTimer::singleShot(10000, &loop, [] { std::abort(); }); // no reply in ten seconds is a hang
    loop.exec();
    QCoreApplication::processEvents();
    if (callbacks != 1)
        std::abort();
    return 0;
}
