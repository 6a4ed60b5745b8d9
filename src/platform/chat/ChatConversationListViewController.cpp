#include "platform/chat/ChatConversationListViewController.h"

#include "platform/NotificationCenter.h"
#include "platform/TableView.h"
#include "platform/chat/ChatClient.h"
#include "platform/chat/ChatConversationBaseCell.h"

namespace {

const QString kListCellIdentifier = QStringLiteral("ChatConversationBaseCell");
constexpr int kListRowHeight = 65;

} // namespace

ChatConversationListViewController::ChatConversationListViewController(QWidget* parent)
    : ViewController(parent) {
    // The client's own signal arrives on the GUI thread after every received message.
    QObject::connect(&ChatClient::sharedClient(), &ChatClient::messageReceived, this,
                     [this](const ChatMessagePtr&, int left) {
                         if (left == 0 && isViewLoaded())
                             refreshConversationTableViewIfNeeded();
                     });
}

ChatConversationListViewController::~ChatConversationListViewController() {
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
}

TableView* ChatConversationListViewController::conversationListTableView() {
    loadViewIfNeeded();
    return m_tableView;
}

void ChatConversationListViewController::setEmptyConversationView(QWidget* view) {
    if (m_emptyView && m_emptyView != view)
        m_emptyView->deleteLater();
    m_emptyView = view;
    if (view) {
        view->setParent(this);
        view->raise();
    }
    updateEmptyView();
}

void ChatConversationListViewController::viewDidLoad() {
    m_tableView = new TableView(this);
    m_tableView->setObjectName(QStringLiteral("conversationListTableView"));
    m_tableView->registerCell(kListCellIdentifier,
                              [] { return new ChatConversationBaseCell(kListCellIdentifier); });
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setGeometry(rect());
    m_tableView->lower();
    reloadFromClient();
}

void ChatConversationListViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    reloadFromClient();
}

void ChatConversationListViewController::resizeEvent(QResizeEvent* event) {
    ViewController::resizeEvent(event);
    if (m_tableView)
        m_tableView->setGeometry(rect());
}

void ChatConversationListViewController::refreshConversationTableViewIfNeeded() {
    // A burst of messages asks many times; one reload after it is enough.
    if (m_refreshQueued.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_refreshQueued = false;
            if (isViewLoaded())
                reloadFromClient();
        },
        Qt::QueuedConnection);
}

void ChatConversationListViewController::reloadFromClient() {
    if (!m_tableView)
        return;
    std::vector<ChatConversationModelPtr> rows;
    for (const ChatConversationPtr& conversation :
         ChatClient::sharedClient().getConversationList(m_displayTypes))
        rows.push_back(std::make_shared<ChatConversationModel>(*conversation));
    m_dataSource = willReloadTableData(std::move(rows));
    reloadTable();
}

void ChatConversationListViewController::reloadTable() {
    if (!m_tableView)
        return;
    m_tableView->reloadData();
    updateEmptyView();
}

void ChatConversationListViewController::updateEmptyView() {
    if (m_emptyView)
        m_emptyView->setVisible(isViewLoaded() && m_dataSource.empty());
}

void ChatConversationListViewController::refreshConversationTableViewWithConversationModel(
    const ChatConversationModelPtr& model) {
    if (!model || !m_tableView)
        return;
    for (size_t row = 0; row < m_dataSource.size(); ++row) {
        const auto& shown = m_dataSource[row];
        if (shown->conversationType == model->conversationType && shown->targetId == model->targetId) {
            m_dataSource[row] = model;
            m_tableView->reloadRow(IndexPath{0, int(row)});
            return;
        }
    }
    m_dataSource.insert(m_dataSource.begin(), model);
    reloadTable();
}

void ChatConversationListViewController::didReceiveMessageNotification(const Notification&) {
    refreshConversationTableViewIfNeeded();
}

TableViewCell* ChatConversationListViewController::rcConversationListTableView(TableView& tableView,
                                                                               const IndexPath& indexPath) {
    return cellForRowOfList(tableView, indexPath);
}

int ChatConversationListViewController::rcConversationListTableViewHeightForRow(TableView&,
                                                                                const IndexPath&) {
    return kListRowHeight;
}

void ChatConversationListViewController::rcConversationListTableViewCommitDelete(TableView&,
                                                                                 const IndexPath& indexPath) {
    if (indexPath.row >= int(m_dataSource.size()))
        return;
    const ChatConversationModelPtr model = m_dataSource[indexPath.row];
    ChatClient::sharedClient().removeConversation(model->conversationType, model->targetId);
    m_dataSource.erase(m_dataSource.begin() + indexPath.row);
    reloadTable();
    notifyUpdateUnreadMessageCount();
}

void ChatConversationListViewController::onSelectedTableRow(int, const ChatConversationModelPtr&,
                                                            const IndexPath& indexPath) {
    m_tableView->deselectRow(indexPath, true);
}

int ChatConversationListViewController::numberOfRows(TableView&, int) {
    return int(m_dataSource.size());
}

TableViewCell* ChatConversationListViewController::cellForRowOfList(TableView& tableView,
                                                                    const IndexPath& indexPath) {
    auto* cell = static_cast<ChatConversationBaseCell*>(tableView.dequeueReusableCell(kListCellIdentifier));
    if (indexPath.row < int(m_dataSource.size()))
        cell->setDataModel(m_dataSource[indexPath.row]);
    return cell;
}

TableViewCell* ChatConversationListViewController::cellForRow(TableView& tableView,
                                                              const IndexPath& indexPath) {
    if (indexPath.row < int(m_dataSource.size()) &&
        m_dataSource[indexPath.row]->conversationModelType == ChatConversationModel::Customization)
        return rcConversationListTableView(tableView, indexPath);
    return cellForRowOfList(tableView, indexPath);
}

int ChatConversationListViewController::heightForRow(TableView& tableView, const IndexPath& indexPath) {
    if (indexPath.row < int(m_dataSource.size()) &&
        m_dataSource[indexPath.row]->conversationModelType == ChatConversationModel::Customization)
        return rcConversationListTableViewHeightForRow(tableView, indexPath);
    return kListRowHeight;
}

bool ChatConversationListViewController::canEditRow(TableView&, const IndexPath&) {
    return true;
}

void ChatConversationListViewController::didSelectRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row >= int(m_dataSource.size()))
        return;
    const ChatConversationModelPtr model = m_dataSource[indexPath.row];
    onSelectedTableRow(model->conversationModelType, model, indexPath);
}

void ChatConversationListViewController::commitDelete(TableView& tableView, const IndexPath& indexPath) {
    rcConversationListTableViewCommitDelete(tableView, indexPath);
}
