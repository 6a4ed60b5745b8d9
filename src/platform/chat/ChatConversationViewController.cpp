/*
 * Runs the chat screen of one conversation: a table of message rows, an input bar and a plugin
 * board laid out above one another. The shared chat client feeds it through signals: received
 * messages are appended, send outcomes update the row whose messageUId matches, and history pages
 * come back through callbacks that are merged in front of the shown rows. m_messages is the single
 * list that the table's data source reads, so every change to it is followed by updateTimeLines
 * and reloadData. The view must be loaded before rows change, which is why the public entry points
 * call loadViewIfNeeded and the signal handlers return early while it is not loaded.
 */
#include "platform/chat/ChatConversationViewController.h"

#include "platform/ImagePicker.h"
#include "platform/ProgressOverlay.h"
#include "platform/TableView.h"
#include "platform/WindowOverlay.h"
#include "platform/chat/ChatClient.h"
#include "platform/chat/ChatImageMessage.h"
#include "platform/chat/ChatImageMessageCell.h"
#include "platform/chat/ChatPluginBoardView.h"
#include "platform/chat/ChatSessionInputBarControl.h"
#include "platform/chat/ChatTextMessage.h"
#include "platform/chat/ChatTextMessageCell.h"

#include <QDateTime>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QUuid>
#include <algorithm>

namespace {

// Delay handed to the note overlay's hide call, so each note stays up this long after it is shown.
constexpr int kNoteHideMs = 1500;

// Tells the two cell kinds apart by the content's dynamic type; every other content is drawn as a
// text cell. model.message must be non-null.
bool isImage(const ChatMessageModel& model) {
    return std::dynamic_pointer_cast<ChatImageMessage>(model.message->content) != nullptr;
}

} // namespace

// The connections use this as their context object, so Qt drops them when the screen is destroyed
// and no late signal reaches a dead object.
ChatConversationViewController::ChatConversationViewController(QWidget* parent) : ViewController(parent) {
    ChatClient& client = ChatClient::sharedClient();
    QObject::connect(&client, &ChatClient::messageReceived, this,
                     [this](const ChatMessagePtr& message, int) { messageArrived(message); });
    QObject::connect(&client, &ChatClient::sendFinished, this,
                     [this](const ChatMessagePtr& message, int status) { sendFinished(message, status); });
}

// The table is a child widget, and Qt deletes children only after this destructor has run;
// detaching it first stops the table from calling back into a half-destroyed controller.
// setConversationOpen(false) does nothing if viewDidDisappear has already closed the conversation.
ChatConversationViewController::~ChatConversationViewController() {
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
    setConversationOpen(false);
}

ChatSessionInputBarControl* ChatConversationViewController::chatSessionInputBarControl() {
    loadViewIfNeeded();
    return m_inputBar;
}

ChatPluginBoardView* ChatConversationViewController::pluginBoardView() {
    loadViewIfNeeded();
    return m_pluginBoard;
}

TableView* ChatConversationViewController::conversationMessageCollectionView() {
    loadViewIfNeeded();
    return m_tableView;
}

