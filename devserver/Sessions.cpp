// Accounts: SMS codes, login and logout, the profile, feedback, avatars and chat tokens.
#include "Addresses.h"
#include "ChatServer.h"
#include "Db.h"
#include "DevServer.h"
#include "Helpers.h"
#include "Routes.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <httplib.h>

namespace {

constexpr qint64 kCodeLifetime = 5 * 60;
// Four digits are few: a code dies after this many wrong tries, and a phone takes no more than
// kFailureLimit wrong codes in kFailureWindow however many codes are sent to it in that time.
// Past that limit the phone is not shut: anyone may make it fail, and its owner must still get
// in. Each code sent to it then takes one try, so guesses stay bounded by the sends.
constexpr int kCodeAttempts = 5;
constexpr int kFailureLimit = 10;
constexpr qint64 kFailureWindow = 6 * 3600;
// Each send costs an SMS and gives a guesser a fresh code: one a minute, a few an hour.
constexpr qint64 kSendInterval = 60;
constexpr int kSendsPerHour = 5;
constexpr qint64 kHour = 3600;
constexpr qint64 kMaxAvatarBytes = 2 * 1024 * 1024;
using codes::kFailed;

bool isPhone(const QString& phone) {
    static const QRegularExpression pattern(QStringLiteral("\\A1\\d{10}\\z"));
    return pattern.match(phone).hasMatch();
}

// The data file holds no pending code: only a keyed hash whose key lives in this process, so a
// copy of the file gives nothing to try, and a restart voids the codes in flight.
QString codeHash(const QString& phone, const QString& code) {
    static const QByteArray key = helpers::randomHex(32).toLatin1();
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash((phone + u':' + code).toUtf8(), key, QCryptographicHash::Sha256)
            .toHex());
}

QJsonObject customerJson(Db& db, qint64 customerId) {
    auto row = db.query("SELECT c.id, c.name, c.phone, c.sex, c.attachment_id, a.path FROM customers c "
                        "LEFT JOIN attachments a ON a.id = c.attachment_id WHERE c.id = ?",
                        {customerId});
    if (!row.next())
        return {};
    return {{QStringLiteral("id"), row.integer("id")},
            {QStringLiteral("name"), row.text("name")},
            {QStringLiteral("phone"), row.text("phone")},
            {QStringLiteral("attachmentId"), row.integer("attachment_id")},
            {QStringLiteral("attachmentPath"), row.text("path")},
            {QStringLiteral("sex"), row.integer("sex")}};
}

Reply sendValidateCode(Call& call) {
    const QString phone = call.string("phone");
    if (!isPhone(phone))
        return Reply::fail(kFailed);
    Db& db = call.db();
    const qint64 now = call.now();
    db.update("DELETE FROM sms_sends WHERE sent <= ?", {now - kHour});
    if (db.scalar("SELECT count(*) FROM sms_sends WHERE phone = ? AND sent > ?",
                  {phone, now - kSendInterval}) > 0 ||
        db.scalar("SELECT count(*) FROM sms_sends WHERE phone = ?", {phone}) >= kSendsPerHour)
        return Reply::fail(kFailed);
    db.update("INSERT INTO sms_sends(phone, sent) VALUES(?, ?)", {phone, now});
    QString code = call.server().options().smsCode;
    if (code.isEmpty())
        code = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(10000), 4, 10, QLatin1Char('0'));
    db.update(
        "INSERT INTO sms_codes(phone, code, expires, attempts) VALUES(?, ?, ?, 0) "
        "ON CONFLICT(phone) DO UPDATE SET code = excluded.code, expires = excluded.expires, attempts = 0",
        {phone, codeHash(phone, code), now + kCodeLifetime});
    // The console is this back-end's SMS gateway.
    call.server().log(QStringLiteral("SMS code for %1: %2").arg(phone, code));
    return Reply::ok();
}

