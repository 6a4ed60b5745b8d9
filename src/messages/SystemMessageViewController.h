#pragma once

#include "app/BackViewController.h"
#include "models/RecordProperty.h"
#include "platform/TableViewDataSource.h"
#include "platform/TableViewDelegate.h"
#include "ui/ListReplies.h"

#include <memory>

class TableView;
class VLMessage;
class VLUser;

// The system messages of the message centre: order, activity and system notices, newest first,
// paged, deletable by a swipe. Messages newer than the read marker the centre gave are marked.
class SystemMessageViewController final : public BackViewController,
                                          private TableViewDataSource,
                                          private TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kFirstPageSize = 20;
    static constexpr int kNextPageSize = 10;

    explicit SystemMessageViewController(QWidget* parent = nullptr);
    ~SystemMessageViewController() override;

    TableView* tableView = nullptr;
    QWidget* notMessageView = nullptr;
    QWidget* networkErrorView = nullptr;
    RecordList<VLMessage> messageList;

    qint64 lastMessageId() const { return m_lastMessageId; }
    // Set once, before the view loads.
    void setLastMessageId(qint64 id) { m_lastMessageId = id; }

    void loadNewData();
    void loadMoreData();

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int numberOfRows(TableView& tableView, int section) override;
    TableViewCell* cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    int heightForRow(TableView& tableView, const IndexPath& indexPath) override;
    bool canEditRow(TableView& tableView, const IndexPath& indexPath) override;
    QString titleForDeleteConfirmation(TableView& tableView, const IndexPath& indexPath) override;
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;
    void commitDelete(TableView& tableView, const IndexPath& indexPath) override;

    void initUI();
    void configureCell(TableViewCell* cell, const IndexPath& indexPath);
    void newDataArrived(const ListReplies::Ticket& ticket, const QJsonObject& reply,
                        const RecordList<VLMessage>& messages);
    void newDataFailed(const ListReplies::Ticket& ticket);
    void moreDataArrived(const ListReplies::Ticket& ticket, const QJsonObject& reply,
                         const RecordList<VLMessage>& page);
    void showEmptyState(QWidget* shown);
    void deleted(qint64 messageId);
    void deleteFailed(const std::shared_ptr<VLMessage>& message);
    qsizetype rowOfMessage(qint64 messageId) const;
    // Whether the customer who opened the page is still the one logged in.
    bool customerStillHere() const;

    qint64 m_lastMessageId = 0;
    // The page is its opener's: once that customer has logged out (or another has logged in), a
    // late list neither shows their messages nor moves the read mark, which is the next customer's.
    std::weak_ptr<VLUser> m_customer;
    bool m_openedLoggedIn = false;
    ListReplies m_replies;
};
