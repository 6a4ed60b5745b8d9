// The chat demo server under a hostile client: address harvesting, password guessing, mass
// registration and sessions that never end.
#include "BackendFixture.h"

#include <QUrlQuery>

namespace {

// A reply of the demo, read from its JSON body: code is the body's own "code" number, not the HTTP
// status, and stays 0 when no reply came back or the body is no JSON object. result keeps the
// body's "result" value as it is, an array for searches and an object for a profile.
struct DemoReply {
    int code = 0;
    QJsonValue result;
    // The session pair of the reply's cookie, "IMDEMOSESSION=…".
    std::string cookie;
};

// Uses the fixture's back-end but speaks the demo's protocol under /imdemo/: query strings and
// form bodies in, its own cookie out. The get and post here hide the fixture's JSON post, so tests
// in this file always go through these.
class ChatDemoTest : public BackendFixture {
protected:
    // In seconds, as shiftClock takes them: 900 and 3600. Tests shift by one more second to land
    // just past a window.
    static constexpr qint64 kQuarterHour = 15 * 60;
    static constexpr qint64 kHour = 60 * 60;

    using Params = QList<QPair<QString, QString>>;

    // With no params the path has no "?", so get("token") asks for "/imdemo/token". FullyEncoded
    // percent-encodes the query, so a Chinese search term such as "小" travels as UTF-8 escapes.
    DemoReply get(const std::string& name, const Params& params = {}, const std::string& cookie = {}) {
        QUrlQuery query;
        query.setQueryItems(params);
        const std::string path =
            "/imdemo/" + name +
            (params.isEmpty() ? "" : "?" + query.toString(QUrl::FullyEncoded).toStdString());
        return decode(client().Get(path, headers(cookie)));
    }
    // Each key and value is percent-encoded and the pairs are joined by '&'. Empty params give an
    // empty body, as logout sends.
    DemoReply post(const std::string& name, const Params& params, const std::string& cookie = {}) {
        QByteArrayList items;
        for (const auto& [key, value] : params)
            items << QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
        return decode(client().Post("/imdemo/" + name, headers(cookie), items.join('&').toStdString(),
                                    "application/x-www-form-urlencoded"));
    }

    // Returns the reply whatever the outcome, so tests can read the 403 of a wrong password and
    // the 429 of a held account.
    DemoReply login(const QString& email, const QString& password) {
        return post("email_login_token", {{"email", email}, {"password", password}, {"env", "1"}});
    }
    // The seeded accounts used here (阿明, 小红, 老王) all log in with this one password from the
    // server's options.
    QString password() { return server().options().chatDemoPassword; }
    // A session of 阿明, who is friends with 小红 (2) and 老王 (3) and only asked by or asking the others.
    std::string signIn(const QString& email = QStringLiteral("aming@demo.yuelin")) {
        // On a failed log-in the cookie is empty, and later calls with it go out with no session.
        const DemoReply reply = login(email, password());
        EXPECT_EQ(reply.code, 200);
        return reply.cookie;
    }

