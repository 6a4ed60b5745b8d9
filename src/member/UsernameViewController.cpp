/*
 * A single-field page for the customer's name. The field is filled from the global user, and a 保存
 * button sits in the navigation bar. Saving sends the name to the server. A 000000 reply makes the
 * global user take the name and be written to cache, and the old name is restored if that write
 * fails. On success the chat profile is refreshed and the page pops. Any tap on the page drops
 * keyboard focus.
 */
#include "member/UsernameViewController.h"

#include "api/NetworkManager.h"
#include "core/CacheManager.h"
#include "core/Global.h"
#include "platform/NavigationController.h"
#include "platform/Window.h"
#include "platform/chat/ChatClient.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"
#include "ui/VLProgressHUD.h"

#include <QLineEdit>
#include <QPointer>

UsernameViewController::UsernameViewController(QWidget* parent) : BackViewController(parent) {}

void UsernameViewController::viewDidLoad() {
    BackViewController::viewDidLoad();
    setTitle(QStringLiteral("用户名"));
    navigationItem()->setRightBarButtonItem(
        BarButtonItem::withTitle(QStringLiteral("保存"), [this] { saveUsernameClick(); }));
    fillBackground(this, colorWithHexString(QStringLiteral("#eff4f7"), 1.0));
    // A white strip 50 high, 10 below the top, holds the field and its bottom line.
    auto* field = new QWidget(this);
    field->setGeometry(0, 10, Window::kWidth, 50);
    fillBackground(field, Qt::white);
    usernameTextField = new QLineEdit(field);
    usernameTextField->setObjectName(QStringLiteral("usernameTextField"));
    usernameTextField->setFrame(false);
    // Inset 15 on each side and 49 high, which leaves the strip's last row for the line.
    usernameTextField->setGeometry(15, 0, Window::kWidth - 30, 49);
    // With no user the field starts empty.
    if (const auto& user = Global::sharedInstance().user)
        usernameTextField->setText(user->name);
    // A hairline: one device pixel.
    auto* lineView = new QWidget(field);
    lineView->setObjectName(QStringLiteral("lineView"));
    lineView->setGeometry(0, 49, Window::kWidth, 1);
    fillBackground(lineView, colorWithHexString(QStringLiteral("#dddddd"), 1.0));
    // Focus goes to the field so typing can start at once.
    usernameTextField->setFocus();
}

void UsernameViewController::viewTapClick() {
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
}

void UsernameViewController::mousePressEvent(QMouseEvent* event) {
    // The base handling runs first; then any tap on the page clears focus.
    BackViewController::mousePressEvent(event);
    viewTapClick();
}

void UsernameViewController::saveUsernameClick() {
    // Focus is cleared before the text is read, just as a tap on the page would do.
    viewTapClick();
    const QString name = usernameTextField->text();
    // Only an empty name is refused here; a name made of spaces is sent as it is.
    if (name.isEmpty()) {
        VLProgressHUD::showText(QStringLiteral("请输入用户名"));
        return;
    }
    VLProgressHUD::showLoadingText(QStringLiteral("保存中..."));
    QPointer<UsernameViewController> self(this);
    NetworkManager::sharedInstance().updateUserNameWithName(
        name,
        [self, name](const QJsonObject& reply) {
            if (reply.value(QLatin1String("code")).toString() != QLatin1String("000000")) {
                VLProgressHUD::showFailureText(QStringLiteral("修改失败"));
                return;
            }
            // With no signed-in user, the server's change is still reported as a success and the
            // page closes.
            if (const auto& user = Global::sharedInstance().user) {
                // Changed only once it is kept: a name the disk refuses leaves the user as it was
                // and the page open with the text, and the customer is told so.
                const QString before = user->name;
                user->name = name;
                if (!CacheManager::sharedInstance().setUserCache(user)) {
                    user->name = before;
                    VLProgressHUD::showFailureText(kProfileNotSaved);
                    return;
                }
            }
            VLProgressHUD::showSuccessText(QStringLiteral("修改成功"));
            // The chat kit knows the customer only once its client has connected.
            ChatClient& chat = ChatClient::sharedClient();
            if (const ChatUserInfoPtr current = chat.currentUserInfo()) {
                // Only the name changes; the chat id and portrait are kept.
                auto profile = std::make_shared<ChatUserInfo>(current->userId, name, current->portraitUri);
                chat.refreshUserInfoCache(profile, profile->userId);
                chat.setCurrentUserInfo(profile);
            }
            // Only this success path closes the page. Every failure leaves it open with the text
            // still in the field.
            if (self && self->navigationController())
                self->navigationController()->popViewControllerAnimated(true);
        },
        [](const HttpError&) { VLProgressHUD::showFailureText(QStringLiteral("修改失败")); });
}