void ChatConversationViewController::viewDidLoad() {
    m_tableView = new TableView(this);
    m_tableView->setObjectName(QStringLiteral("conversationMessageCollectionView"));
    m_tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_tableView->setBackgroundColor(QColor(0xef, 0xf4, 0xf7));
    m_tableView->registerCell(ChatTextMessageCell::kReuseIdentifier, [] { return new ChatTextMessageCell; });
    m_tableView->registerCell(ChatImageMessageCell::kReuseIdentifier,
                              [] { return new ChatImageMessageCell; });
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    // Reaching the top edge asks for an older page; loadOlderMessages drops repeats while a
    // request is out or once the history is exhausted.
    QObject::connect(m_tableView, &ScrollView::contentOffsetChanged, this, [this](QPoint offset) {
        if (offset.y() <= m_tableView->minimumContentOffset().y())
            loadOlderMessages();
    });

    m_inputBar = new ChatSessionInputBarControl(this);
    m_inputBar->setStyleSheet(QStringLiteral("ChatSessionInputBarControl { background: #f4f4f6; }"));
    QObject::connect(m_inputBar, &ChatSessionInputBarControl::sendText, this,
                     [this](const QString& text) { sendMessage(std::make_shared<ChatTextMessage>(text)); });
    QObject::connect(m_inputBar, &ChatSessionInputBarControl::additionalButtonClicked, this,
                     [this] { setPluginBoardShown(!m_pluginBoardShown); });
    QObject::connect(m_inputBar, &ChatSessionInputBarControl::inputTextChanged, this,
                     [this](const QString& text) { inputTextChanged(text); });

    m_pluginBoard = new ChatPluginBoardView(this);
    m_pluginBoard->hide();
    QObject::connect(m_pluginBoard, &ChatPluginBoardView::itemClicked, this,
                     [this](int tag) { pluginBoardItemClicked(tag); });
    layoutParts();

    ChatClient& client = ChatClient::sharedClient();
    // Only a page that failed is asked for again, so a reconnect without an earlier failure sends
    // no request.
    QObject::connect(&client, &ChatClient::connectionStatusChanged, this, [this](int status) {
        if (status == ChatClient::Connected && m_historyFailed)
            loadOlderMessages();
    });
    // What did not reach the server is shown at once, whether or not the server answers; a message
    // still on its way from an earlier screen takes its outcome when it comes.
    for (const ChatClient::UnsentMessage& unsent : client.unsentMessages(conversationType, targetId)) {
        auto model = std::make_shared<ChatMessageModel>(unsent.message);
        model->sentStatus = unsent.sending ? ChatMessageModel::Sending : ChatMessageModel::SentFailed;
        m_messages.push_back(model);
    }
    // Unsent messages are ordered by their times through mergeOlder with an empty page, then shown
    // at once, before the first history page has come.
    if (!m_messages.empty()) {
        mergeOlder({});
        updateTimeLines();
        m_tableView->reloadData();
        scrollToBottom();
    }
    loadOlderMessages();
}

void ChatConversationViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    setConversationOpen(true);
}

void ChatConversationViewController::viewDidDisappear(bool animated) {
    setConversationOpen(false);
    ViewController::viewDidDisappear(animated);
}

// The guard makes repeated appear or disappear calls cheap, and it lets the destructor run after
// viewDidDisappear without closing twice.
void ChatConversationViewController::setConversationOpen(bool open) {
    if (open == m_conversationOpen)
        return;
    m_conversationOpen = open;
    ChatClient& client = ChatClient::sharedClient();
    // What comes while it is open is read as it comes; a read mark sent as it closes would also
    // take in a message the server stores before the mark reaches it, which the customer never saw.
    if (open) {
        client.openConversation(conversationType, targetId);
        client.clearMessagesUnreadStatus(conversationType, targetId);
    } else {
        client.closeConversation(conversationType, targetId);
    }
}

void ChatConversationViewController::resizeEvent(QResizeEvent* event) {
    ViewController::resizeEvent(event);
    layoutParts();
}

// Stacks the table, the input bar and the board from the top. With the board hidden, boardHeight
// is 0, so the bar sits at the bottom edge and the board is placed just below the visible area.
// Before viewDidLoad nothing exists yet, hence the early return.
void ChatConversationViewController::layoutParts() {
    if (!m_tableView)
        return;
    const int boardHeight = m_pluginBoardShown ? ChatPluginBoardView::kHeight : 0;
    const int barTop = height() - boardHeight - ChatSessionInputBarControl::kHeight;
    m_tableView->setGeometry(0, 0, width(), barTop);
    m_inputBar->setGeometry(0, barTop, width(), ChatSessionInputBarControl::kHeight);
    m_pluginBoard->setGeometry(0, height() - boardHeight, width(), ChatPluginBoardView::kHeight);
}

