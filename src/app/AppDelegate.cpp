#include "app/AppDelegate.h"

#include "api/NetworkManager.h"
#include "app/GuideViewController.h"
#include "app/VLTabbarController.h"
#include "chat/VLIMMessageManager.h"
#include "core/CacheManager.h"
#include "core/Common.h"
#include "core/DatabaseManager.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "platform/Application.h"
#include "platform/Dispatch.h"
#include "platform/FirstFrame.h"
#include "platform/KeyboardManager.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "platform/WholeFile.h"
#include "platform/Window.h"
#include "platform/chat/ChatClient.h"
#include "platform/payment/PaymentKit.h"
#include "ui/VLAlertView.h"

#include <QPointer>
#include <QTimer>
#include <functional>

// Takes the chat kit's two delegate roles; the kit holds delegates weakly, so the roles end with
// the app delegate that owns this.
class ChatKitListener final : public ChatConnectionStatusDelegate, public ChatReceiveMessageDelegate {
public:
    void onConnectionStatusChanged(int status) override { AppDelegate::onConnectionStatusChanged(status); }
    void onReceived(const ChatMessagePtr&, int) override { AppDelegate::onReceivedMessage(); }
};

namespace {

constexpr int kSignedInElsewhere = 6;

// A place that a step of the removal below looks in; false where a write under way holds it.
using LeftoverStep = std::function<bool()>;

// A place in which a write is under way is tried again this much later, for five seconds in all:
// the start's own pictures and drawings are written in their folders just as the removal begins.
constexpr int kBusyPlacePauseMs = 50;
constexpr int kBusyPlaceTries = 100;

// One step per turn of the event loop, so that nothing the customer does waits for more than one
// listing of a folder; the steps a write held are taken again after a pause.
void removeLeftovers(QList<LeftoverStep> steps, QList<LeftoverStep> busy, int triesLeft) {
    if (steps.isEmpty()) {
        if (busy.isEmpty() || triesLeft <= 1)
            return;
        QTimer::singleShot(kBusyPlacePauseMs, qApp,
                           [busy, triesLeft] { removeLeftovers(busy, {}, triesLeft - 1); });
        return;
    }
    const LeftoverStep step = steps.takeFirst();
    if (!step())
        busy.append(step);
    QMetaObject::invokeMethod(
        qApp, [steps, busy, triesLeft] { removeLeftovers(steps, busy, triesLeft); }, Qt::QueuedConnection);
}

// A write killed between its staged file and the rename leaves that file beside its target, in the
// app's folders (the pictures' folder above all). What such writes left goes once per start, once
// its first frame is out, and nothing while a write in its folder is under way (in this process or
// another). It runs on the main thread, a folder per turn of the event loop: a few system calls a
// folder are no reason for a thread, whose stack and heap arena the start would then carry.
void removeWhatKilledWritesLeft() {
    const QString caches = Paths::caches();
    QList<LeftoverStep> steps;
    // The pictures' folder (ImageLoader) and the drawings' (Images), made with their first file.
    for (const QString& folder : {Paths::preferences(), caches, caches + QStringLiteral("/images"),
                                  caches + QStringLiteral("/renderings"), Paths::documents()})
        steps.append([folder] { return removeStagedFilesIn(folder); });
    // A settings file that is a link is staged beside the file it names, wherever that is.
    steps.append(
        [settings = UserDefaults::standardUserDefaults().filePath()] { return removeStagedFiles(settings); });
    QMetaObject::invokeMethod(
        qApp, [steps] { removeLeftovers(steps, {}, kBusyPlaceTries); }, Qt::QueuedConnection);
}

} // namespace

AppDelegate::AppDelegate()
    : m_observerOwner(std::make_unique<QObject>()), m_chatListener(std::make_shared<ChatKitListener>()) {}

AppDelegate::~AppDelegate() {
    NotificationCenter::defaultCenter().removeObserver(m_observerOwner.get());
}

