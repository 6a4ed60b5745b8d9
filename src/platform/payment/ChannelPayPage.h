#pragma once

#include "platform/WindowOverlay.h"

#include <QString>

class QLabel;
class QPushButton;

// The full-window page of a channel app (WeChat Pay or Alipay) while it collects a payment: the
// amount, "pay" and "back out". It only reports the customer's choice; the kit does the rest.
class ChannelPayPage final : public WindowOverlay {
    Q_OBJECT
public:
    // `channel` is "wx" or "alipay"; `amountFen` the charge's amount in fen.
    ChannelPayPage(const QString& channel, qint64 amountFen, QWidget* parent = nullptr);

    static QString channelName(const QString& channel);

    // While the back-end confirms, neither choice can be made again.
    void setConfirming(bool confirming);

signals:
    void payClicked();
    void backOutClicked();

private:
    QLabel* m_statusLabel;
    QPushButton* m_payButton;
    QPushButton* m_backOutButton;
};