void ChatConversationViewController::setPluginBoardShown(bool shown) {
    m_pluginBoardShown = shown;
    m_pluginBoard->setVisible(shown);
    layoutParts();
    scrollToBottom();
}

// The cursor is the id of the first row in m_messages that has a server id (messageId > 0), which
// is the oldest server message shown; rows still unsent are skipped. When no row has one, before
// stays 0.
void ChatConversationViewController::loadOlderMessages() {
    if (m_loadingHistory || !m_hasOlderMessages)
        return;
    m_loadingHistory = true;
    m_historyFailed = false;
    // Captured now because m_newestPageShown changes once the answer arrives; it decides whether
    // the answer scrolls to the bottom or keeps the reading position.
    const bool first = !m_newestPageShown;
    qint64 before = 0;
    for (const auto& model : m_messages) {
        if (model->message->messageId > 0) {
            before = model->message->messageId;
            break;
        }
    }
    // The callbacks may run after the screen is gone; the QPointer turns them into no-ops then.
    QPointer<ChatConversationViewController> self(this);
    ChatClient::sharedClient().getHistoryMessages(
        conversationType, targetId, before, kHistoryPageSize,
        [self, first](std::vector<ChatMessagePtr> messages) {
            if (self)
                self->olderMessagesArrived(messages, first);
        },
        [self](int code) {
            if (self)
                self->historyFailed(code);
        });
}

// On any other failure the page waits for the connectionStatusChanged handler from viewDidLoad,
// which retries once the status is Connected.
void ChatConversationViewController::historyFailed(int code) {
    m_loadingHistory = false;
    m_historyFailed = true;
    // The connection may have come back while the request failed on the old one.
    if (code == ChatClient::ErrorNotConnected &&
        ChatClient::sharedClient().connectionStatus() == ChatClient::Connected)
        loadOlderMessages();
}

void ChatConversationViewController::olderMessagesArrived(const std::vector<ChatMessagePtr>& messages,
                                                          bool first) {
    m_loadingHistory = false;
    m_newestPageShown = true;
    // A short page ends the history: with 20 asked for and 12 returned, m_hasOlderMessages turns
    // false and reaching the top no longer sends requests.
    if (int(messages.size()) < kHistoryPageSize)
        m_hasOlderMessages = false;
    std::vector<ChatMessageModelPtr> older;
    for (const ChatMessagePtr& message : messages) {
        // A message that arrived while the page was on its way is already shown.
        const bool shown = std::any_of(m_messages.begin(), m_messages.end(), [&](const auto& model) {
            return model->message->messageId == message->messageId;
        });
        if (shown)
            continue;
        // The server's copy of a message shown as unsent (its answer was lost) takes its place.
        if (message->messageDirection == ChatMessage::Send && !message->messageUId.isEmpty()) {
            // Removes only rows without a server id that carry the same locally made messageUId,
            // so an unsent copy is never shown twice next to its server copy.
            std::erase_if(m_messages, [&](const ChatMessageModelPtr& model) {
                return model->message->messageId <= 0 && model->message->messageUId == message->messageUId;
            });
        }
        auto model = std::make_shared<ChatMessageModel>(message);
        model->sentStatus = message->messageDirection == ChatMessage::Send ? ChatMessageModel::Sent
                                                                           : ChatMessageModel::Received;
        older.push_back(model);
    }
    // An empty later page changes nothing, so the reload and the jump it would cause are skipped.
    // The first page always reloads and scrolls, even when it is empty.
    if (older.empty() && !first)
        return;
    // The offset and the old top row are taken before the merge, because the new rows push that
    // row down.
    const int keptOffset = m_tableView->contentOffset().y();
    const ChatMessageModelPtr top = m_messages.empty() ? nullptr : m_messages.front();
    mergeOlder(std::move(older));
    updateTimeLines();
    m_tableView->reloadData();
    // When top is null, find returns the end index, and the top && check below keeps that value
    // unused.
    const int topRow = int(std::find(m_messages.begin(), m_messages.end(), top) - m_messages.begin());
    if (first) {
        scrollToBottom();
    } else if (top && topRow > 0) {
        // The row that was on top stays where the customer saw it.
        const int shift = m_tableView->rectForRow(IndexPath{0, topRow}).top();
        m_tableView->setContentOffset(QPoint(0, keptOffset + shift));
    }
}

