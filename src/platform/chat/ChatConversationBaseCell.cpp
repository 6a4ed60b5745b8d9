#include "platform/chat/ChatConversationBaseCell.h"

#include "platform/Dispatch.h"
#include "platform/chat/ChatClient.h"
#include "platform/chat/ChatImageMessage.h"
#include "platform/chat/ChatNoticeMessage.h"
#include "platform/chat/ChatTextMessage.h"

#include <QLabel>
#include <QPointer>

ChatConversationBaseCell::ChatConversationBaseCell(const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(reuseIdentifier, parent) {}

void ChatConversationBaseCell::setDataModel(const ChatConversationModelPtr& model) {
    m_model = model;
    // Subclasses that draw their own rows never need the list's labels.
    if (!m_nameLabel) {
        m_nameLabel = new QLabel(this);
        m_nameLabel->setTextFormat(Qt::PlainText);
        m_summaryLabel = new QLabel(this);
        m_summaryLabel->setTextFormat(Qt::PlainText);
        m_summaryLabel->setStyleSheet(QStringLiteral("color: #999999;"));
        resizeEvent(nullptr);
    }
    if (!model)
        return;
    m_nameLabel->setText(model->targetId);
    // A source that answers later, or on another thread, finds the label gone or leaves the id.
    QPointer<QLabel> label(m_nameLabel);
    ChatClient::sharedClient().getUserInfo(model->targetId, [label](ChatUserInfoPtr profile) {
        if (isMainThread() && label && profile && !profile->name.isEmpty())
            label->setText(profile->name);
    });
    m_summaryLabel->setText(summaryOf(*model));
}

QString ChatConversationBaseCell::summaryOf(const ChatConversationModel& model) {
    const auto& content = model.lastestMessage;
    if (auto text = std::dynamic_pointer_cast<ChatTextMessage>(content))
        return text->content;
    if (std::dynamic_pointer_cast<ChatImageMessage>(content))
        return QStringLiteral("[图片]");
    if (auto notice = std::dynamic_pointer_cast<ChatNoticeMessage>(content))
        return notice->message;
    return {};
}

void ChatConversationBaseCell::resizeEvent(QResizeEvent* event) {
    TableViewCell::resizeEvent(event);
    if (!m_nameLabel)
        return;
    m_nameLabel->setGeometry(15, 10, width() - 30, 22);
    m_summaryLabel->setGeometry(15, 34, width() - 30, 20);
}
