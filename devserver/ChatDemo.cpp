// The chat demo server: accounts, friends and groups of a small chat demo, under a path prefix of
// its own, with its own session cookie. Its replies are {"code": 200, "result": …} typed as
// "text/html", the form its client expects; failures are other codes, still with HTTP 200.
#include "DevServer.h"
#include "Helpers.h"
#include "Routes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <deque>
#include <httplib.h>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace {

// The prefix also serves as the cookie's Path, so the browser sends the demo's session cookie only
// to demo paths.
const std::string kPrefix = "/imdemo/";
const std::string kCookieName = "IMDEMOSESSION";

// These values go into the JSON "code" field. The HTTP status stays 200 for all of them except
// kPostOnly, which handle turns into a real 405.
enum Code {
    kOk = 200,
    kBadRequest = 400,
    kNotSignedIn = 401,
    kRefused = 403,
    kNotFound = 404,
    kPostOnly = 405,
    kTooMany = 429
};

// A guesser gets a handful of passwords per account, and a few more across accounts from one
// address, in any quarter of an hour; a correct password is refused as well while the limit holds.
constexpr qint64 kLoginWindowSeconds = 15 * 60;
// After five recorded failures on one account inside the window, the sixth attempt gets kTooMany.
// Twenty failures from one address block that address for every account.
constexpr int kFailuresPerAccount = 5;
constexpr int kFailuresPerClient = 20;
// Only registrations that pass validation count, up to ten per address in any hour.
constexpr qint64 kRegisterWindowSeconds = 60 * 60;
constexpr int kRegistrationsPerClient = 10;
// A session ends after a day without use.
constexpr qint64 kSessionIdleSeconds = 24 * 60 * 60;

// Friend states as the demo's client reads them: 1 is an accepted friend.
enum FriendState { kRequested = 0, kAccepted = 1, kAwaitingMe = 2 };
using Pair = std::pair<qint64, qint64>;

// Each user gets a random salt of its own. Only the salted hash of the password is kept, never the
// password itself.
struct User {
    qint64 id = 0;
    QString email;
    QString mobile;
    QString username;
    QString portrait; // under the image prefix, which is known once the server listens
    QString salt;
    QString passwordHash;
};

// The session's lastUsed is refreshed on every request that presents it. After more than a day
// without use, the session is dropped.
struct Session {
    qint64 user = 0;
    qint64 lastUsed = 0;
};

// The times of recent events of one key, kept within a window.
class Window {
public:
    // Times at or before now minus the window are dropped. With a window of 900 and now at 1000, a
    // time of 100 goes and a time of 101 stays. Pruning stops at the first recent time, so it
    // needs times added in order, oldest at the front.
    int count(qint64 now, qint64 window) {
        while (!m_times.empty() && m_times.front() <= now - window)
            m_times.pop_front();
        return int(m_times.size());
    }
    void add(qint64 now) { m_times.push_back(now); }

private:
    std::deque<qint64> m_times;
};

// Something before the @, a dotted domain after it, no spaces or control characters.
bool isEmailAddress(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("\\A[^@\\s\\p{Cc}]+@[^@\\s\\p{Cc}.]+(\\.[^@\\s\\p{Cc}.]+)+\\z"));
    return pattern.match(text).hasMatch();
}

// Members are a set, so joining twice does not count twice. The group's "number" is the size of
// that set.
struct Group {
    qint64 id = 0;
    QString name;
    QString introduce;
    qint64 creator = 0;
    std::set<qint64> members;
};

// The salt and password are joined with ':', so two users with the same password still get
// different hashes.
QString passwordHash(const QString& salt, const QString& password) {
    return helpers::sha256Hex(salt + u':' + password);
}

