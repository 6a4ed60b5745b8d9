#pragma once

#include "platform/chat/ChatConversationListViewController.h"

#include <QPointer>
#include <memory>

class ChatListViewController;
class QLabel;
struct Notification;

class ChatListViewControllerDelegate {
public:
    virtual ~ChatListViewControllerDelegate() = default;
    virtual void imChatListViewController(ChatListViewController* controller, const IndexPath& indexPath,
                                          int conversationModelType,
                                          const ChatConversationModelPtr& conversationModel) = 0;
};

// The chat page of the message centre: the one-to-one conversations with the stores, each drawn
// with the contact database's name and portrait. Made by the chat glue after every successful
// connect; it takes over the received messages and keeps the glue's unread total in step.
class ChatListViewController final : public ChatConversationListViewController {
    Q_OBJECT
public:
    explicit ChatListViewController(QWidget* parent = nullptr);
    ~ChatListViewController() override;

    // Held weakly: the delegate is a widget that may go first.
    void setDelegate(ChatListViewControllerDelegate* delegate);
    ChatListViewControllerDelegate* delegate() const;

    QLabel* labelEmpty();

    // The message centre forwards its appearance to this page, which it shows without holding.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void refreshConversationTableViewWithConversationModel(const ChatConversationModelPtr& model) override;

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent* event) override;

    std::vector<ChatConversationModelPtr>
    willReloadTableData(std::vector<ChatConversationModelPtr> rows) override;
    TableViewCell* rcConversationListTableView(TableView& tableView, const IndexPath& indexPath) override;
    int rcConversationListTableViewHeightForRow(TableView& tableView, const IndexPath& indexPath) override;
    void rcConversationListTableViewCommitDelete(TableView& tableView, const IndexPath& indexPath) override;
    void onSelectedTableRow(int conversationModelType, const ChatConversationModelPtr& model,
                            const IndexPath& indexPath) override;

private:
    class Receiver;

    // Runs on the thread that posted the notification; reaches the page only on the GUI thread.
    static void handleMessageNotification(QPointer<ChatListViewController> self,
                                          const Notification& notification);

    std::shared_ptr<Receiver> m_receiver;
    QPointer<QObject> m_delegateObject;
    ChatListViewControllerDelegate* m_delegate = nullptr;
    QLabel* m_labelEmpty = nullptr;
};
