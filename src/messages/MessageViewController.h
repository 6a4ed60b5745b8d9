#pragma once

#include "app/BackViewController.h"
#include "messages/ChatListViewController.h"
#include "messages/SystemMessageViewController.h"

#include <QPointer>

class QPushButton;
class ScrollView;

// The message centre "消息列表": the chat glue's conversation list and the system messages side by
// side, switched by the menu on top. A tapped conversation opens its chat screen.
class MessageViewController final : public BackViewController, public ChatListViewControllerDelegate {
    Q_OBJECT
public:
    explicit MessageViewController(QWidget* parent = nullptr);
    ~MessageViewController() override;

    QPushButton* chatVCButton() const { return _chatVCButton; }
    QPushButton* systemVCButton() const { return _systemVCButton; }
    // Where the blue line under the chosen page's button is going.
    int constraintBuleBottomLine() const { return m_underlineX; }
    QWidget* topMenuView() const { return _topMenuView; }
    ScrollView* contentScrollView() const { return _contentScrollView; }
    SystemMessageViewController* systemMessageVC() const { return _systemMessageVC; }

    void selectedChatVC(QPushButton* button = nullptr);
    void selectedSystemVC(QPushButton* button = nullptr);

    void imChatListViewController(ChatListViewController* controller, const IndexPath& indexPath,
                                  int conversationModelType,
                                  const ChatConversationModelPtr& conversationModel) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void initUI();
    void loadViewController();
    // The glue's list page, while this centre shows it.
    ChatListViewController* shownChatList() const;
    void moveUnderline(int x, int pageOffset);

    QPushButton* _chatVCButton = nullptr;
    QPushButton* _systemVCButton = nullptr;
    QWidget* _blueBottomLine = nullptr;
    QWidget* _topMenuView = nullptr;
    ScrollView* _contentScrollView = nullptr;
    QWidget* m_chatContainer = nullptr;
    QPointer<SystemMessageViewController> _systemMessageVC;
    int m_underlineX = 0;
};
