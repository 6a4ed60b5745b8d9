#pragma once

// The sample back-end: every API path the app calls, the image host and the web pages, on
// 127.0.0.1 only, with its state in one SQLite file.
#include "Call.h"
#include "ChatServer.h"

#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace httplib {
struct Response;
} // namespace httplib
class Db;
class HttpServer;

// A failure forced on one path, so that tests reach the app's failure branches against the real
// back-end: a reply code, an HTTP status other than 200, or a delay before the reply.
struct Fault {
    QString code;
    int httpStatus = 0;
    int delayMs = 0;
};

struct DevServerOptions {
    int port = 18080; // 0 picks a free port
    QString dataDir;
    bool reset = false;
    // Fixes the SMS code that is issued, for tests; empty issues random codes.
    QString smsCode;
    int unpaidMinutes = 30;
    // The chat server's port; 0 picks a free one.
    int chatPort = 0;
    // The password of the chat demo's sample accounts.
    QString chatDemoPassword = QStringLiteral("yuelin-demo");
    // How long a connection may take to send its whole request head (the first, or the next after a
    // reply), and how long a body or a reply may go with nothing of it moving, before it is dropped.
    int idleTimeoutSeconds = 5;
    // A connection holds one of the workers only once its whole request has arrived; one thread
    // waits for the requests of all the others. While more connections wait than there are workers,
    // one that has sent nothing for crowdedIdleMilliseconds is dropped.
    int workers = 128;
    int crowdedIdleMilliseconds = 1000;
    // At most this many connections wait for their request; past it the oldest is dropped, save
    // bodies and replies that move at the floor rate. 0: what the descriptor limit leaves, so that
    // the descriptors do not run out before a new connection is accepted.
    int maxWaitingConnections = 0;
    // What replies that clients have not taken yet may hold in memory together, wherever they are;
    // 0: 256 MiB.
    qint64 heldReplyBytes = 0;
    // How often sessions past their idle end are ended (their chat tokens with them) without a
    // request that finds them so.
    int sessionSweepMilliseconds = 60 * 1000;
    // How long the HTTP port waits before it listens again once an accept error ended its loop.
    int acceptRetryMilliseconds = 200;
    // Tests keep the console quiet, or have every line of the log here instead.
    bool quiet = false;
    std::function<void(const QString& line)> log;
};

class DevServer {
public:
    enum class Access { Public, Customer };
    using Handler = std::function<Reply(Call&)>;
    using RawHandler = std::function<void(const httplib::Request&, httplib::Response&)>;