Reply login(Call& call) {
    const QString phone = call.string("phone");
    const QString code = call.string("code");
    const QString cityId = call.string("cityId");
    call.integer("os");
    call.string("osVersion");
    Db& db = call.db();

    db.update("DELETE FROM login_failures WHERE failed <= ?", {call.now() - kFailureWindow});
    const bool pastLimit = db.scalar("SELECT count(*) FROM login_failures WHERE phone = ? AND failed > ?",
                                     {phone, call.now() - kFailureWindow}) >= kFailureLimit;
    auto issued = db.query("SELECT code, expires, attempts FROM sms_codes WHERE phone = ?", {phone});
    if (!issued.next() || issued.integer("expires") < call.now() ||
        (pastLimit && issued.integer("attempts") > 0))
        return Reply::fail(kFailed);
    if (issued.text("code") != codeHash(phone, code)) {
        db.update("INSERT INTO login_failures(phone, failed) VALUES(?, ?)", {phone, call.now()});
        if (pastLimit || issued.integer("attempts") + 1 >= kCodeAttempts)
            db.update("DELETE FROM sms_codes WHERE phone = ?", {phone});
        else
            db.update("UPDATE sms_codes SET attempts = attempts + 1 WHERE phone = ?", {phone});
        return Reply::fail(kFailed);
    }
    // A code opens one session only. Whoever holds it owns the phone, so its limits start afresh.
    db.update("DELETE FROM sms_codes WHERE phone = ?", {phone});
    db.update("DELETE FROM sms_sends WHERE phone = ?", {phone});
    db.update("DELETE FROM login_failures WHERE phone = ?", {phone});

    qint64 customerId = db.scalar("SELECT id FROM customers WHERE phone = ?", {phone});
    if (customerId == 0) {
        customerId =
            db.insert("INSERT INTO customers(phone, name, sex, attachment_id, created) VALUES(?, ?, 1, 0, ?)",
                      {phone, QStringLiteral("悦邻用户%1").arg(phone.right(4)), call.now()});
    }
    const QString sessionId = helpers::randomHex(16);
    db.update("INSERT INTO sessions(session_hash, customer_id, created) VALUES(?, ?, ?)",
              {helpers::sha256Hex(sessionId), customerId, call.now()});

    QJsonObject user{{QStringLiteral("customerExpand"), customerJson(db, customerId)},
                     {QStringLiteral("addressList"), addresses::serviceList(db, customerId, cityId)},
                     {QStringLiteral("storeAddressList"), addresses::deliveryList(db, customerId, 0)}};
    return Reply::ok({{QStringLiteral("sessionId"), sessionId}, {QStringLiteral("user"), user}});
}

Reply logout(Call& call) {
    call.server().endSession(DevServer::sessionHashOf(call.request()));
    return Reply::ok();
}

Reply updateName(Call& call) {
    const QString name = call.string("name").trimmed();
    if (name.isEmpty() || helpers::characters(name) > 20)
        return Reply::fail(kFailed);
    call.db().update("UPDATE customers SET name = ? WHERE id = ?", {name, call.customerId()});
    return Reply::ok();
}

Reply updateSex(Call& call) {
    const qint64 sex = call.integer("sex");
    if (sex != 1 && sex != 2)
        return Reply::fail(kFailed);
    call.db().update("UPDATE customers SET sex = ? WHERE id = ?", {sex, call.customerId()});
    return Reply::ok();
}

// The name and the folder are ours: nothing of the upload's own file name reaches the disk.
Reply uploadAvatar(Call& call) {
    const httplib::Request& request = call.request();
    if (!request.is_multipart_form_data() || !request.has_file("attachmentId") || !request.has_file("file"))
        return Reply::fail(codes::kMalformed);
    static const QRegularExpression digits(QStringLiteral("\\A\\d{1,18}\\z"));
    if (!digits.match(QString::fromStdString(request.get_file_value("attachmentId").content)).hasMatch())
        return Reply::fail(codes::kMalformed);
    const std::string& content = request.get_file_value("file").content;
    if (content.empty() || qint64(content.size()) > kMaxAvatarBytes)
        return Reply::fail(kFailed);
    QString extension;
    if (content.rfind("\xFF\xD8\xFF", 0) == 0)
        extension = QStringLiteral("jpg");
    else if (content.rfind("\x89PNG\r\n\x1A\n", 0) == 0)
        extension = QStringLiteral("png");
    else
        return Reply::fail(kFailed);

    const QString name = QStringLiteral("u_%1.%2").arg(helpers::randomHex(12), extension);
    // Whole or not at all: a picture the disk refuses leaves no file, not even an empty one, and
    // the customer keeps the avatar they had.
    QString error;
    if (!writeWholeFile(QDir(call.server().dataPath(QStringLiteral("avatars"))).filePath(name),
                        QByteArrayView(content.data(), qsizetype(content.size())),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner, &error)) {
        call.server().log(QStringLiteral("cannot keep an uploaded avatar: %1").arg(error));
        return Reply::fail(kFailed);
    }
    const QString path = QStringLiteral("avatar/") + name;
    call.server().pictureWritten(path);
    const qint64 attachmentId = call.db().insert("INSERT INTO attachments(customer_id, path) VALUES(?, ?)",
                                                 {call.customerId(), path});
    call.db().update("UPDATE customers SET attachment_id = ? WHERE id = ?",
                     {attachmentId, call.customerId()});
    return Reply::ok(
        {{QStringLiteral("attachmentId"), attachmentId}, {QStringLiteral("attachmentPath"), path}});
}