    // Every registration uses the password "secret1", so a test can log in afterwards with
    // login(email, "secret1").
    DemoReply registration(const QString& email, const QString& username) {
        return post(
            "reg",
            {{"email", email}, {"mobile", "13900000000"}, {"username", username}, {"password", "secret1"}});
    }

private:
    // An empty cookie sends no Cookie header at all, so the server sees a caller with no session.
    static httplib::Headers headers(const std::string& cookie) {
        return cookie.empty() ? httplib::Headers{} : httplib::Headers{{"Cookie", cookie}};
    }
    // With no HTTP result at all, every field keeps its default: code 0 and an empty cookie.
    static DemoReply decode(const httplib::Result& result) {
        DemoReply reply;
        if (!result)
            return reply;
        const QJsonObject whole = QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object();
        reply.code = whole.value("code").toInt();
        reply.result = whole.value("result");
        const std::string setCookie = result->get_header_value("Set-Cookie");
        // Cuts the cookie's attributes off at the first ';', for example "IMDEMOSESSION=abc;
        // Path=/" becomes "IMDEMOSESSION=abc". With no Set-Cookie header, the value is "" and the
        // cookie stays empty.
        reply.cookie = setCookie.substr(0, setCookie.find(';'));
        return reply;
    }
};

TEST_F(ChatDemoTest, ProfilesAndSearchesNeedASessionAndNeverCarryAnEmail) {
    struct Lookup {
        std::string name;
        Params params;
        int found;
    };
    const Lookup lookups[] = {{"profile", {{"id", "3"}}, 1},
                              {"seach_name", {{"username", "小"}}, 2},
                              {"seach_email", {{"email", "LAOWANG@demo.yuelin"}}, 1}};
    for (const Lookup& lookup : lookups)
        EXPECT_EQ(get(lookup.name, lookup.params).code, 401) << lookup.name;

    const std::string session = signIn();
    for (const Lookup& lookup : lookups) {
        const DemoReply reply = get(lookup.name, lookup.params, session);
        EXPECT_EQ(reply.code, 200) << lookup.name;
        // A profile answers with one object, so it is wrapped in an array to check it the same way
        // as the searches.
        const QJsonArray users = reply.result.isArray() ? reply.result.toArray() : QJsonArray{reply.result};
        EXPECT_EQ(users.size(), lookup.found) << lookup.name;
        for (const QJsonValue& user : users) {
            EXPECT_FALSE(user.toObject().value("username").toString().isEmpty()) << lookup.name;
            EXPECT_FALSE(user.toObject().contains("email")) << lookup.name;
        }
    }

    // The friend list names the e-mails of accepted friends, and theirs only.
    const DemoReply friends = get("get_friend", {}, session);
    ASSERT_EQ(friends.code, 200);
    QStringList withEmail;
    for (const QJsonValue& user : friends.result.toArray()) {
        if (user.toObject().contains("email"))
            withEmail << QString::number(user.toObject().value("id").toInteger()) + ' ' +
                             user.toObject().value("email").toString();
    }
    // Expects exactly these two entries in this order: ids 2 and 3 with their addresses.
    EXPECT_EQ(withEmail, (QStringList{"2 xiaohong@demo.yuelin", "3 laowang@demo.yuelin"}));
    EXPECT_FALSE(post("request_friend", {{"id", "4"}}, session).result.toObject().contains("email"))
        << "asking to be friends reveals no address";
}

// A password travels in a request body only: log-in and registration by GET are refused, the
// right password included, and open no session and no account.
TEST_F(ChatDemoTest, LogInAndRegistrationTakeAPostOnly) {
    // A GET carrying the right password is refused with 405 and sets no cookie.
    const DemoReply byGet =
        get("email_login_token", {{"email", "aming@demo.yuelin"}, {"password", password()}, {"env", "1"}});
    EXPECT_EQ(byGet.code, 405);
    EXPECT_TRUE(byGet.cookie.empty());
    EXPECT_EQ(get("reg", {{"email", "chen@demo.yuelin"},
                          {"mobile", "13900000000"},
                          {"username", "小陈"},
                          {"password", "secret1"}})
                  .code,
              405);
    // A 403 here shows that the GET registration above stored nothing. The POST that follows, with
    // the same fields, is accepted.
    EXPECT_EQ(login("chen@demo.yuelin", "secret1").code, 403) << "no account was made";
    EXPECT_EQ(login("aming@demo.yuelin", password()).code, 200);
    EXPECT_EQ(registration("chen@demo.yuelin", "小陈").code, 200);
}

// Five wrong passwords each give 403. The sixth attempt gives 429, and so does the right password,
// while another account still logs in.
TEST_F(ChatDemoTest, WrongPasswordsStopAnAccountsLoginsForAQuarterOfAnHour) {
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(login("aming@demo.yuelin", "guess" + QString::number(i)).code, 403) << i;
    EXPECT_EQ(login("aming@demo.yuelin", "guess5").code, 429);
    EXPECT_EQ(login("aming@demo.yuelin", password()).code, 429) << "not even the right password";
    EXPECT_EQ(login("xiaohong@demo.yuelin", password()).code, 200) << "other accounts are not held";

    // 901 seconds moves the clock just past the quarter-hour hold.
    server().shiftClock(kQuarterHour + 1);
    EXPECT_EQ(login("aming@demo.yuelin", password()).code, 200);
}

// Twenty failed log-ins, each to a different unknown account, then hold the client itself: even a
// real account with the right password gets 429.
TEST_F(ChatDemoTest, WrongPasswordsAcrossAccountsStopTheClientsLogins) {
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(login(QStringLiteral("nobody%1@demo.yuelin").arg(i), password()).code, 403) << i;
    EXPECT_EQ(login("laowang@demo.yuelin", password()).code, 429);

    server().shiftClock(kQuarterHour + 1);
    EXPECT_EQ(login("laowang@demo.yuelin", password()).code, 200);
}

TEST_F(ChatDemoTest, RegistrationTakesWellFormedNewAccountsAtAHumanPace) {
    struct Refused {
        const char* email;
        const char* username;
        int code;
    };
    // Malformed addresses give 400. An existing address in other case gives 403, as does a taken
    // username, including one with spaces around it.
    const Refused refused[] = {{"@", "小陈", 400},
                               {"chen@", "小陈", 400},
                               {"@demo.yuelin", "小陈", 400},
                               {"chen@demo", "小陈", 400},
                               {"chen @demo.yuelin", "小陈", 400},
                               {"chen@@demo.yuelin", "小陈", 400},
                               {"AMING@demo.yuelin", "小陈", 403},
                               {"chen@demo.yuelin", "老王", 403},
                               {"chen@demo.yuelin", " 老王 ", 403}};
    for (const Refused& c : refused)
        EXPECT_EQ(registration(QString::fromUtf8(c.email), QString::fromUtf8(c.username)).code, c.code)
            << c.email << " " << c.username;

    // Ten accepted registrations in a row, then the eleventh gives 429 and its account cannot log
    // in. One hour and one second later it is accepted.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(
            registration(QStringLiteral("n%1@demo.yuelin").arg(i), QStringLiteral("邻居%1").arg(i)).code, 200)
            << i;
    EXPECT_EQ(registration("n10@demo.yuelin", "邻居10").code, 429);
    EXPECT_EQ(login("n10@demo.yuelin", "secret1").code, 403) << "nothing was stored";

