#pragma once

#include "platform/TableViewDataSource.h"
#include "platform/TableViewDelegate.h"
#include "platform/ViewController.h"
#include "platform/chat/ChatMessageModel.h"

#include <vector>

class ChatMessageBaseCell;
class ChatMessageContent;
class ChatPluginBoardView;
class ChatSessionInputBarControl;
class TableView;

// The chat kit's chat screen: the messages of one conversation, oldest at the top, with the bar to
// write and the board to send a picture. It loads the newest messages when it opens (again once the
// connection is back, when it was down) and older ones as the customer scrolls back, and shows
// messages as they arrive. The conversation counts as read only while the screen is on screen. A
// message that failed to send keeps its place with a red mark; a tap on the mark sends it again, as
// the newest message. What was not sent is kept by the client, not by the screen, so it outlives
// the screen.
class ChatConversationViewController : public ViewController,
                                       protected TableViewDataSource,
                                       protected TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kHistoryPageSize = 20;
    // Messages further apart than this get their own time line.
    static constexpr qint64 kTimeLineGapMs = 3 * 60 * 1000;

    explicit ChatConversationViewController(QWidget* parent = nullptr);
    ~ChatConversationViewController() override;

    int conversationType = 1;
    QString targetId;
    // How many messages were unread when the screen was opened.
    int unReadMessage = 0;
    bool displayUserNameInCell = true;

    ChatSessionInputBarControl* chatSessionInputBarControl();
    ChatPluginBoardView* pluginBoardView();
    TableView* conversationMessageCollectionView();
    const std::vector<ChatMessageModelPtr>& conversationDataRepository() const { return m_messages; }

    // Sends the content and shows it at once; its row tells how the sending went.
    void sendMessage(std::shared_ptr<ChatMessageContent> content);
    // Sends a message that failed again; it moves to the end, as the newest message.
    void resendMessage(const ChatMessageModelPtr& model);
    // Asks for a picture file and sends it.
    void sendPictureFromAlbum();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;

    // Called for each message cell just before it is shown, after it was laid out.
    virtual void willDisplayMessageCell(ChatMessageBaseCell* cell, const IndexPath& indexPath);
    // status 0 when the server took the message, else the client's error code.
    virtual void didSendMessage(int status, const std::shared_ptr<ChatMessageContent>& content);
    // Told when the unread count of the conversation changed.
    virtual void notifyUpdateUnreadMessageCount();
    virtual void inputTextChanged(const QString& text);
    virtual void pluginBoardItemClicked(int tag);

    int numberOfRows(TableView& tableView, int section) override;
    TableViewCell* cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    int heightForRow(TableView& tableView, const IndexPath& indexPath) override;
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;

private:
    void setPluginBoardShown(bool shown);
    void layoutParts();
    void loadOlderMessages();
    void olderMessagesArrived(const std::vector<ChatMessagePtr>& messages, bool first);
    void historyFailed(int code);
    // Puts a page of older messages before the shown ones, each unsent message by its time.
    void mergeOlder(std::vector<ChatMessageModelPtr> older);
    void send(const ChatMessageModelPtr& model);
    void sendFinished(const ChatMessagePtr& message, int status);
    void setConversationOpen(bool open);
    void messageArrived(const ChatMessagePtr& message);
    void appendMessage(const ChatMessageModelPtr& model);
    void updateTimeLines();
    void scrollToBottom();
    QSize bubbleSizeOf(ChatMessageModel& model) const;
    void showPicture(const ChatMessageModel& model);
    void showNote(const QString& text);

    TableView* m_tableView = nullptr;
    ChatSessionInputBarControl* m_inputBar = nullptr;
    ChatPluginBoardView* m_pluginBoard = nullptr;
    bool m_pluginBoardShown = false;
    std::vector<ChatMessageModelPtr> m_messages;
    bool m_loadingHistory = false;
    bool m_hasOlderMessages = true;
    // Until the newest page came, the screen shows only what arrived and what was not sent.
    bool m_newestPageShown = false;
    // The last page asked for got no answer; it is asked again when the connection is back.
    bool m_historyFailed = false;
    // On screen: messages of the conversation are read as they come.
    bool m_conversationOpen = false;
};
