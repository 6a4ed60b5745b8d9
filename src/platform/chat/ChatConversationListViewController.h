#pragma once

#include "platform/TableViewDataSource.h"
#include "platform/TableViewDelegate.h"
#include "platform/ViewController.h"
#include "platform/chat/ChatConversationModel.h"

#include <QPointer>
#include <atomic>
#include <vector>

class TableView;
struct Notification;

// The chat kit's conversation list: one row per conversation of the shown types, newest first,
// refreshed from the chat client as messages come in. Subclasses may draw rows of their own kind
// (model type Customization) and take over the taps and the swipe delete.
class ChatConversationListViewController : public ViewController,
                                           protected TableViewDataSource,
                                           protected TableViewDelegate {
    Q_OBJECT
public:
    explicit ChatConversationListViewController(QWidget* parent = nullptr);
    ~ChatConversationListViewController() override;

    const std::vector<int>& displayConversationTypeArray() const { return m_displayTypes; }
    void setDisplayConversationTypes(std::vector<int> types) { m_displayTypes = std::move(types); }
    // 0 square, 1 circular.
    int conversationAvatarStyle() const { return m_avatarStyle; }
    void setConversationAvatarStyle(int style) { m_avatarStyle = style; }
    // Shown in the middle of the page while the list has no rows; the page takes ownership.
    QWidget* emptyConversationView() const { return m_emptyView; }
    void setEmptyConversationView(QWidget* view);

    TableView* conversationListTableView();
    std::vector<ChatConversationModelPtr>& conversationListDataSource() { return m_dataSource; }

    // Reloads the rows from the chat client. Safe from any thread: the reload itself runs on the GUI
    // thread, once for a burst of calls.
    void refreshConversationTableViewIfNeeded();
    // Puts the model in place of the row of the same conversation, or on top when there is none.
    virtual void refreshConversationTableViewWithConversationModel(const ChatConversationModelPtr& model);
    // Told when the unread counts may have changed; the list itself shows them in its rows.
    virtual void notifyUpdateUnreadMessageCount() {}
    // The list's own handling of a received message: on the GUI thread only.
    virtual void didReceiveMessageNotification(const Notification& notification);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;

    // The rows about to be shown, which the subclass may change.
    virtual std::vector<ChatConversationModelPtr>
    willReloadTableData(std::vector<ChatConversationModelPtr> rows) {
        return rows;
    }
    // Cell and height of rows of model type Customization.
    virtual TableViewCell* rcConversationListTableView(TableView& tableView, const IndexPath& indexPath);
    virtual int rcConversationListTableViewHeightForRow(TableView& tableView, const IndexPath& indexPath);
    // A confirmed swipe delete; the list removes the conversation and its row.
    virtual void rcConversationListTableViewCommitDelete(TableView& tableView, const IndexPath& indexPath);
    virtual void onSelectedTableRow(int conversationModelType, const ChatConversationModelPtr& model,
                                    const IndexPath& indexPath);

    int numberOfRows(TableView& tableView, int section) override;
    TableViewCell* cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    int heightForRow(TableView& tableView, const IndexPath& indexPath) override;
    bool canEditRow(TableView& tableView, const IndexPath& indexPath) override;
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;
    void commitDelete(TableView& tableView, const IndexPath& indexPath) override;

    void reloadTable();

private:
    TableViewCell* cellForRowOfList(TableView& tableView, const IndexPath& indexPath);
    void reloadFromClient();
    void updateEmptyView();

    std::vector<int> m_displayTypes{1};
    int m_avatarStyle = 0;
    QPointer<QWidget> m_emptyView;
    TableView* m_tableView = nullptr;
    std::vector<ChatConversationModelPtr> m_dataSource;
    std::atomic<bool> m_refreshQueued{false};
};
