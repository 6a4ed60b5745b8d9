/*
 * Builds the full-window pay page of a channel app. It has a title bar in the channel's colour, a
 * caption, the amount, a status line and two buttons, and it passes each button's click straight
 * on as payClicked or backOutClicked. After construction only setConfirming changes it: it locks
 * both buttons and shows or clears a progress text. The two channel checks (accent colour and
 * name) both test only for "wx", so any other string gets the Alipay look.
 */
#include "platform/payment/ChannelPayPage.h"

#include "platform/Window.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Only "wx" gets the green accent; every other channel string gets the blue one.
QString accentOf(const QString& channel) {
    return channel == QLatin1String("wx") ? QStringLiteral("#1AAD19") : QStringLiteral("#1677FF");
}

} // namespace

ChannelPayPage::ChannelPayPage(const QString& channel, qint64 amountFen, QWidget* parent)
    : WindowOverlay(Style::SlideFromBottom, parent), m_statusLabel(new QLabel),
      m_payButton(new QPushButton(QStringLiteral("确认支付"))),
      m_backOutButton(new QPushButton(QStringLiteral("取消支付"))) {
    setObjectName(QStringLiteral("channelPayPage"));
    // The page covers the whole window, so nothing behind it is dimmed.
    setDimAlpha(0.0);
    // The content spans the full window size from the origin, so the slide-in page replaces the
    // whole screen.
    setContentGeometry(QRect(0, 0, Window::kWidth, Window::kHeight));

    const QString accent = accentOf(channel);
    QWidget* page = contentView();
    page->setAutoFillBackground(true);
    // The rule is scoped to the widget named contentView, so the grey background does not cascade
    // into the labels and buttons inside it.
    page->setStyleSheet(QStringLiteral("#contentView { background: #f7f7f7; }"));

    auto* title = new QLabel(channelName(channel));
    title->setObjectName(QStringLiteral("channelLabel"));
    title->setAlignment(Qt::AlignCenter);
    title->setFixedHeight(64);
    title->setStyleSheet(
        QStringLiteral("background: %1; color: white; font-size: 18px; font-weight: bold;").arg(accent));

    auto* caption = new QLabel(QStringLiteral("悦邻 订单支付"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setStyleSheet(QStringLiteral("color: #747474; font-size: 14px;"));

    // The amount is shown in yuan with two decimals. For example, 1999 fen becomes 19.99 and is
    // shown as ¥19.99.
    auto* amount = new QLabel(QStringLiteral("¥%1").arg(double(amountFen) / 100.0, 0, 'f', 2));
    amount->setObjectName(QStringLiteral("amountLabel"));
    amount->setAlignment(Qt::AlignCenter);
    amount->setStyleSheet(QStringLiteral("color: #333333; font-size: 36px; font-weight: bold;"));

    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusLabel->setAlignment(Qt::AlignCenter);
    m_statusLabel->setStyleSheet(QStringLiteral("color: #747474; font-size: 14px;"));

    m_payButton->setObjectName(QStringLiteral("payButton"));
    m_payButton->setFixedHeight(44);
    m_payButton->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px; "
                       "font-size: 17px; } QPushButton:disabled { background: #cccccc; }")
            .arg(accent));
    m_backOutButton->setObjectName(QStringLiteral("backOutButton"));
    m_backOutButton->setFixedHeight(44);
    m_backOutButton->setStyleSheet(
        QStringLiteral("QPushButton { background: white; color: #333333; border: 1px "
                       "solid #dddddd; border-radius: 4px; font-size: 17px; }"));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(20, 40, 20, 40);
    body->setSpacing(16);
    body->addWidget(caption);
    body->addWidget(amount);
    body->addWidget(m_statusLabel);
    // The stretch pushes both buttons to the bottom of the page, under the amount and status.
    body->addStretch(1);
    body->addWidget(m_payButton);
    body->addWidget(m_backOutButton);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(title);
    // The stretch factor of 1 gives the body all the height left under the fixed 64-pixel title.
    layout->addLayout(body, 1);

    // The button's clicked(bool) drives a signal without arguments; Qt drops the extra argument.
    connect(m_payButton, &QPushButton::clicked, this, &ChannelPayPage::payClicked);
    connect(m_backOutButton, &QPushButton::clicked, this, &ChannelPayPage::backOutClicked);
}

QString ChannelPayPage::channelName(const QString& channel) {
    return channel == QLatin1String("wx") ? QStringLiteral("微信支付") : QStringLiteral("支付宝");
}

void ChannelPayPage::setConfirming(bool confirming) {
    m_payButton->setEnabled(!confirming);
    m_backOutButton->setEnabled(!confirming);
    // An empty string clears the status line once confirming ends.
    m_statusLabel->setText(confirming ? QStringLiteral("支付中...") : QString());
}