    explicit DevServer(DevServerOptions options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Opens (and on first run seeds) the data folder; with `listen`, binds and serves on a thread
    // of its own. Staff commands open the data without listening, beside a back-end that runs on it.
    // A back-end (or a reset) first holds the folder, so that a second one on it changes nothing.
    bool start(QString* error = nullptr, bool listen = true);
    // Holds the data folder until this back-end is gone, or says why not: another one holds it.
    // start() does it first; the program does it itself before it empties its log in the folder.
    bool holdDataFolder(QString* error = nullptr);
    void stop();

    int port() const { return m_port; }
    QString baseUrl() const;
    QString imgPrefix() const;
    const DevServerOptions& options() const { return m_options; }
    Db& db() { return *m_db; }
    QString dataPath(const QString& name) const;

    // Seconds since the epoch as the back-end sees them; tests move the clock to drive expiry.
    qint64 now() const;
    void shiftClock(qint64 seconds) { m_clockShift += seconds; }

    // Moves an order one staff step on (or to `toState` where several are possible). Returns the new
    // state, or an explanation in `error`.
    std::optional<int> advanceOrder(qint64 orderId, std::optional<int> toState, QString* error);
    // The order that `reference` names: its id, or the order number the app shows
    // ("S20261214000042", any case); nothing when there is none.
    std::optional<qint64> orderIdOf(const QString& reference);

    // Tests only: forces `fault` on `path` until it is cleared with nothing.
    void setFault(const std::string& path, std::optional<Fault> fault);

    // The chat service this back-end hosts (null in staff commands), its port, and the customers' chat
    // ids: a range apart from the shops' ids, so that every chat id is a whole number.
    ChatServer* chat() const { return m_chat.get(); }
    int chatPort() const;
    // How many connections wait on the HTTP port for their request or for their reply to be taken.
    std::size_t heldHttpConnections() const;
    // The most that replies not yet taken by their clients have held in memory at once.
    std::size_t mostHeldReplyBytes() const;
    static QString chatIdOfCustomer(qint64 customerId);
    // The customer a chat token belongs to.
    std::optional<qint64> customerForChatToken(const QString& token);
    // A chat id's kind, name and portrait from our own data: what the chat server puts on its messages.
    std::optional<ChatServer::Participant> chatParticipant(const QString& chatId);

    void route(const std::string& path, Access access, Handler handler);
    void get(const std::string& pattern, RawHandler handler);
    void post(const std::string& pattern, RawHandler handler);

    // The session id that the request's cookie carries, empty when none.
    static QString sessionIdOf(const httplib::Request& request);
    // What the back-end keeps of that session id: its hash, which opens nothing by itself.
    static QString sessionHashOf(const httplib::Request& request);
    // Ends the session and revokes the chat token it asked for, closing the chat connections signed in
    // with it. Called with the state's lock held.
    void endSession(const QString& sessionHash);

    // The token that the staff path asks for; its copy in the data folder is readable by the owner only.
    const QString& staffToken() const { return m_staffToken; }
    // The media type of a request body is JSON ("application/json", any case, any parameters).
    static bool isJsonType(const std::string& contentType);

    // The image host keeps the pictures customers upload in memory: a write of one (`path` as the
    // image host names it, e.g. "avatar/u_….jpg") tells it to read the file again.
    void setPictureWritten(std::function<void(const QString&)> written) {
        m_pictureWritten = std::move(written);
    }
    void pictureWritten(const QString& path) const {
        if (m_pictureWritten)
            m_pictureWritten(path);
    }

    // Prints to the console (never a cookie, token or secret).
    void log(const QString& line) const;

    // Serialises the handlers: the state is one SQLite connection.
    std::recursive_mutex& mutex() { return m_mutex; }

private:
    void dispatch(const std::string& path, Access access, const Handler& handler,
                  const httplib::Request& request, httplib::Response& response);
    Reply answer(const std::string& path, Access access, const Handler& handler,
                 const httplib::Request& request);
    qint64 sessionCustomer(const httplib::Request& request);
    bool pastIdleEnd(qint64 lastUsed) const;
    // Ends every session left unused past its idle end.
    void endIdleSessions();
    // A customer's chat token signs in while the session that asked for it is open; the staff's
    // tokens no session asked for.
    bool chatSessionOpen(const QString& chatId, const QString& sessionHash);
    void registerRoutes();

    DevServerOptions m_options;
    // Made before the data is opened and closed after it: the lock dies with the process.
    class FolderLock {
    public:
        FolderLock() = default;
        FolderLock(const FolderLock&) = delete;
        FolderLock& operator=(const FolderLock&) = delete;
        ~FolderLock();
        bool held() const { return m_fd >= 0; }
        // Takes the lock on `path` without waiting; false when another holds it (errno tells).
        bool take(const QString& path);

    private:
        int m_fd = -1;
    } m_folderLock;
    std::unique_ptr<Db> m_db;
    std::unique_ptr<ChatServer> m_chat;
    std::unique_ptr<HttpServer> m_http;
    std::thread m_thread;
    std::recursive_mutex m_mutex;
    std::mutex m_faultMutex;
    std::map<std::string, Fault> m_faults;
    std::atomic<qint64> m_clockShift{0};
    int m_port = 0;
    QString m_staffToken;
    std::function<void(const QString&)> m_pictureWritten;
};
