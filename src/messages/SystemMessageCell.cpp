#include "messages/SystemMessageCell.h"

#include "messages/VLMessage.h"
#include "platform/Images.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {

constexpr int kIconSide = 40;

struct Kind {
    qint64 type;
    const char* title;
    const char* icon;
};

const Kind kKinds[] = {
    {1, "订单消息", "news_order"},
    {2, "活动消息", "news_activity"},
    {3, "系统消息", "news_xitong"},
};

} // namespace

SystemMessageCell::SystemMessageCell(const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(reuseIdentifier, parent) {
    setSelectionStyle(SelectionStyle::None);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(15, 12, 15, 0);
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(6);

    iconImageView = new QLabel(this);
    iconImageView->setObjectName(QStringLiteral("iconImageView"));
    iconImageView->setFixedSize(kIconSide, kIconSide);
    layout->addWidget(iconImageView, 0, 0, 2, 1, Qt::AlignTop);

    titleLabel = new QLabel(this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setStyleSheet(QStringLiteral("color: #333333; font-size: 15px;"));
    layout->addWidget(titleLabel, 0, 1);

    dateLabel = new QLabel(this);
    dateLabel->setObjectName(QStringLiteral("dateLabel"));
    dateLabel->setTextFormat(Qt::PlainText);
    dateLabel->setStyleSheet(QStringLiteral("color: #999999; font-size: 12px;"));
    layout->addWidget(dateLabel, 0, 2, Qt::AlignRight);

    contentLabel = new QLabel(this);
    contentLabel->setObjectName(QStringLiteral("contentLabel"));
    contentLabel->setTextFormat(Qt::PlainText);
    contentLabel->setWordWrap(true);
    contentLabel->setStyleSheet(QStringLiteral("color: #666666; font-size: 13px;"));
    layout->addWidget(contentLabel, 1, 1, 1, 2);

    lineView = new QWidget(this);
    lineView->setObjectName(QStringLiteral("lineView"));
    fillBackground(lineView, colorWithHexString(QStringLiteral("#dddddd"), 1.0));
    layout->addWidget(lineView, 2, 0, 1, 3);
    layout->setRowMinimumHeight(2, 12);
    layout->setAlignment(lineView, Qt::AlignBottom);
    layout->setColumnStretch(1, 1);
    awakeFromNib();
}

void SystemMessageCell::awakeFromNib() {
    // One device pixel, however dense the screen.
    const qreal scale =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
    lineView->setFixedHeight(qMax(1, int(1.0 / scale + 0.5)));
}

void SystemMessageCell::fillDataWithMessage(const VLMessage& message, qint64 lastMessageId) {
    contentLabel->setText(message.content);
    dateLabel->setText(message.date);
    // A kind this app does not know gets no title or icon, not those of the row's last use.
    titleLabel->clear();
    iconImageView->clear();
    m_iconName.clear();
    for (const Kind& kind : kKinds) {
        if (kind.type != message.type)
            continue;
        titleLabel->setText(QString::fromUtf8(kind.title));
        m_iconName = QString::fromLatin1(kind.icon);
        if (message.messageId > lastMessageId)
            m_iconName += QStringLiteral("_weidu");
        iconImageView->setPixmap(imageNamed(m_iconName, QSize(kIconSide, kIconSide)));
        return;
    }
}