Reply feedback(Call& call) {
    const QString comment = call.string("comment").trimmed();
    const qint64 source = call.integer("source");
    if (comment.isEmpty() || helpers::characters(comment) > 500)
        return Reply::fail(kFailed);
    call.db().update("INSERT INTO feedback(customer_id, comment, source, created) VALUES(?, ?, ?, ?)",
                     {call.customerId(), comment, source, call.now()});
    return Reply::ok();
}

// One live token per customer: a new one revokes the old. The chat server keeps only its hash, and
// the token lives no longer than the session that asked for it.
Reply chatToken(Call& call) {
    ChatServer* chat = call.server().chat();
    const QString token = chat ? chat->issueSessionToken(DevServer::chatIdOfCustomer(call.customerId()),
                                                         DevServer::sessionHashOf(call.request()))
                               : QString();
    if (token.isEmpty())
        return Reply::fail(kFailed);
    return Reply::ok({{QStringLiteral("token"), token}});
}

// The community's store greets the customer in the chat, once per customer and community, so that
// switching back and forth does not repeat it.
Reply publishCommunity(Call& call) {
    const qint64 districtId = call.integer("districtId");
    call.string("districtName");
    if (call.db().scalar("SELECT count(*) FROM communities WHERE id = ?", {districtId}) == 0)
        return Reply::fail(kFailed);
    call.db().update("UPDATE customers SET district_id = ? WHERE id = ?", {districtId, call.customerId()});
    Statement shop = call.db().query(
        "SELECT s.id, s.name, s.notice FROM communities c JOIN shops s ON s.id = c.shop_id WHERE c.id = ?",
        {districtId});
    if (ChatServer* chat = call.server().chat(); chat && shop.next()) {
        const qint64 shopId = shop.integer("id");
        const QString name = shop.text("name");
        const QString notice = shop.text("notice");
        const QString text =
            notice.isEmpty() ? QStringLiteral("您好，欢迎光临%1！有什么需要可以在这里给我们留言。").arg(name)
                             : QStringLiteral("您好，欢迎光临%1！%2").arg(name, notice);
        const auto shopProfile = call.server().chatParticipant(QString::number(shopId));
        const QJsonObject profile{
            {QStringLiteral("name"), name},
            {QStringLiteral("portraitUri"), shopProfile ? shopProfile->portraitUri : QString()}};
        chat->publishOnce(QStringLiteral("greeting/%1/%2").arg(call.customerId()).arg(districtId),
                          QString::number(shopId), DevServer::chatIdOfCustomer(call.customerId()), text,
                          profile);
    }
    return Reply::ok();
}

} // namespace

std::optional<qint64> DevServer::customerForChatToken(const QString& token) {
    const QString chatId = m_chat ? m_chat->userForToken(token) : QString();
    const qint64 customerId = chatId.toLongLong() - chatIdOfCustomer(0).toLongLong();
    if (chatId.isEmpty() || customerId <= 0)
        return std::nullopt;
    return customerId;
}

std::optional<ChatServer::Participant> DevServer::chatParticipant(const QString& chatId) {
    using Kind = ChatServer::Participant::Kind;
    bool ok = false;
    const qint64 id = chatId.toLongLong(&ok);
    const qint64 firstCustomer = chatIdOfCustomer(0).toLongLong();
    if (!ok || id <= 0)
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    if (id > firstCustomer) {
        Statement row = m_db->query("SELECT c.name, a.path FROM customers c LEFT JOIN attachments a "
                                    "ON a.id = c.attachment_id WHERE c.id = ?",
                                    {id - firstCustomer});
        if (!row.next())
            return std::nullopt;
        const QString path = row.text("path");
        return ChatServer::Participant{Kind::Customer, row.text("name"),
                                       path.isEmpty() ? QString() : imgPrefix() + path};
    }
    Statement row = m_db->query("SELECT name FROM shops WHERE id = ?", {id});
    if (!row.next())
        return std::nullopt;
    return ChatServer::Participant{Kind::Shop, row.text("name"),
                                   imgPrefix() + QStringLiteral("shop/%1.png").arg(id)};
}

void registerSessionRoutes(DevServer& server) {
    using A = DevServer::Access;
    server.route("/validateCode/sendValidateCode.json", A::Public, sendValidateCode);
    server.route("/v2/customer/login.json", A::Public, login);
    server.route("/v2/customer/getToken.json", A::Customer, chatToken);
    server.route("/v2/customer/publishMsg.json", A::Customer, publishCommunity);
    server.route("/customer/logout.json", A::Customer, logout);
    server.route("/customer/updateCustomerName.json", A::Customer, updateName);
    server.route("/customer/updateCustomerSex.json", A::Customer, updateSex);
    server.route("/fileUpload/customerLogoUpload.json", A::Customer, uploadAvatar);
    server.route("/v2/customer/addCustomerFeedback.json", A::Customer, feedback);
}