class ChatDemo {
public:
    // The five samples get ids 1 to 5 in array order, since m_nextUser starts at 1, and all share
    // the password from the server's options. The friend links below refer to those ids.
    explicit ChatDemo(DevServer& server) : m_server(server) {
        struct Sample {
            const char* email;
            const char* name;
        };
        const Sample samples[] = {{"aming@demo.yuelin", "阿明"},
                                  {"xiaohong@demo.yuelin", "小红"},
                                  {"laowang@demo.yuelin", "老王"},
                                  {"xiaoli@demo.yuelin", "小李"},
                                  {"zhangayi@demo.yuelin", "张阿姨"}};
        for (const Sample& sample : samples)
            addUser(QString::fromUtf8(sample.email), QString(), QString::fromUtf8(sample.name),
                    server.options().chatDemoPassword);
        // 阿明 has two friends, has asked 小李 and is asked by 张阿姨.
        befriend(1, 2);
        befriend(1, 3);
        // A pending request is written in both directions: the asker's side holds kRequested and
        // the asked one's side holds kAwaitingMe, the same shape requestFriend writes.
        m_friends[Pair(1, 4)] = kRequested;
        m_friends[Pair(4, 1)] = kAwaitingMe;
        m_friends[Pair(5, 1)] = kRequested;
        m_friends[Pair(1, 5)] = kAwaitingMe;
        befriend(2, 3);
        // Group 1 was made by user 2 and has members 2 and 3. m_nextGroup moves to 2 so that a
        // created group cannot overwrite it.
        m_groups[1] = Group{1, QStringLiteral("桐泾花园邻里群"), QStringLiteral("小区的大小事"), 2, {2, 3}};
        m_nextGroup = 2;
    }

    // Parameters are parsed before the lock is taken. Everything after the lock, from the session
    // lookup on, touches the shared maps, so requests from different server threads take turns.
    // Only login and registration are reached without a live session.
    void handle(const std::string& name, const httplib::Request& request, httplib::Response& response) {
        const auto params = paramsOf(request);
        const auto param = [&](const char* key) {
            const auto it = params.find(key);
            return it == params.end() ? QString() : QString::fromStdString(it->second);
        };
        std::lock_guard lock(m_mutex);
        const qint64 now = m_server.now();
        const QString sessionHash = sessionOf(request, now);
        // sessionOf returns only a hash that is present in m_sessions, so at() finds it.
        const qint64 me = sessionHash.isEmpty() ? 0 : m_sessions.at(sessionHash).user;
        const QString client = QString::fromStdString(request.remote_addr);
        QJsonObject reply;
        // A password travels in a body only: an address ends up in histories, proxies and logs.
        const bool carriesPassword = name == "email_login_token" || name == "reg";
        if (carriesPassword && request.method != "POST") {
            reply = fail(kPostOnly);
        } else if (name == "email_login_token") {
            reply = login(param("email"), param("password"), client, now, response);
        } else if (name == "reg") {
            reply = registerUser(param("email"), param("mobile"), param("username"), param("password"),
                                 client, now);
        } else if (me == 0) {
            reply = fail(kNotSignedIn);
        } else if (name == "logout") {
            // Logging out erases the stored session and sends the cookie back empty with Max-Age=0
            // and the same Path, which makes the browser drop it.
            m_sessions.erase(sessionHash);
            response.set_header("Set-Cookie", kCookieName + "=; Path=" + kPrefix +
                                                  "; Max-Age=0; HttpOnly; SameSite=Strict");
            reply = ok(QJsonValue::Null);
        } else {
            reply = signedInCall(name, me, param);
        }
        send(response, reply);
        // send has already set status 200. A kPostOnly reply is the only one that changes the HTTP
        // status, to 405 with an Allow header.
        if (reply.value(QStringLiteral("code")).toInt() == kPostOnly) {
            response.status = 405;
            response.set_header("Allow", "POST");
        }
        // The log line reads like "POST /imdemo/friends -> 200".
        m_server.log(QStringLiteral("%1 %2%3 -> %4")
                         .arg(QString::fromStdString(request.method), QString::fromStdString(kPrefix),
                              QString::fromStdString(name))
                         .arg(reply.value(QStringLiteral("code")).toInt()));
    }

private:
    template <typename Param>
    QJsonObject signedInCall(const std::string& name, qint64 me, const Param& param) {
        if (name == "token")
            return ok(QJsonObject{{QStringLiteral("token"), helpers::randomHex(16)}});
        if (name == "friends")
            return ok(usersKnownTo(me, false));
        if (name == "get_friend")
            return ok(usersKnownTo(me, true));
        if (name == "profile")
            return profile(param("id"));
        if (name == "seach_email")
            return search(param("email"), true);
        if (name == "seach_name")
            return search(param("username"), false);
        if (name == "request_friend")
            return requestFriend(me, param("id"));
        // A request is accepted only when is_access is exactly "1"; any other value declines it.
        if (name == "process_request_friend")
            return processRequest(me, param("id"), param("is_access") == QLatin1String("1"));
        if (name == "delete_friend")
            return deleteFriend(me, param("id"));
        if (name == "update_profile")
            return updateName(me, param("username"));
        if (name == "get_all_group")
            return groups(0);
        if (name == "get_my_group")
            return groups(me);
        if (name == "get_group")
            return group(param("id"));
        if (name == "create_group")
            return createGroup(me, param("name"));
        if (name == "join_group" || name == "quit_group")
            return membership(me, param("id"), name == "join_group");
        if (name == "update_group")
            return updateGroup(me, param("id"), param("name"), param("introduce"));
        return fail(kNotFound);
    }