bool AppDelegate::didFinishLaunching() {
    Global::sharedInstance();
    Common::sharedInstance();
    NetworkManager::sharedInstance();
    CacheManager::sharedInstance();
    VLIMMessageManager& messages = VLIMMessageManager::shareInstance();
    messages.setCurrentUserProvider([] { return Global::sharedInstance().user; });
    messages.setNewMessageCountProvider([] { return int(Global::sharedInstance().newMessageCount); });

    KeyboardManager& keyboard = KeyboardManager::sharedManager();
    keyboard.setEnable(true);
    keyboard.setShouldResignOnTouchOutside(true);
    keyboard.setShouldToolbarUsesTextFieldTintColor(true);
    keyboard.setEnableAutoToolbar(false);

    PaymentKit::setDebugMode(true);
    registerForRemoteNotification();
    chooseRootScreen();

    NotificationCenter::defaultCenter().addObserver(
        kChatReceiveMessageNotification, m_observerOwner.get(),
        [](const Notification&) { didReceiveMessageNotification(); });

    // The first frame needs none of this: the chat, the region database and the first request wait
    // until the customer sees the first screen.
    std::shared_ptr<ChatKitListener> listener = m_chatListener;
    afterFirstFrame(Application::sharedApplication().window(), [listener] {
        auto& defaults = UserDefaults::standardUserDefaults();
        ChatClient& chat = ChatClient::sharedClient();
        // The chat service's app key is a setting, so a deployment names its own without a rebuild.
        const QString appKey = defaults.stringForKey(kIMAppKey);
        chat.init(appKey.isEmpty() ? ChatClient::kDefaultAppKey : appKey);
        chat.setConnectionStatusDelegate(listener);
        chat.setReceiveMessageDelegate(listener);
        if (Global::isLoggedIn())
            VLIMMessageManager::shareInstance().connectAtStartUp(defaults.stringForKey(kIMToken));
        DatabaseManager::sharedInstance();
        // Qt may not report the activation at start.
        Global::sharedInstance().loadNewMessage();
    });
    afterStartFrame(removeWhatKilledWritesLeft);
    return true;
}

void AppDelegate::chooseRootScreen() {
    auto& defaults = UserDefaults::standardUserDefaults();
    Window* window = Application::sharedApplication().window();
    ViewController* root = nullptr;
    if (Global::isLoggedIn()) {
        auto* tabs = new VLTabbarController;
        Global::sharedInstance().rootTabBarController = tabs;
        root = tabs;
    } else {
        VLIMMessageManager::shareInstance().readConversationWithUnreadCount(0);
        // Written only when it changes: a flush at every launch costs the start its time on disk.
        if (!defaults.boolForKey(kLoginButAndShouldNotToChooseCommunity)) {
            defaults.setBool(kLoginButAndShouldNotToChooseCommunity, true);
            defaults.synchronize();
        }
        if (defaults.boolForKey(kUDKeyBeenInstallApp)) {
            auto* tabs = new VLTabbarController;
            Global::sharedInstance().rootTabBarController = tabs;
            root = tabs;
        } else {
            root = new GuideViewController;
        }
    }
    window->setRootViewController(root);
    window->makeKeyAndVisible();
}

void AppDelegate::registerForRemoteNotification() {
    // No push service on a desktop: there is nothing to register with and no token will come.
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& token) {
    // The text form of a token is its hex digits in groups of eight between angle brackets.
    QString description = QStringLiteral("<");
    const QString hex = QString::fromLatin1(token.toHex());
    for (int i = 0; i < hex.size(); i += 8) {
        if (i > 0)
            description += QLatin1Char(' ');
        description += hex.mid(i, 8);
    }
    description += QLatin1Char('>');
    ChatClient::sharedClient().setDeviceToken(deviceTokenText(description));
}

QString AppDelegate::deviceTokenText(const QString& description) {
    QString text = description;
    text.remove(QLatin1Char('<')).remove(QLatin1Char('>')).remove(QLatin1Char(' '));
    return text;
}

void AppDelegate::didReceiveMessageNotification() {
    VLIMMessageManager::shareInstance().readConversationWithUnreadCount(
        ChatClient::sharedClient().totalUnreadCount());
    // Queued behind the badge that the count above sets on the main thread.
    dispatchMain([] {
        Application& app = Application::sharedApplication();
        app.setIconBadgeNumber(app.iconBadgeNumber() + 1);
    });
}

void AppDelegate::onReceivedMessage() {
    VLIMMessageManager::shareInstance().readConversationWithUnreadCount(
        ChatClient::sharedClient().unreadCount({ChatClient::kConversationTypePrivate}));
}

void AppDelegate::onConnectionStatusChanged(int status) {
    if (status != kSignedInElsewhere)
        return;
    // The app's own alert, inside the phone-sized window: a platform message box is a window of
    // its own, wider than this one, with its text on one line.
    auto* alert = new VLAlertView(QStringLiteral("您的聊天账号已在其他设备登录，您已被迫下线。请重新进入聊天"
                                                 "界面，激活账号。如非本人操作,请及时修改密码。"),
                                  QStringLiteral("知道了"), QString());
    alert->setObjectName(QStringLiteral("chatSignedInElsewhereAlert"));
    alert->setHeading(QStringLiteral("提示"));
    alert->show();
}

bool AppDelegate::openURL(const QUrl& url) {
    return PaymentKit::sharedInstance().handleOpenURL(url);
}

void AppDelegate::applicationWillResignActive() {
    m_resignedSinceLaunch = true;
}

void AppDelegate::applicationDidBecomeActive() {
    if (m_resignedSinceLaunch)
        Global::sharedInstance().loadNewMessage();
}
