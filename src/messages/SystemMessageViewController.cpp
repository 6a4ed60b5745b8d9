#include "messages/SystemMessageViewController.h"

#include "api/NetworkManager.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "messages/SystemMessageCell.h"
#include "messages/VLMessage.h"
#include "platform/TableView.h"
#include "platform/UserDefaults.h"
#include "ui/ListTipView.h"
#include "ui/UIColorHex.h"
#include "ui/VLProgressHUD.h"

#include <QJsonArray>
#include <QPointer>

namespace {

const QString kSuccess = QStringLiteral("000000");

} // namespace

SystemMessageViewController::SystemMessageViewController(QWidget* parent)
    : BackViewController(parent), m_customer(Global::sharedInstance().user),
      m_openedLoggedIn(Global::isLoggedIn()) {}

SystemMessageViewController::~SystemMessageViewController() {
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

void SystemMessageViewController::viewDidLoad() {
    BackViewController::viewDidLoad();
    messageList = makeRecordList<VLMessage>();
    // Made before the table, so that they lie under it and show only through a clear table.
    notMessageView =
        listTipView(this, QStringLiteral("notMessageView"), QStringLiteral("暂无消息"), ListTip::Empty);
    networkErrorView = listTipView(this, QStringLiteral("networkErrorView"),
                                   QStringLiteral("网络不给力，请下拉刷新"), ListTip::NetworkError);
    tableView = new TableView(this);
    tableView->setObjectName(QStringLiteral("tableView"));
    tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    tableView->setBackgroundColor(Qt::transparent);
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    initUI();
    tableView->setContentInset(QMargins(0, 0, 0, 6));
    resizeEvent(nullptr);

    QPointer<SystemMessageViewController> self(this);
    tableView->setRefreshHeader(new RefreshHeader([self] {
        if (self)
            self->loadNewData();
    }));
    tableView->setRefreshFooter(new RefreshFooter([self] {
        if (self)
            self->loadMoreData();
    }));
    tableView->refreshHeader()->beginRefreshing();
}

void SystemMessageViewController::initUI() {
    setTitle(QStringLiteral("消息列表"));
    tableView->registerCell(SystemMessageCell::kReuseIdentifier, [] { return new SystemMessageCell; });
}

void SystemMessageViewController::resizeEvent(QResizeEvent* event) {
    BackViewController::resizeEvent(event);
    for (QWidget* view : {static_cast<QWidget*>(tableView), notMessageView, networkErrorView}) {
        if (view)
            view->setGeometry(rect());
    }
}

void SystemMessageViewController::loadNewData() {
    QPointer<SystemMessageViewController> self(this);
    const ListReplies::Ticket ticket = m_replies.firstPageAsked();
    NetworkManager::sharedInstance().messageListWithMessageId(
        0, kFirstPageSize,
        [self, ticket](const QJsonObject& reply, const RecordList<VLMessage>& messages) {
            if (self)
                self->newDataArrived(ticket, reply, messages);
        },
        [self, ticket](const HttpError&) {
            if (self)
                self->newDataFailed(ticket);
        });
}

bool SystemMessageViewController::customerStillHere() const {
    return Global::isLoggedIn() == m_openedLoggedIn && Global::sharedInstance().user == m_customer.lock();
}

void SystemMessageViewController::newDataArrived(const ListReplies::Ticket& ticket, const QJsonObject& reply,
                                                 const RecordList<VLMessage>& messages) {
    if (!m_replies.isLatestRefresh(ticket))
        return;
    if (!customerStillHere()) {
        tableView->refreshHeader()->endRefreshing();
        return;
    }
    if (NetworkManager::succeeded(reply)) {
        if (m_replies.firstPageArrived(ticket) == ListReplies::FirstPage::AskAgain) {
            // Asked before a swipe deleted a row: the header stays open for the rows asked after.
            loadNewData();
            return;
        }
        messageList = messages;
        if (!messageList->isEmpty())
            tableView->setBackgroundColor(colorWithHexString(QStringLiteral("#eff4f7"), 1.0));
        else
            showEmptyState(notMessageView);
    } else {
        VLProgressHUD::showFailureText(QStringLiteral("刷新失败"));
    }
    tableView->reloadData();
    tableView->refreshHeader()->endRefreshing();
    tableView->refreshFooter()->resetNoMoreData();
    tableView->refreshFooter()->setHidden(messageList->size() < kFirstPageSize);
}

void SystemMessageViewController::newDataFailed(const ListReplies::Ticket& ticket) {
    if (!m_replies.isLatestRefresh(ticket))
        return;
    if (messageList->isEmpty())
        showEmptyState(networkErrorView);
    tableView->refreshHeader()->endRefreshing();
    VLProgressHUD::showFailureText(QStringLiteral("刷新失败"));
}

void SystemMessageViewController::showEmptyState(QWidget* shown) {
    networkErrorView->setVisible(shown == networkErrorView);
    notMessageView->setVisible(shown == notMessageView);
    tableView->setBackgroundColor(Qt::transparent);
}

void SystemMessageViewController::loadMoreData() {
    const qint64 lastId = messageList->isEmpty() ? 0 : messageList->last()->messageId;
    QPointer<SystemMessageViewController> self(this);
    const ListReplies::Ticket ticket = m_replies.nextPageAsked();
    NetworkManager::sharedInstance().messageListWithMessageId(
        lastId, kNextPageSize,
        [self, ticket](const QJsonObject& reply, const RecordList<VLMessage>& page) {
            if (self)
                self->moreDataArrived(ticket, reply, page);
        },
        [self](const HttpError&) {
            if (!self)
                return;
            self->tableView->refreshFooter()->endRefreshing();
            VLProgressHUD::showFailureText(QStringLiteral("加载失败"));
        });
}

void SystemMessageViewController::moreDataArrived(const ListReplies::Ticket& ticket, const QJsonObject& reply,
                                                  const RecordList<VLMessage>& page) {
    tableView->refreshFooter()->endRefreshing();
    if (!customerStillHere())
        return;
    if (!NetworkManager::succeeded(reply)) {
        VLProgressHUD::showFailureText(QStringLiteral("加载失败"));
        return;
    }
    if (!m_replies.nextPageBelongs(ticket))
        return;
    messageList->append(*page);
    tableView->reloadData();
    if (page->isEmpty()) {
        tableView->refreshFooter()->setHidden(true);
        VLProgressHUD::showText(QStringLiteral("没有更多数据了"));
    }
}

int SystemMessageViewController::numberOfRows(TableView&, int) {
    return messageList ? int(messageList->size()) : 0;
}

void SystemMessageViewController::configureCell(TableViewCell* cell, const IndexPath& indexPath) {
    static_cast<SystemMessageCell*>(cell)->fillDataWithMessage(*messageList->at(indexPath.row),
                                                               m_lastMessageId);
}

TableViewCell* SystemMessageViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    TableViewCell* cell = table.dequeueReusableCell(SystemMessageCell::kReuseIdentifier);
    configureCell(cell, indexPath);
    if (indexPath.row == 0 && customerStillHere()) {
        // The newest message has been seen: the server counts new ones from here on. The marks of
        // this page stay until the centre is opened again.
        UserDefaults::standardUserDefaults().setInteger(kUDKeyLastMessageID, messageList->first()->messageId);
        Global::sharedInstance().newMessageCount = 0;
    }
    return cell;
}

