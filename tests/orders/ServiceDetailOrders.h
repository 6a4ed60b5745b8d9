#pragma once

// Service orders as the lists and the detail reply carry them.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <string>

namespace service_order_test {

// Endpoint paths stubbed on the test server. The names match the paths exactly as the server sees
// them.
inline const std::string kUndoneList = "/order/queryUnFinishOrder.json";
inline const std::string kHistory = "/order/queryOrderHistory.json";
inline const std::string kDetail = "/order/queryOrderDetail.json";
inline const std::string kCancel = "/order/orderCancle.json";
inline const std::string kPay = "/order/orderPay.json";
inline const std::string kPhrases = "/order/queryAppraise.json";
inline const std::string kReview = "/order/appraiseOrder.json";

// A service order in `state` with `lines` lines of 3 units at 50 each.
inline QJsonObject serviceOrder(qint64 id, int state, int lines = 1, const QString& rankFlag = "N") {
    // Line ids start at 500, and line names are numbered from 1, so line i is named with i + 1.
    QJsonArray detailList;
    for (int i = 0; i < lines; ++i)
        detailList.append(QJsonObject{{"id", 500 + i},
                                      {"name", QStringLiteral("擦玻璃%1").arg(i + 1)},
                                      {"attachmentPath", QString()},
                                      {"unit", "元/㎡"},
                                      {"number", 3},
                                      {"price", 50},
                                      {"total", 150}});
    // The order number is "F" followed by the id, which matches the number openWithReply gives the
    // order handed to the page.
    return {{"id", id},
            {"orderNo", QStringLiteral("F%1").arg(id)},
            {"state", state},
            {"name", "家庭保洁"},
            {"amount", 150.0 * lines},
            {"comeTime", "2026-12-14 10:30:00"},
            {"address", "桐泾花园3幢201室"},
            {"remark", "带鞋套"},
            {"rankFlag", rankFlag},
            {"expiredTime", 25},
            {"receiveMan", "张三"},
            {"receivePhone", "13800000000"},
            {"shopName", "洁净家政"},
            {"staffName", state >= 4 ? "李师傅" : ""},
            {"staffPhone", state >= 4 ? "13900000001" : ""},
            {"attachmentPath", ""},
            {"detailList", detailList}};
}

} // namespace service_order_test
