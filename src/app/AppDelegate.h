#pragma once

#include "platform/ApplicationDelegate.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

class ChatKitListener;

// Starts the app: the chat kit, the app-wide singletons, the keyboard and payment kits and the
// first screen. Afterwards it keeps the icon badge in step with chat messages, warns when the
// chat account was taken over by another device and hands the URLs the app is opened with to the
// payment kit.
class AppDelegate final : public ApplicationDelegate {
public:
    AppDelegate();
    ~AppDelegate() override;

    bool didFinishLaunching() override;
    bool openURL(const QUrl& url) override;
    void applicationWillResignActive() override;
    void applicationDidBecomeActive() override;

    // A desktop has no push service, so nothing calls this by itself; a token handed in goes to
    // the chat kit as bare hex digits.
    void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& token);
    // "<0a1b2c3d 4e5f6a7b>" as "0a1b2c3d4e5f6a7b".
    static QString deviceTokenText(const QString& description);

    // Chat kit callbacks; they may come on the kit's own thread, so they touch no delegate state.
    static void didReceiveMessageNotification();
    static void onReceivedMessage();
    // On the main thread.
    static void onConnectionStatusChanged(int status);

private:
    void registerForRemoteNotification();
    void chooseRootScreen();

    std::unique_ptr<QObject> m_observerOwner;
    std::shared_ptr<ChatKitListener> m_chatListener;
    // A later activation is one that follows a resignation; the first is covered by the launch.
    bool m_resignedSinceLaunch = false;
};
