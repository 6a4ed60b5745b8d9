#include "messages/ChatListCell.h"

#include "chat/IMDataBaseManager.h"
#include "platform/ImageLoader.h"
#include "platform/Images.h"
#include "platform/chat/ChatClient.h"
#include "platform/chat/ChatImageMessage.h"
#include "platform/chat/ChatPortraitView.h"
#include "platform/chat/ChatTextMessage.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QUrl>

namespace {

const QString kDefaultPortrait = QStringLiteral("chat_moren_yonghu");
constexpr int kAvatarSide = 40;
constexpr int kBadgeHeight = 20;

std::function<QDateTime()>& rowClock() {
    static std::function<QDateTime()> now;
    return now;
}

QDateTime now() {
    return rowClock() ? rowClock()() : QDateTime::currentDateTime();
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& style) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

} // namespace

ChatListCell::ChatListCell(const QString& reuseIdentifier, QWidget* parent)
    : ChatConversationBaseCell(reuseIdentifier, parent) {
    imageViewAvatar = new ChatPortraitView(this);
    imageViewAvatar->setObjectName(QStringLiteral("imageViewAvatar"));
    labelName =
        makeLabel(this, QStringLiteral("labelName"), QStringLiteral("color: #333333; font-size: 15px;"));
    labelContent =
        makeLabel(this, QStringLiteral("labelContent"), QStringLiteral("color: #999999; font-size: 13px;"));
    labelTime =
        makeLabel(this, QStringLiteral("labelTime"), QStringLiteral("color: #999999; font-size: 12px;"));
    labelTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labelBadge = makeLabel(this, QStringLiteral("labelBadge"),
                           QStringLiteral("color: white; background: #f43530; font-size: 12px;"));
    labelBadge->setAlignment(Qt::AlignCenter);
    lineView = new QWidget(this);
    lineView->setObjectName(QStringLiteral("lineView"));
    fillBackground(lineView, colorWithHexString(QStringLiteral("#dddddd"), 1.0));
    setupView();
}

void ChatListCell::setupView() {
    labelBadge->setStyleSheet(labelBadge->styleSheet() + QStringLiteral(" border-radius: 10px;"));
    labelBadge->setVisible(!labelBadge->text().isEmpty());
    const qreal scale =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
    lineView->setFixedHeight(qMax(1, int(1.0 / scale + 0.5)));
    imageViewAvatar->setCornerRadius(20);
}

void ChatListCell::setClock(std::function<QDateTime()> clockFunction) {
    rowClock() = std::move(clockFunction);
}

QString ChatListCell::getyyyyMMdd() {
    return now().toString(QStringLiteral("yyyyMMdd"));
}

QString ChatListCell::stringFromDate(const QDateTime& date) {
    return date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void ChatListCell::resizeEvent(QResizeEvent* event) {
    ChatConversationBaseCell::resizeEvent(event);
    const int w = width();
    imageViewAvatar->setGeometry(15, (height() - kAvatarSide) / 2, kAvatarSide, kAvatarSide);
    labelTime->setGeometry(w - 15 - 90, 10, 90, 20);
    labelName->setGeometry(65, 10, w - 65 - 100, 20);
    labelContent->setGeometry(65, 32, w - 65 - 50, 18);
    lineView->setGeometry(0, height() - lineView->height(), w, lineView->height());
    layoutBadge();
}

void ChatListCell::layoutBadge() {
    const int badgeWidth =
        qMax(kBadgeHeight, labelBadge->fontMetrics().horizontalAdvance(labelBadge->text()) + 12);
    labelBadge->setGeometry(width() - 15 - badgeWidth, 32, badgeWidth, kBadgeHeight);
}

void ChatListCell::showInfoWithModel(const ChatConversationModelPtr& model, const ChatUserInfoPtr&) {
    if (!model)
        return;
    imageViewAvatar->setCornerRadius(20);
    const ChatUserInfoPtr contact = IMDataBaseManager::shareInstance().getUserByUserId(model->targetId);
    if (!contact || contact->portraitUri.isEmpty())
        imageViewAvatar->setPixmap(imageNamed(kDefaultPortrait, QSize(kAvatarSide, kAvatarSide)));
    else
        ImageLoader::sharedInstance().setImage(imageViewAvatar, QUrl(contact->portraitUri), kDefaultPortrait);

    labelName->setText(contact && !contact->name.isEmpty() ? contact->name : model->targetId);

    if (auto text = std::dynamic_pointer_cast<ChatTextMessage>(model->lastestMessage)) {
        labelContent->setText(text->content);
    } else if (std::dynamic_pointer_cast<ChatImageMessage>(model->lastestMessage)) {
        const ChatUserInfoPtr me = ChatClient::sharedClient().currentUserInfo();
        if (me && model->senderUserId == me->userId)
            labelContent->setText(QStringLiteral("[图片]"));
        else
            labelContent->setText(QStringLiteral("来自\"") + labelName->text() +
                                  QStringLiteral("\"的图片消息，点击查看"));
    } else {
        // A reused row must not keep another conversation's words.
        labelContent->clear();
    }

    const QDateTime received = QDateTime::fromSecsSinceEpoch(model->receivedTime / 1000);
    const QString day = stringFromDate(received).left(10);
    const QString today = getyyyyMMdd();
    const QString todayDashed =
        QStringLiteral("%1-%2-%3").arg(today.mid(0, 4), today.mid(4, 2), today.mid(6, 2));
    labelTime->setText(day == todayDashed ? received.toString(QStringLiteral("HH:mm")) : day);

    const int unread = model->unreadMessageCount;
    if (unread != 0) {
        labelBadge->setText(unread < 100 ? QString::number(unread) : QStringLiteral("99+"));
        labelBadge->show();
    } else {
        labelBadge->setText(QString(""));
        labelBadge->hide();
    }
    layoutBadge();
}