    // Form fields of a POST, query items of a GET, decoded.
    static std::multimap<std::string, std::string> paramsOf(const httplib::Request& request) {
        // A GET uses httplib's already decoded query. Every other method has its body read as form
        // fields, whatever its Content-Type.
        if (request.method == "GET")
            return {request.params.begin(), request.params.end()};
        std::multimap<std::string, std::string> fields;
        for (QByteArray item : QByteArray::fromStdString(request.body).split('&')) {
            // Form encoding writes a space as '+'.
            item.replace('+', ' ');
            const qsizetype equals = item.indexOf('=');
            const QByteArray key = equals < 0 ? item : item.left(equals);
            const QByteArray value = equals < 0 ? QByteArray() : item.mid(equals + 1);
            // An item without '=' becomes a key with an empty value. Items with an empty key, as
            // in "&&" or "=x", are skipped.
            if (!key.isEmpty())
                fields.emplace(QByteArray::fromPercentEncoding(key).toStdString(),
                               QByteArray::fromPercentEncoding(value).toStdString());
        }
        return fields;
    }

    static QJsonObject ok(const QJsonValue& result) {
        return {{QStringLiteral("code"), kOk}, {QStringLiteral("result"), result}};
    }
    static QJsonObject fail(Code code) { return {{QStringLiteral("code"), int(code)}}; }

    static void send(httplib::Response& response, const QJsonObject& reply) {
        // Served as HTML, so no text of a user may open a tag if a browser is pointed at it; the
        // escapes decode to the same JSON strings.
        QByteArray body = QJsonDocument(reply).toJson(QJsonDocument::Compact);
        body.replace('<', "\\u003c").replace('>', "\\u003e").replace('&', "\\u0026");
        response.status = 200;
        response.set_content(body.toStdString(), "text/html");
    }

    // The hash of the live session the request's cookie names, empty when none; using it keeps it
    // alive.
    QString sessionOf(const httplib::Request& request, qint64 now) {
        // Only the hash of the cookie's value is compared, since the map never holds raw session
        // ids. When several cookies have the name, the first live one is used, and a stale one is
        // erased on the way.
        const QString header = QString::fromStdString(request.get_header_value("Cookie"));
        const QString prefix = QString::fromStdString(kCookieName) + u'=';
        for (const QString& part : header.split(u';')) {
            const QString item = part.trimmed();
            if (!item.startsWith(prefix))
                continue;
            const QString hash = helpers::sha256Hex(item.mid(prefix.size()));
            const auto it = m_sessions.find(hash);
            if (it == m_sessions.end())
                continue;
            // The test is strictly greater, so a session idle for exactly 86400 seconds is still
            // alive.
            if (now - it->second.lastUsed > kSessionIdleSeconds) {
                m_sessions.erase(it);
                continue;
            }
            it->second.lastUsed = now;
            return hash;
        }
        return {};
    }

    qint64 addUser(const QString& email, const QString& mobile, const QString& username,
                   const QString& password) {
        // Ids come from m_nextUser and are never reused, and the portrait follows the id, so user
        // 6 gets "avatar/imdemo6.png". No uniqueness is checked here; registerUser checks the
        // e-mail and name before calling.
        User user{m_nextUser++, email, mobile, username, {}, helpers::randomHex(16), {}};
        user.portrait = QStringLiteral("avatar/imdemo%1.png").arg(user.id);
        user.passwordHash = passwordHash(user.salt, password);
        m_users[user.id] = user;
        return user.id;
    }

