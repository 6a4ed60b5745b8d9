/*
 * Builds a section footer whose pay button stays grey and disabled until fillFootView finds the
 * minimum order reached. fillFootView compares cents, writes or clears the shortfall and sets the
 * total; the two buttons call aBlock and pBlock with the stored section, and do nothing while a
 * block is empty.
 */
#include "shopping/ShoppingCartSMFooterView.h"

#include "shopping/CartService.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"

#include <QLabel>
#include <QPushButton>

ShoppingCartSMFooterView::ShoppingCartSMFooterView(QWidget* parent)
    : QWidget(parent),
      m_totalMoneyLabel(plainLabel(QStringLiteral("totalMoneyLabel"), this, QRect(52, 8, 110, 20), 15, true)),
      m_notEnoughLabel(plainLabel(QStringLiteral("notEnoughLabel"), this, QRect(10, 30, 160, 18), 12)),
      m_addMoreProductButton(new QPushButton(QStringLiteral("继续添加"), this)),
      m_payForTheBillButton(new QPushButton(QStringLiteral("去结算"), this)) {
    setObjectName(QStringLiteral("ShoppingCartSMFooterView"));
    setFixedHeight(kHeight);
    fillBackground(this, Qt::white);

    // The caption spans x 10 to 52, where the total label begins.
    auto* caption = plainLabel(QStringLiteral("totalCaptionLabel"), this, QRect(10, 8, 42, 20), 15);
    caption->setText(QStringLiteral("合计："));
    setLabelTextColor(m_totalMoneyLabel, colorWithHexString(QStringLiteral("#ff5a00"), 1.0));
    setLabelTextColor(m_notEnoughLabel, colorWithHexString(QStringLiteral("#b5b8be"), 1.0));

    m_addMoreProductButton->setObjectName(QStringLiteral("addMoreProductButton"));
    m_addMoreProductButton->setGeometry(185, 12, 85, 32);
    m_addMoreProductButton->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid #1a9ef2; border-radius: 4px; color: #1a9ef2;"
                       " background: white; font-size: 14px; }"));
    connect(m_addMoreProductButton, &QPushButton::clicked, this, &ShoppingCartSMFooterView::addMore);

    m_payForTheBillButton->setObjectName(QStringLiteral("payForTheBillButton"));
    m_payForTheBillButton->setGeometry(280, 12, 85, 32);
    connect(m_payForTheBillButton, &QPushButton::clicked, this, &ShoppingCartSMFooterView::payForBill);
    // Starts disabled, so a footer that was never filled cannot be used to pay.
    setComfirmButtonUnused(true);

    auto* lineH = new QWidget(this);
    lineH->setObjectName(QStringLiteral("lineH"));
    lineH->setGeometry(0, kHeight - 1, 375, 1);
    fillBackground(lineH, colorWithHexString(QStringLiteral("#dddddd"), 1.0));
}

void ShoppingCartSMFooterView::fillFootView(qint64 totalCents, qint64 sendCents) {
    // Equal amounts count as reached. With a total of 1500 and a minimum of 2000, the label shows
    // 还差 with moneyText(500) and pay stays off.
    if (sendCents > totalCents) {
        m_notEnoughLabel->setText(
            QStringLiteral("还差%1起送").arg(CartService::moneyText(sendCents - totalCents)));
        setComfirmButtonUnused(true);
    } else {
        m_notEnoughLabel->clear();
        setComfirmButtonUnused(false);
    }
    m_totalMoneyLabel->setText(QStringLiteral("¥") + CartService::moneyText(totalCents));
}

// Sets the enabled state and the colour together, grey #b5b8be when unused and blue #1a9ef2
// otherwise, replacing the whole style sheet on each call.
void ShoppingCartSMFooterView::setComfirmButtonUnused(bool unused) {
    m_payForTheBillButton->setEnabled(!unused);
    m_payForTheBillButton->setStyleSheet(
        QStringLiteral("QPushButton { border: none; border-radius: 4px; color: white; font-size: 14px;"
                       " background: %1; }")
            .arg(unused ? QStringLiteral("#b5b8be") : QStringLiteral("#1a9ef2")));
}

// The section tells the handler which footer was tapped.
void ShoppingCartSMFooterView::addMore() {
    if (aBlock)
        aBlock(section);
}

void ShoppingCartSMFooterView::payForBill() {
    if (pBlock)
        pBlock(section);
}
