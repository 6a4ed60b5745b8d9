// The web pages the app shows: the agreement, about us, banner and activity pages and the
// franchise form. Any other page is a 404, which the app shows as a failed load.
#include "DevServer.h"
#include "Routes.h"

#include <httplib.h>

namespace {

// One static page: its path, its title and an HTML body fragment, all as UTF-8 string literals.
// Because the literals live for the whole run, a route lambda can copy a Page and keep using its
// pointers.
struct Page {
    const char* path;
    const char* title;
    const char* body;
};

const Page kPages[] = {
    {"/agreement/userAgreement.html", "用户协议",
     "<h2>悦邻用户协议</h2><p>欢迎使用悦邻。使用本应用即表示您同意本协议。</p>"
     "<p>一、您应妥善保管手机号与验证码，不得转借他人。</p><p>二、订单支付后如需退款，请在订单详情中申请。</"
     "p>"
     "<p>三、我们仅为提供服务收集必要的信息，并依法保护您的个人信息。</p>"},
    {"/agreement/UserAboutUs/aboutUs.html", "关于我们",
     "<h2>关于悦邻</h2><p>悦邻为社区居民提供便利店配送、鲜花蛋糕和家政服务。</p><p>客服电话：400-000-0000</"
     "p>"},
    {"/pages/banner1.html", "新用户专享",
     "<h2>新用户专享</h2><p>首单立减5元，下单时自动使用优惠券。</p>"
     "<p><a id=\"more\" href=\"/pages/banner1-more.html\">查看活动规则</a></p>"},
    {"/pages/banner1-more.html", "活动规则",
     "<h2>活动规则</h2><p>每位新用户限用一次，不与其他优惠同享。</p>"},
    {"/pages/banner2.html", "家政保洁季", "<h2>家政保洁季</h2><p>深度保洁服务8折，预约从速。</p>"},
    {"/pages/activity1.html", "周末鲜花节", "<h2>周末鲜花节</h2><p>鲜花全场9折，限时两天。</p>"},
    {"/pages/franchise.html", "加盟悦邻",
     "<h2>加盟悦邻</h2><form method=\"post\" action=\"/pages/franchise\">"
     "<p><label>姓名 <input name=\"name\" required></label></p>"
     "<p><label>电话 <input name=\"phone\" required></label></p>"
     "<p><label>店铺 <input name=\"shop\"></label></p>"
     "<button id=\"submit\" type=\"submit\">提交</button></form>"},
};

// Wraps a title and a body in a complete UTF-8 HTML document with a viewport tag. Neither argument
// is escaped, so both must already be valid HTML.
void respond(httplib::Response& response, const QString& title, const QString& body) {
    response.set_content(
        QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
                       "content=\"width=device-width\"><title>%1</title></head><body>%2</body></html>")
            .arg(title, body)
            .toStdString(),
        "text/html; charset=utf-8");
}

} // namespace

void registerPageRoutes(DevServer& server) {
    for (const Page& page : kPages) {
        // Each lambda captures its Page by value. The pointers it holds stay valid because kPages
        // is a static table.
        server.get(page.path, [page](const httplib::Request&, httplib::Response& response) {
            respond(response, QString::fromUtf8(page.title), QString::fromUtf8(page.body));
        });
    }
    // Only name and phone are required, and shop may be left empty. A missing field sets status
    // 400 but still sends a full page. Either way the reply carries a paragraph with id "result",
    // holding either the thanks or the request to fill both fields.
    server.post("/pages/franchise", [](const httplib::Request& request, httplib::Response& response) {
        const bool complete =
            !request.get_param_value("name").empty() && !request.get_param_value("phone").empty();
        if (!complete)
            response.status = 400;
        respond(response, QStringLiteral("加盟悦邻"),
                complete ? QStringLiteral("<p id=\"result\">提交成功，我们会尽快与您联系。</p>")
                         : QStringLiteral("<p id=\"result\">请填写姓名和电话。</p>"));
    });
}
