#pragma once

// What AppStart.cpp awaits of a start with the back-end answering, beyond the pictures shown and no
// request outstanding: every reply of the start applied (the home tab refreshed from the server and
// its page at rest again, the tab bar showing the server's icons), logged in the chat connected as
// well; and, for the profile of a customer logged in, the log-in itself, made on the login screen as
// a customer makes it.
#include "api/NetworkManager.h"
#include "app/VLNavigationController.h"
#include "app/VLTabbarController.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "core/UserLoginViewController.h"
#include "platform/RefreshHeader.h"
#include "platform/ScrollView.h"
#include "platform/TabBarController.h"
#include "platform/UserDefaults.h"
#include "platform/chat/ChatClient.h"
#include "shopping/HomeViewController.h"

#include <QByteArray>
#include <QLineEdit>
#include <QPointer>

struct OnlineStart {
    bool waits = false;  // for every reply of the start
    bool chat = false;   // and for the chat connected
    bool logsIn = false; // a session that ends logged in

    bool done(HomeViewController* home) const {
        if (!waits && !logsIn)
            return true;
        ScrollView* page = home->scrollView();
        RefreshHeader* header = page ? page->refreshHeader() : nullptr;
        if (!home->isRefresh || !header || header->isRefreshing() || !serverIconsShown())
            return false;
        // The page back at rest too: once the last reply is in, the refresh header closes, moving the
        // whole page for a quarter of a second, and a start is not idle while what it shows moves.
        if (page->contentOffset().y() != page->minimumContentOffset().y())
            return false;
        return !chat || ChatClient::sharedClient().connectionStatus() == ChatClient::Connected;
    }

    // Logs in on the login screen, step by step as the event loop turns: the code asked for, then
    // the log-in once that request is answered. True once logged in with the chat connected.
    bool loggedIn(HomeViewController* home) const {
        static QPointer<UserLoginViewController> screen;
        static int step = 0;
        NetworkManager& network = NetworkManager::sharedInstance();
        const QList<QByteArray> login = qgetenv("YL_BENCH_LOGIN").split(' ');
        if (login.size() != 2)
            return false;
        if (step == 0) {
            auto* tabs = home->tabBarController();
            if (!tabs)
                return false;
            screen = new UserLoginViewController;
            tabs->presentViewController(new VLNavigationController(screen), false);
            screen->phoneTextField()->setText(QString::fromLatin1(login[0]));
            screen->getVerifyButtonClick();
            step = 1;
            return false;
        }
        if (step == 1) {
            if (network.pendingRequests() > 0 || !screen)
                return false;
            screen->verifyTextField()->setText(QString::fromLatin1(login[1]));
            screen->loginButtonClick();
            step = 2;
            return false;
        }
        return Global::isLoggedIn() &&
               !UserDefaults::standardUserDefaults().stringForKey(kIMToken).isEmpty() &&
               ChatClient::sharedClient().connectionStatus() == ChatClient::Connected;
    }

private:
    // The server draws its icons for a three-times screen; the built-in ones are not.
    static bool serverIconsShown() {
        VLTabbarController* tabs = Global::sharedInstance().rootTabBarController;
        if (!tabs)
            return false;
        for (int i = 0; i < VLTabbarController::kTabCount; ++i) {
            const TabBarButton* button = tabs->tabBarButton(i);
            if (!button || button->image().devicePixelRatio() != 3.0 ||
                button->selectedImage().devicePixelRatio() != 3.0)
                return false;
        }
        return true;
    }
};

inline OnlineStart onlineStartFor(const QByteArray& until) {
    OnlineStart online;
    online.waits = until == "online" || until == "online-chat";
    online.chat = until == "online-chat";
    online.logsIn = until == "session-login";
    return online;
}
