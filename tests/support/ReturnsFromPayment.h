#pragma once

// The app delegate of a run with the real payment kit: the payment app returns through the
// application, as on the phone, and the kit takes the URL it comes back with.
#include "platform/Application.h"
#include "platform/payment/PaymentKit.h"

#include <QUrl>

class ReturnsFromPayment : public ApplicationDelegate {
public:
    bool didFinishLaunching() override { return true; }
    bool openURL(const QUrl& url) override { return PaymentKit::sharedInstance().handleOpenURL(url); }
};
