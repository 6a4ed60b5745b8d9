#pragma once

// Stands in for the payment kit: keeps what it is handed and answers only when the test says.
#include "platform/payment/PaymentKit.h"

#include <QJsonValue>
#include <QList>
#include <QStringList>

class ScriptedPaymentKit : public PaymentKit {
public:
    void createPayment(const QJsonValue& charge, const QString& scheme, Completion completion) override {
        charges.append(charge);
        schemes.append(scheme);
        m_completion = std::move(completion);
    }
    bool handleOpenURL(const QUrl&) override { return false; }
    bool waiting() const { return bool(m_completion); }
    void answer(const QString& result, int code) {
        Completion completion = std::move(m_completion);
        m_completion = nullptr;
        completion(result, Error{code, {}});
    }

    QList<QJsonValue> charges;
    QStringList schemes;

private:
    Completion m_completion;
};