    // This overwrites any pending state in both directions.
    void befriend(qint64 a, qint64 b) {
        m_friends[Pair(a, b)] = kAccepted;
        m_friends[Pair(b, a)] = kAccepted;
    }

    // The e-mail is shown to its owner and to accepted friends only.
    QJsonObject userJson(const User& user, qint64 viewer, std::optional<int> status = std::nullopt) const {
        // The image prefix is added when the reply is built. A viewer of 0 matches no user id,
        // since ids start at 1, so no e-mail is shown to it.
        QJsonObject object{{QStringLiteral("id"), user.id},
                           {QStringLiteral("username"), user.username},
                           {QStringLiteral("portrait"), m_server.imgPrefix() + user.portrait}};
        const auto state = m_friends.find(Pair(viewer, user.id));
        if (viewer == user.id || (state != m_friends.end() && state->second == kAccepted))
            object.insert(QStringLiteral("email"), user.email);
        if (status)
            object.insert(QStringLiteral("status"), *status);
        return object;
    }

    // A non-numeric or unknown id, such as "abc" or "", gives nullptr.
    const User* userOf(const QString& idText) const {
        bool isNumber = false;
        const qint64 id = idText.toLongLong(&isNumber);
        const auto it = isNumber ? m_users.find(id) : m_users.end();
        return it == m_users.end() ? nullptr : &it->second;
    }

    const User* userWithEmail(const QString& email) const {
        for (const auto& [id, user] : m_users) {
            if (user.email.compare(email, Qt::CaseInsensitive) == 0)
                return &user;
        }
        return nullptr;
    }