    server().shiftClock(kHour + 1);
    EXPECT_EQ(registration("n10@demo.yuelin", "邻居10").code, 200);

    const std::string session = signIn();
    // A name held by someone else is refused. Setting one's own current name again passes.
    EXPECT_EQ(post("update_profile", {{"username", "小红"}}, session).code, 403) << "a name is one person's";
    EXPECT_EQ(post("update_profile", {{"username", "阿明"}}, session).code, 200)
        << "keeping one's own is fine";
}

TEST_F(ChatDemoTest, ASessionEndsOnLogoutOrAfterADayUnused) {
    const std::string session = signIn();
    // The session is used after 23 hours, then 23 more (46 since sign-in but 23 since its last
    // use) and still works. A full day plus one second unused ends it.
    server().shiftClock(23 * kHour);
    EXPECT_EQ(get("token", {}, session).code, 200);
    server().shiftClock(23 * kHour);
    EXPECT_EQ(get("token", {}, session).code, 200) << "each use starts the day again";
    server().shiftClock(24 * kHour + 1);
    EXPECT_EQ(get("token", {}, session).code, 401);

    const std::string second = signIn();
    const DemoReply out = post("logout", {}, second);
    EXPECT_EQ(out.code, 200);
    // Logout sets the cookie with an empty value, and the old session is then refused with 401.
    EXPECT_EQ(out.cookie, "IMDEMOSESSION=") << "the client's copy is cleared";
    EXPECT_EQ(get("token", {}, second).code, 401);
}

} // namespace
