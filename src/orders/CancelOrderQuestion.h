#pragma once

#include "ui/VLAlertView.h"

#include <functional>

// The one question asked before any order is cancelled, from a list row or a detail page alike;
// `confirmed` runs only when the customer answers 确定.
inline void askToCancelOrder(std::function<void()> confirmed) {
    auto* alert =
        new VLAlertView(QStringLiteral("确定取消订单？"), QStringLiteral("取消"), QStringLiteral("确定"));
    alert->setButtonClick([confirmed = std::move(confirmed)](int index) {
        if (index == 1 && confirmed)
            confirmed();
    });
    alert->show();
}