    // except lets a user keep their own name in a different case. Passing 0 excludes nobody.
    bool isNameTaken(const QString& name, qint64 except) const {
        for (const auto& [id, user] : m_users) {
            if (id != except && user.username.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }

    // Failures count per address and, for an existing account, per account; unknown e-mails keep
    // no state of their own.
    QJsonObject login(const QString& email, const QString& password, const QString& client, qint64 now,
                      httplib::Response& response) {
        const User* user = userWithEmail(email);
        // The limits are checked before the password, so a blocked address or account learns
        // nothing from its guess, and attempts refused as kTooMany add no further failures.
        Window& byClient = m_clientFailures[client];
        if (byClient.count(now, kLoginWindowSeconds) >= kFailuresPerClient ||
            (user && m_accountFailures[user->id].count(now, kLoginWindowSeconds) >= kFailuresPerAccount))
            return fail(kTooMany);
        if (!user || user->passwordHash != passwordHash(user->salt, password)) {
            byClient.add(now);
            if (user)
                m_accountFailures[user->id].add(now);
            return fail(kRefused);
        }
        // A success clears only the account's failures. The address keeps its failure count until
        // the window passes.
        m_accountFailures.erase(user->id);
        // Stale sessions of every user are swept out at each login.
        std::erase_if(m_sessions,
                      [now](const auto& entry) { return now - entry.second.lastUsed > kSessionIdleSeconds; });
        const QString session = helpers::randomHex(16);
        m_sessions[helpers::sha256Hex(session)] = Session{user->id, now};
        // The cookie carries the raw session id, while the map keeps only its hash.
        response.set_header("Set-Cookie", kCookieName + "=" + session.toStdString() + "; Path=" + kPrefix +
                                              "; HttpOnly; SameSite=Strict");
        return ok(userJson(*user, user->id));
    }

    QJsonObject registerUser(const QString& email, const QString& mobile, const QString& username,
                             const QString& password, const QString& client, qint64 now) {
        Window& registrations = m_clientRegistrations[client];
        // The quota is checked first but spent only after every check below has passed.
        if (registrations.count(now, kRegisterWindowSeconds) >= kRegistrationsPerClient)
            return fail(kTooMany);
        // The trimmed name is what gets stored. A password under six characters is refused.
        const QString name = username.trimmed();
        if (!isEmailAddress(email) || name.isEmpty() || password.size() < 6 || !helpers::isShortText(email) ||
            !helpers::isShortText(mobile) || !helpers::isShortText(username))
            return fail(kBadRequest);
        // A duplicate e-mail or name, ignoring case, gets kRefused rather than kBadRequest.
        if (userWithEmail(email) || isNameTaken(name, 0))
            return fail(kRefused);
        registrations.add(now);
        const qint64 id = addUser(email, mobile, name, password);
        return ok(userJson(m_users.at(id), id));
    }

    // Looks up and searches name people, never their e-mails: the friend list carries those.
    QJsonObject publicJson(const User& user) const {
        // The viewer is 0 and the e-mail is removed in any case, so even a user's own profile
        // appears here without it.
        QJsonObject object = userJson(user, 0);
        object.remove(QStringLiteral("email"));
        return object;
    }

    QJsonObject profile(const QString& idText) const {
        const User* user = userOf(idText);
        return user ? ok(publicJson(*user)) : fail(kNotFound);
    }

    // Everyone the user has a friend state with; `withStatus` adds the state to each.
    QJsonArray usersKnownTo(qint64 me, bool withStatus) const {
        // This covers requested, awaiting and accepted states alike. With withStatus set, each
        // entry carries 0, 1 or 2. The list is ordered by the other user's id, as the map is keyed
        // by (me, other).
        QJsonArray list;
        for (const auto& [pair, state] : m_friends) {
            if (pair.first == me)
                list.append(userJson(m_users.at(pair.second), me,
                                     withStatus ? std::optional<int>(state) : std::nullopt));
        }
        return list;
    }

    // An address is matched whole, as the searcher already knows it.
    QJsonObject search(const QString& text, bool byEmail) const {
        QJsonArray list;
        for (const auto& [id, user] : m_users) {
            // An empty text matches nobody. An e-mail must match whole, ignoring case, while a
            // name matches any part of it, so "王" finds "老王".
            if (!text.isEmpty() && (byEmail ? user.email.compare(text, Qt::CaseInsensitive) == 0
                                            : user.username.contains(text, Qt::CaseInsensitive)))
                list.append(publicJson(user));
        }
        return ok(list);
    }

    // Asking yourself, or asking with an unknown id, is a bad request. Asking an accepted friend
    // again changes nothing.
    QJsonObject requestFriend(qint64 me, const QString& idText) {
        const User* other = userOf(idText);
        if (!other || other->id == me)
            return fail(kBadRequest);
        const auto it = m_friends.find(Pair(me, other->id));
        if (it != m_friends.end() && it->second == kAccepted)
            return ok(userJson(*other, me, kAccepted));
        // These two writes overwrite any earlier state. If the other user had already asked me,
        // the roles flip and they now await my request.
        m_friends[Pair(me, other->id)] = kRequested;
        m_friends[Pair(other->id, me)] = kAwaitingMe;
        return ok(userJson(*other, me, kRequested));
    }

    // This works only when my side reads kAwaitingMe. Accepting makes both sides kAccepted, while
    // declining erases both sides so either user can ask again.
    QJsonObject processRequest(qint64 me, const QString& idText, bool accept) {
        const User* other = userOf(idText);
        const auto it = other ? m_friends.find(Pair(me, other->id)) : m_friends.end();
        if (it == m_friends.end() || it->second != kAwaitingMe)
            return fail(kBadRequest);
        if (accept) {
            befriend(me, other->id);
            return ok(userJson(*other, me, kAccepted));
        }
        m_friends.erase(Pair(me, other->id));
        m_friends.erase(Pair(other->id, me));
        return ok(userJson(*other, me));
    }

    // Any state is removed, a pending request included. kNotFound comes back only when my side
    // held no state at all.
    QJsonObject deleteFriend(qint64 me, const QString& idText) {
        const User* other = userOf(idText);
        if (!other || m_friends.erase(Pair(me, other->id)) == 0)
            return fail(kNotFound);
        m_friends.erase(Pair(other->id, me));
        return ok(userJson(*other, me));
    }

    // A name may have at most 20 characters, as counted by helpers::characters, after trimming.
    QJsonObject updateName(qint64 me, const QString& username) {
        const QString name = username.trimmed();
        if (name.isEmpty() || helpers::characters(name) > 20)
            return fail(kBadRequest);
        if (isNameTaken(name, me))
            return fail(kRefused);
        m_users[me].username = name;
        return ok(userJson(m_users[me], me));
    }

    // The "number" field is the count of members.
    QJsonObject groupJson(const Group& group) const {
        return {{QStringLiteral("id"), group.id},
                {QStringLiteral("name"), group.name},
                {QStringLiteral("introduce"), group.introduce},
                {QStringLiteral("creater_id"), group.creator},
                {QStringLiteral("number"), qint64(group.members.size())}};
    }

    // Every group, or those of one member.
    QJsonObject groups(qint64 member) const {
        // A member of 0 lists every group.
        QJsonArray list;
        for (const auto& [id, group] : m_groups) {
            if (member == 0 || group.members.count(member))
                list.append(groupJson(group));
        }
        return ok(list);
    }

    Group* groupOf(const QString& idText) {
        bool isNumber = false;
        const qint64 id = idText.toLongLong(&isNumber);
        const auto it = isNumber ? m_groups.find(id) : m_groups.end();
        return it == m_groups.end() ? nullptr : &it->second;
    }

    QJsonObject group(const QString& idText) {
        const Group* found = groupOf(idText);
        return found ? ok(groupJson(*found)) : fail(kNotFound);
    }

    // The creator becomes the first member, and the introduction starts empty. The length check
    // runs on the untrimmed name, but the trimmed name is what gets stored.
    QJsonObject createGroup(qint64 me, const QString& name) {
        if (name.trimmed().isEmpty() || !helpers::isShortText(name))
            return fail(kBadRequest);
        const qint64 id = m_nextGroup++;
        m_groups[id] = Group{id, name.trimmed(), QString(), me, {me}};
        return ok(groupJson(m_groups[id]));
    }

    // Joining when already in, or quitting when not in, still succeeds and returns the group
    // unchanged. The creator may quit and stays the creator.
    QJsonObject membership(qint64 me, const QString& idText, bool join) {
        Group* found = groupOf(idText);
        if (!found)
            return fail(kNotFound);
        if (join)
            found->members.insert(me);
        else
            found->members.erase(me);
        return ok(groupJson(*found));
    }

    QJsonObject updateGroup(qint64 me, const QString& idText, const QString& name, const QString& introduce) {
        Group* found = groupOf(idText);
        if (!found)
            return fail(kNotFound);
        // Only the one who made a group renames it.
        if (found->creator != me)
            return fail(kRefused);
        // The checks run in this order: an unknown group is kNotFound, a non-creator is kRefused,
        // and only then is bad input refused. The introduction is stored as sent and may be empty.
        if (name.trimmed().isEmpty() || !helpers::isShortText(name) || !helpers::isShortText(introduce))
            return fail(kBadRequest);
        found->name = name.trimmed();
        found->introduce = introduce;
        return ok(groupJson(*found));
    }

    DevServer& m_server;
    // The mutex guards every map and counter below, and handle holds it for the whole of each
    // request.
    std::mutex m_mutex;
    std::map<qint64, User> m_users;
    // (user, other) -> the state as the user sees it.
    std::map<Pair, int> m_friends;
    std::map<qint64, Group> m_groups;
    std::map<QString, Session> m_sessions; // by the hash of the session id
    // Entries here and in m_clientRegistrations stay once created; only their times are pruned. An
    // account's failures are erased when it logs in successfully.
    std::map<QString, Window> m_clientFailures;
    std::map<qint64, Window> m_accountFailures;
    std::map<QString, Window> m_clientRegistrations;
    qint64 m_nextUser = 1;
    qint64 m_nextGroup = 1;
};

} // namespace

void registerChatDemoRoutes(DevServer& server) {
    auto demo = std::make_shared<ChatDemo>(server);
    // Only action names made of lowercase letters and '_' match, and matches[1] is that name.
    const std::string pattern = kPrefix + "([a-z_]+)";
    // The handler copies the shared pointer, so the demo lives as long as either the GET or the
    // POST handler does.
    const auto handler = [demo](const httplib::Request& request, httplib::Response& response) {
        demo->handle(request.matches[1], request, response);
    };
    server.get(pattern, handler);
    server.post(pattern, handler);
}
