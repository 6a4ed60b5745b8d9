#pragma once

// Service orders as the loopback API server sends them, for the service order screens.
#include "OrderFixture.h"
#include "models/VLOrder.h"
#include "platform/ImageLoader.h"
#include "support/PictureReply.h"

#include <QImage>

namespace order_test {

inline const std::string kServiceUndoneList = "/order/queryUnFinishOrder.json";
inline const std::string kServiceHistory = "/order/queryOrderHistory.json";
inline const std::string kServiceDelete = "/order/delOrderHistory.json";
inline const std::string kServicePay = "/order/orderPay.json";
inline const std::string kServiceDetail = "/order/queryOrderDetail.json";
inline const std::string kServiceCancel = "/order/orderCancle.json";

// A service order with `lines` lines; from state 4 on it has a worker.
inline QJsonObject serviceOrder(qint64 id, int state, int lines = 1) {
    QJsonArray detailList;
    for (int i = 0; i < lines; ++i)
        detailList.append(QJsonObject{{"id", 300 + i},
                                      {"name", QStringLiteral("保洁%1").arg(i + 1)},
                                      {"attachmentPath", ""},
                                      {"unit", "元/次"},
                                      {"number", i + 1},
                                      {"price", 50},
                                      {"total", 50 * (i + 1)}});
    QJsonObject order{{"id", id},
                      {"orderNo", QStringLiteral("F%1").arg(id)},
                      {"state", state},
                      {"name", "日常保洁"},
                      {"amount", 150},
                      {"comeTime", "2026-12-14 09:00"},
                      {"address", "桐泾花园3幢201室"},
                      {"remark", ""},
                      {"rankFlag", "N"},
                      {"expiredTime", 25},
                      {"receiveMan", "张三"},
                      {"receivePhone", "13800000000"},
                      {"detailList", detailList}};
    if (state >= 4 && state <= 6) {
        order.insert("shopName", "洁净家政");
        order.insert("staffName", "李师傅");
        order.insert("staffPhone", "13900000000");
        order.insert("attachmentPath", "");
    }
    return order;
}

inline QJsonObject serviceListOf(const QList<qint64>& ids, int state, int lines = 1) {
    QJsonArray list;
    for (qint64 id : ids)
        list.append(serviceOrder(id, state, lines));
    return {{"orderList", list}};
}

// Waits until the image loader has answered for the URL. Completions of one URL run in the order
// they were asked for, so every label that asked before has had its answer too.
inline bool waitForPicture(const QUrl& url) {
    bool arrived = false;
    ImageLoader::sharedInstance().download(url, [&arrived](const QImage&) { arrived = true; });
    return ui_test::waitFor([&] { return arrived; });
}

inline std::shared_ptr<VLOrder> serviceRecord(qint64 id, int state, int lines = 1) {
    return RecordMapper::modelWithJSON<VLOrder>(serviceOrder(id, state, lines));
}

} // namespace order_test