void ChatConversationViewController::mergeOlder(std::vector<ChatMessageModelPtr> older) {
    // The server's messages keep the server's order; a message the server has not taken has only
    // its time to place it by.
    std::vector<ChatMessageModelPtr>& server = older;
    std::vector<ChatMessageModelPtr> local;
    for (const auto& model : m_messages)
        (model->message->messageId > 0 ? server : local).push_back(model);
    const auto byTime = [](const ChatMessageModelPtr& a, const ChatMessageModelPtr& b) {
        return a->message->sentTime < b->message->sentTime;
    };
    std::stable_sort(local.begin(), local.end(), byTime);
    m_messages.clear();
    // std::merge takes a local row only when comp(local, server) is true, so a local row goes
    // before a server row only when its sentTime is strictly earlier. Server rows at 100 and 300
    // and a local row at 200 give 100, 200, 300.
    std::merge(server.begin(), server.end(), local.begin(), local.end(), std::back_inserter(m_messages),
               [&](const ChatMessageModelPtr& a, const ChatMessageModelPtr& b) {
                   // Ties go to the server's message, which was there first.
                   return a->message->messageId <= 0 && byTime(a, b);
               });
}

// Messages of other conversations only change unread counts, so they go to the hook and never
// reach the table.
void ChatConversationViewController::messageArrived(const ChatMessagePtr& message) {
    if (!isViewLoaded() || !message)
        return;
    if (message->conversationType != conversationType || message->targetId != targetId) {
        notifyUpdateUnreadMessageCount();
        return;
    }
    // Matched by messageId, so a message that already came in a history page is not added a second
    // time.
    const bool shown = std::any_of(m_messages.begin(), m_messages.end(), [&](const auto& model) {
        return model->message->messageId == message->messageId;
    });
    if (shown)
        return;
    appendMessage(std::make_shared<ChatMessageModel>(message));
}

void ChatConversationViewController::appendMessage(const ChatMessageModelPtr& model) {
    m_messages.push_back(model);
    updateTimeLines();
    m_tableView->reloadData();
    scrollToBottom();
}

// The gap is measured from the last time line shown, not from the previous message. With a gap of
// 180000 ms, times 1000, 100000, 200000 and 400000 show lines on the first, third and fourth rows.
// A time of 0 counts as no line shown yet.
void ChatConversationViewController::updateTimeLines() {
    qint64 lastShown = 0;
    for (const auto& model : m_messages) {
        const qint64 time = model->message->sentTime;
        model->isDisplayMessageTime = lastShown == 0 || time - lastShown > kTimeLineGapMs;
        if (model->isDisplayMessageTime)
            lastShown = time;
    }
}

// When the content is shorter than the viewport, the maximum offset can lie below the minimum, and
// qMax keeps the offset at the top then.
void ChatConversationViewController::scrollToBottom() {
    if (!m_tableView)
        return;
    m_tableView->setContentOffset(
        QPoint(0, qMax(m_tableView->minimumContentOffset().y(), m_tableView->maximumContentOffset().y())));
}

void ChatConversationViewController::sendMessage(std::shared_ptr<ChatMessageContent> content) {
    if (!content)
        return;
    // The row is appended to the table, so the table must exist even when this is called before
    // the screen was shown.
    loadViewIfNeeded();
    auto message = std::make_shared<ChatMessage>();
    message->conversationType = conversationType;
    message->targetId = targetId;
    message->messageDirection = ChatMessage::Send;
    message->senderUserId = ChatClient::sharedClient().currentUserId();
    message->sentTime = QDateTime::currentMSecsSinceEpoch();
    message->content = content;
    // The locally made messageUId is the only key that matches this row to the client's
    // sendFinished signal and to the server's copy in a later history page.
    message->messageUId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto model = std::make_shared<ChatMessageModel>(message);
    model->sentStatus = ChatMessageModel::Sending;
    appendMessage(model);
    send(model);
}