int SystemMessageViewController::heightForRow(TableView& table, const IndexPath& indexPath) {
    return table.heightForCell(SystemMessageCell::kReuseIdentifier,
                               [&](TableViewCell* cell) { configureCell(cell, indexPath); });
}

bool SystemMessageViewController::canEditRow(TableView&, const IndexPath&) {
    return true;
}

QString SystemMessageViewController::titleForDeleteConfirmation(TableView&, const IndexPath&) {
    return QStringLiteral("删除");
}

void SystemMessageViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    table.deselectRow(indexPath, false);
}

void SystemMessageViewController::commitDelete(TableView& table, const IndexPath& indexPath) {
    if (indexPath.row >= int(messageList->size()))
        return;
    const std::shared_ptr<VLMessage> message = messageList->takeAt(indexPath.row);
    m_replies.rowsChangedByCustomer();
    table.deleteRows({indexPath});
    if (messageList->isEmpty())
        showEmptyState(notMessageView);
    QPointer<SystemMessageViewController> self(this);
    NetworkManager::sharedInstance().deleteOneMessageWithMesasgeId(
        message->messageId,
        [self, message](const QJsonObject& reply) {
            if (!self)
                return;
            if (NetworkManager::succeeded(reply))
                self->deleted(message->messageId);
            else
                self->deleteFailed(message);
        },
        [self, message](const HttpError&) {
            if (self)
                self->deleteFailed(message);
        });
}

qsizetype SystemMessageViewController::rowOfMessage(qint64 messageId) const {
    for (qsizetype row = 0; row < messageList->size(); ++row) {
        if (messageList->at(row)->messageId == messageId)
            return row;
    }
    return -1;
}

void SystemMessageViewController::deleted(qint64 messageId) {
    // A refresh answered between the swipe and the server's delete still held the message; one
    // asked before this answer is asked again.
    m_replies.rowsChangedByCustomer();
    const qsizetype row = rowOfMessage(messageId);
    if (row < 0)
        return;
    messageList->removeAt(row);
    if (messageList->isEmpty())
        showEmptyState(notMessageView);
    tableView->reloadData();
}

void SystemMessageViewController::deleteFailed(const std::shared_ptr<VLMessage>& message) {
    VLProgressHUD::showFailureText(QStringLiteral("删除失败"));
    // A refresh that completed meanwhile may hold the message already.
    if (rowOfMessage(message->messageId) >= 0)
        return;
    // Back among the rows by its id, which orders the list newest first, so later deletes and
    // pages that came meanwhile do not move it.
    qsizetype at = 0;
    while (at < messageList->size() && messageList->at(at)->messageId > message->messageId)
        ++at;
    messageList->insert(at, message);
    notMessageView->hide();
    tableView->setBackgroundColor(colorWithHexString(QStringLiteral("#eff4f7"), 1.0));
    tableView->reloadData();
}
