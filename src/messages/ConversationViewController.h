#pragma once

#include "platform/chat/ChatConversationViewController.h"

#include <memory>

// The chat with a community store: the kit's chat screen in the app's look, with the store's name
// and logo from the contact database.
class ConversationViewController final : public ChatConversationViewController {
    Q_OBJECT
public:
    // Said when the server refused a message for the send rate.
    static inline const QString kSendTooFrequentText = QStringLiteral("发送太频繁，请稍后再试");

    explicit ConversationViewController(QWidget* parent = nullptr);
    ~ConversationViewController() override;

    void backToViewController();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void willDisplayMessageCell(ChatMessageBaseCell* cell, const IndexPath& indexPath) override;
    void didSendMessage(int status, const std::shared_ptr<ChatMessageContent>& content) override;
    void notifyUpdateUnreadMessageCount() override;
    void inputTextChanged(const QString& text) override;

private:
    class Receiver;

    void setupUI();

    std::shared_ptr<Receiver> m_receiver;
};