void ChatConversationViewController::resendMessage(const ChatMessageModelPtr& model) {
    // A message on its way is not sent twice.
    if (!model || model->sentStatus != ChatMessageModel::SentFailed)
        return;
    const auto it = std::find(m_messages.begin(), m_messages.end(), model);
    if (it == m_messages.end())
        return;
    m_messages.erase(it);
    // The fresh time moves the message to the end, and it keeps it there when mergeOlder later
    // places unsent rows by their time.
    model->message->sentTime = QDateTime::currentMSecsSinceEpoch();
    model->sentStatus = ChatMessageModel::Sending;
    appendMessage(model);
    send(model);
}

void ChatConversationViewController::send(const ChatMessageModelPtr& model) {
    // The client keeps the message until the server has it and tells every screen the outcome.
    ChatClient::sharedClient().sendMessage(model->message, {}, {});
}

// Every open screen gets this signal; only a row still in Sending state with the same messageUId
// takes the outcome, so a second report for the same message is ignored.
void ChatConversationViewController::sendFinished(const ChatMessagePtr& sent, int status) {
    if (!isViewLoaded() || !sent || sent->messageUId.isEmpty())
        return;
    const auto it = std::find_if(m_messages.begin(), m_messages.end(), [&](const ChatMessageModelPtr& model) {
        return model->sentStatus == ChatMessageModel::Sending &&
               model->message->messageUId == sent->messageUId;
    });
    if (it == m_messages.end())
        return;
    const ChatMessageModelPtr model = *it;
    // With the server's id and time copied in, the row counts as a server message in mergeOlder
    // and in the messageId checks against duplicates.
    if (status == 0) {
        model->message->messageId = sent->messageId;
        model->message->sentTime = sent->sentTime;
        model->sentStatus = ChatMessageModel::Sent;
    } else {
        model->sentStatus = ChatMessageModel::SentFailed;
    }
    m_tableView->reloadData();
    didSendMessage(status, model->message->content);
}

void ChatConversationViewController::sendPictureFromAlbum() {
    const QImage picture = ImagePicker::pickImage(this);
    if (picture.isNull())
        return;
    if (auto content = ChatImageMessage::messageWithImage(picture))
        sendMessage(content);
}

void ChatConversationViewController::pluginBoardItemClicked(int tag) {
    if (tag == ChatPluginBoardView::Album) {
        sendPictureFromAlbum();
    } else if (tag == ChatPluginBoardView::Camera) {
        // When the camera source is missing, a short text note is shown instead.
        if (!ImagePicker::isSourceTypeAvailable(ImagePicker::SourceType::Camera))
            showNote(QStringLiteral("此设备没有相机"));
    }
}

// One note overlay, found by its object name among the direct children, is reused, so notes shown
// quickly one after another replace each other instead of piling up.
void ChatConversationViewController::showNote(const QString& text) {
    auto* note = findChild<ProgressOverlay*>(QStringLiteral("chatNote"), Qt::FindDirectChildrenOnly);
    if (!note) {
        note = new ProgressOverlay(this);
        note->setObjectName(QStringLiteral("chatNote"));
        note->setMode(ProgressOverlay::Mode::Text);
    }
    note->setGeometry(rect());
    note->setLabelText(text);
    note->raise();
    note->show(true);
    note->hide(true, kNoteHideMs);
}

// Empty hooks; subclasses override them to react to cells, send outcomes and unread counts.
void ChatConversationViewController::willDisplayMessageCell(ChatMessageBaseCell*, const IndexPath&) {}

void ChatConversationViewController::didSendMessage(int, const std::shared_ptr<ChatMessageContent>&) {}

void ChatConversationViewController::notifyUpdateUnreadMessageCount() {}

// The chat service has no typing status to send.
void ChatConversationViewController::inputTextChanged(const QString&) {}

