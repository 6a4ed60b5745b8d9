/*
 * Builds one address row: a tick on the left, the name-and-phone line stacked over the wrapping
 * address text, and a fixed-width edit button on the right. fill sets both texts and whether the
 * tick shows. The edit button reports the cell's tag through editClicked.
 */
#include "member/AddressCell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AddressCell::AddressCell(const QString& reuseIdentifier)
    : TableViewCell(reuseIdentifier), m_editAddressButton(new QPushButton(QStringLiteral("编辑"))),
      m_namePhoneLabel(new QLabel), m_addressLabel(new QLabel),
      m_selectView(new QLabel(QStringLiteral("✓"))) {
    m_editAddressButton->setObjectName(QStringLiteral("editAddressButton"));
    m_editAddressButton->setFlat(true);
    m_editAddressButton->setStyleSheet(QStringLiteral("color: #1A9EF2; font-size: 14px; border: none;"));
    m_editAddressButton->setFixedWidth(50);
    // The tag is read at click time, not at construction, so a reused cell reports the row it was
    // last bound to. With no editClicked set, the tap does nothing.
    connect(m_editAddressButton, &QPushButton::clicked, this, [this] {
        if (editClicked)
            editClicked(tag);
    });

    // Names, phones and addresses are the customer's own text, never markup.
    m_namePhoneLabel->setObjectName(QStringLiteral("namePhoneLabel"));
    m_namePhoneLabel->setTextFormat(Qt::PlainText);
    m_namePhoneLabel->setStyleSheet(QStringLiteral("color: #333333; font-size: 15px;"));
    m_addressLabel->setObjectName(QStringLiteral("addressLabel"));
    m_addressLabel->setTextFormat(Qt::PlainText);
    m_addressLabel->setWordWrap(true);
    m_addressLabel->setStyleSheet(QStringLiteral("color: #747474; font-size: 13px;"));
    m_selectView->setObjectName(QStringLiteral("selectView"));
    m_selectView->setFixedWidth(20);
    m_selectView->setStyleSheet(QStringLiteral("color: #1A9EF2; font-size: 16px;"));
    // The tick stays hidden until fill marks the row as selected.
    m_selectView->hide();

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(m_namePhoneLabel);
    texts->addWidget(m_addressLabel);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(15, 12, 10, 12);
    layout->addWidget(m_selectView);
    layout->addLayout(texts, 1);
    layout->addWidget(m_editAddressButton);
}

void AddressCell::fill(const QString& namePhone, const QString& address, bool selected) {
    // Visibility is set on every fill, so a reused cell never keeps the tick of its previous row.
    m_selectView->setVisible(selected);
    m_namePhoneLabel->setText(namePhone);
    m_addressLabel->setText(address);
}