// Content that is neither an image nor text is measured as an empty text bubble. The width limit
// comes from the viewport width, so a resize changes the row heights.
QSize ChatConversationViewController::bubbleSizeOf(ChatMessageModel& model) const {
    if (isImage(model))
        return ChatImageMessageCell::sizeForModel(model);
    QString text;
    if (auto content = std::dynamic_pointer_cast<ChatTextMessage>(model.message->content))
        text = content->content;
    return ChatTextMessageCell::sizeForText(
        text, ChatMessageBaseCell::maxBubbleWidth(m_tableView->viewport()->width()));
}

int ChatConversationViewController::numberOfRows(TableView&, int) {
    return int(m_messages.size());
}

// The reuse identifier is chosen with the same isImage test as bubbleSizeOf, so the cell kind
// always matches the height that was measured; viewDidLoad registered both kinds.
TableViewCell* ChatConversationViewController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    ChatMessageModel& model = *m_messages[indexPath.row];
    auto* cell = static_cast<ChatMessageBaseCell*>(tableView.dequeueReusableCell(
        isImage(model) ? ChatImageMessageCell::kReuseIdentifier : ChatTextMessageCell::kReuseIdentifier));
    cell->setDataModel(m_messages[indexPath.row], tableView.viewport()->width(), displayUserNameInCell);
    willDisplayMessageCell(cell, indexPath);
    return cell;
}

int ChatConversationViewController::heightForRow(TableView&, const IndexPath& indexPath) {
    ChatMessageModel& model = *m_messages[indexPath.row];
    return ChatMessageBaseCell::rowHeight(model, bubbleSizeOf(model), displayUserNameInCell);
}

// The selection is cleared at once, so a row never stays highlighted.
void ChatConversationViewController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRow(indexPath, false);
    if (indexPath.row >= int(m_messages.size()))
        return;
    const ChatMessageModelPtr model = m_messages[indexPath.row];
    auto* cell = qobject_cast<ChatMessageBaseCell*>(tableView.cellForRowAtIndexPath(indexPath));
    // The resend runs only when the cell still shows this model and the press landed on the failed
    // mark; any other tap on an image row opens the preview.
    if (cell && cell->model() == model && cell->pressedOnFailedMark() &&
        model->sentStatus == ChatMessageModel::SentFailed) {
        resendMessage(model);
        return;
    }
    if (isImage(*model))
        showPicture(*model);
}

void ChatConversationViewController::showPicture(const ChatMessageModel& model) {
    auto image = std::dynamic_pointer_cast<ChatImageMessage>(model.message->content);
    const QImage picture = image ? image->image() : QImage();
    if (picture.isNull())
        return;
    // Fills the window with a dark layer; the picture is centred inside it, and a click on the
    // picture dismisses the overlay.
    auto* overlay = new WindowOverlay(WindowOverlay::Style::Fade);
    overlay->setObjectName(QStringLiteral("picturePreview"));
    overlay->setDimAlpha(0.9);
    overlay->showInWindow();
    const QRect area = overlay->rect();
    // At its own size when it fits the window, else as large as the window allows.
    QSize size = picture.size();
    // A 2000x1000 picture in an 800x600 area scales by the smaller ratio, 0.4, to 800x400 and is
    // placed at (0, 100); a smaller picture keeps its own size.
    if (size.width() > area.width() || size.height() > area.height())
        size = size.scaled(area.size(), Qt::KeepAspectRatio);
    overlay->setContentGeometry(
        QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size));
    auto* view = new QToolButton(overlay->contentView());
    view->setObjectName(QStringLiteral("picturePreviewImage"));
    view->setAutoRaise(true);
    view->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    view->setIcon(QPixmap::fromImage(picture));
    view->setIconSize(size);
    view->setGeometry(QRect(QPoint(0, 0), size));
    view->show();
    QObject::connect(view, &QToolButton::clicked, overlay, [overlay] { overlay->dismiss(); });
}
