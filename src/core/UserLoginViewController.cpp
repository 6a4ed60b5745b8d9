/*
 * A phone-and-code login screen: two framed rows hold the phone field and the code field with its
 * "获取" button, above a login button and a link to the user agreement. Focus changes across the
 * whole application drive the blue border of the row being edited and, when editing ends, whether
 * login may be tapped. "获取" checks the phone, starts a one-second countdown timer and asks the
 * server for a code. A successful login reply puts the customer into Global, the cache and the
 * login-state setting, then connects the chat, refreshes messages and city data, and dismisses the
 * screen.
 */
#include "core/UserLoginViewController.h"

#include "api/Hosts.h"
#include "api/NetworkManager.h"
#include "app/VLTabbarController.h"
#include "chat/VLIMMessageManager.h"
#include "core/CacheManager.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "member/WebAbountViewController.h"
#include "models/VLUser.h"
#include "platform/NavigationController.h"
#include "platform/UserDefaults.h"
#include "ui/TextCut.h"
#include "ui/UIColorHex.h"
#include "ui/VLProgressHUD.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Blue marks enabled buttons, the focused row's border and the agreement link; grey marks disabled
// buttons.
const char* const kBlue = "#1a9ef2";
const char* const kGrey = "#d2d2d2";

// The ID selector built from the frame's object name applies the rule to that frame alone, not to
// the field or button inside it. A focused frame gets a 1px blue border; otherwise the width is
// 0px.
void setFocusBorder(QFrame* frame, bool focused) {
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border-radius: 4px; border: %2; }")
                             .arg(frame->objectName(), focused ? QStringLiteral("1px solid %1").arg(kBlue)
                                                               : QStringLiteral("0px")));
}

// The hex text goes through colorWithHexString and back out through QColor::name(), so the sheet
// always receives "#rrggbb". The login button uses radius 4 and "获取" uses radius 2.
void setButtonBackground(QPushButton* button, const char* colour, int radius) {
    const QColor background = colorWithHexString(colour, 1.0);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                         " border-radius: %2px; font-size: 15px; }")
                              .arg(background.name())
                              .arg(radius));
}

// The "tag" property, 1 for the phone and 2 for the code, is how textFieldDidBeginEditing and
// textFieldTextDidChange tell the fields apart. The field is frameless and transparent, so the
// framed row around it draws the border.
QLineEdit* textField(const QString& name, const QString& placeholder, int tag, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setProperty("tag", tag);
    field->setPlaceholderText(placeholder);
    field->setFrame(false);
    field->setStyleSheet("QLineEdit { background: transparent; font-size: 15px; }");
    return field;
}

// Whether the next login asks the server to send the chosen community's chat message: a
// transport failure leaves the flag set, so the next login asks again.
void sendCommunityMessageIfAsked() {
    auto& defaults = UserDefaults::standardUserDefaults();
    if (!defaults.boolForKey(kLoginButAndShouldNotToChooseCommunity))
        return;
    // The community id is stored as text and sent as a number; text that is not digits becomes 0.
    NetworkManager::sharedInstance().callServerAndIMSendMessageWithDistrictId(
        defaults.stringForKey(kSelectdCommunityId).toLongLong(), defaults.stringForKey(kSelectdCommunityName),
        [](const QJsonObject&) {
            // Any answer clears the flag, including one whose code reports a failure.
            UserDefaults::standardUserDefaults().setBool(kLoginButAndShouldNotToChooseCommunity, false);
        },
        {});
}

} // namespace

UserLoginViewController::UserLoginViewController(QWidget* parent) : ViewController(parent) {}

UserLoginViewController::~UserLoginViewController() {
    // The fields lose their focus while the widgets go, after this screen's own part has gone.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void UserLoginViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    initUI();
    setTitle("登录");
    // This listens to focus across the whole application; the destructor removes the connection.
    connect(qApp, &QApplication::focusChanged, this, &UserLoginViewController::focusChanged);
    // textEdited fires only on the user's own edits, not on setText. The truncating setText in
    // textFieldTextDidChange therefore does not call it again.
    for (QLineEdit* field : {m_phoneTextField, m_verifyTextField})
        connect(field, &QLineEdit::textEdited, this, [this, field] { textFieldTextDidChange(field); });
}

void UserLoginViewController::initUI() {
    QPalette background = palette();
    background.setColor(QPalette::Window, colorWithHexString("#eff4f7", 1.0));
    setPalette(background);

    m_phoneView = new QFrame(this);
    m_phoneView->setObjectName("phoneView");
    m_phoneView->setFixedHeight(44);
    m_phoneTextField = textField("phoneTextField", "请输入手机号码", 1, m_phoneView);
    auto* phoneLayout = new QHBoxLayout(m_phoneView);
    phoneLayout->setContentsMargins(10, 0, 10, 0);
    phoneLayout->addWidget(m_phoneTextField);

    m_verifyView = new QFrame(this);
    m_verifyView->setObjectName("verifyView");
    m_verifyView->setFixedHeight(44);
    m_verifyTextField = textField("verifyTextField", "请输入验证码", 2, m_verifyView);
    m_getVerifyButton = new QPushButton("获取", m_verifyView);
    m_getVerifyButton->setObjectName("getVerifyButton");
    m_getVerifyButton->setFixedSize(72, 30);
    setGetVerifyButtonEnabled(true);
    connect(m_getVerifyButton, &QPushButton::clicked, this, &UserLoginViewController::getVerifyButtonClick);
    auto* verifyLayout = new QHBoxLayout(m_verifyView);
    verifyLayout->setContentsMargins(10, 0, 7, 0);
    verifyLayout->addWidget(m_verifyTextField);
    verifyLayout->addWidget(m_getVerifyButton);
    setFocusBorder(m_phoneView, false);
    setFocusBorder(m_verifyView, false);

    m_loginButton = new QPushButton("登录", this);
    m_loginButton->setObjectName("loginButton");
    m_loginButton->setFixedHeight(44);
    // A tap on a button leaves a phone's keyboard up: the buttons take no focus, so they end no editing.
    m_loginButton->setFocusPolicy(Qt::NoFocus);
    m_getVerifyButton->setFocusPolicy(Qt::NoFocus);
    // Login starts disabled. It is enabled when the code reaches kCodeLength while typing, or when
    // focus leaves both fields and both hold text.
    setLoginButtonEnabled(false);
    connect(m_loginButton, &QPushButton::clicked, this, &UserLoginViewController::loginButtonClick);

    auto* policyLabel = new QLabel("登录即表示您同意", this);
    policyLabel->setStyleSheet("color: #999999; font-size: 12px;");
    m_policyButton = new QPushButton("《悦邻用户协议》", this);
    m_policyButton->setObjectName("policyButton");
    m_policyButton->setFlat(true);
    m_policyButton->setFocusPolicy(Qt::NoFocus);
    m_policyButton->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; font-size: 12px; }").arg(kBlue));
    connect(m_policyButton, &QPushButton::clicked, this, &UserLoginViewController::policyButtonClick);
    auto* policyLayout = new QHBoxLayout;
    policyLayout->setSpacing(0);
    policyLayout->addStretch();
    policyLayout->addWidget(policyLabel);
    policyLayout->addWidget(m_policyButton);
    policyLayout->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 20, 15, 0);
    layout->setSpacing(12);
    layout->addWidget(m_phoneView);
    layout->addWidget(m_verifyView);
    layout->addSpacing(8);
    layout->addWidget(m_loginButton);
    layout->addLayout(policyLayout);
    layout->addStretch();

    navigationItem()->setLeftBarButtonItem(
        BarButtonItem::withTitle("取消", [this] { cancelLoginButtonItemClick(); }));
}

void UserLoginViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

// A press that no child widget takes, such as one on the background, ends editing. Clearing focus
// then reaches focusChanged and keyboardWillBeHidden.
void UserLoginViewController::mousePressEvent(QMouseEvent* event) {
    ViewController::mousePressEvent(event);
    hiddenKeyboardViewTap();
}

void UserLoginViewController::hiddenKeyboardViewTap() {
    // Only focus inside this screen is cleared; a widget in another window keeps its focus.
    if (QWidget* editing = QApplication::focusWidget(); editing && isAncestorOf(editing))
        editing->clearFocus();
}

// A desktop has no keyboard to hide: editing ends when the focus leaves both fields. Moving from
// one field to the other keeps a phone's keyboard up, so it ends nothing.
void UserLoginViewController::focusChanged(QWidget* old, QWidget* now) {
    const auto isField = [this](QWidget* w) {
        return w && (w == m_phoneTextField || w == m_verifyTextField);
    };
    // Entering a field takes precedence over leaving one, so going from phone to code only moves
    // the border and does not run keyboardWillBeHidden.
    if (isField(now))
        textFieldDidBeginEditing(static_cast<QLineEdit*>(now));
    else if (isField(old))
        keyboardWillBeHidden();
}

void UserLoginViewController::textFieldDidBeginEditing(QLineEdit* field) {
    // Widgets without tag 1 or 2 read as 0 and change nothing.
    const int tag = field->property("tag").toInt();
    if (tag != 1 && tag != 2)
        return;
    setFocusBorder(m_phoneView, tag == 1);
    setFocusBorder(m_verifyView, tag == 2);
}

void UserLoginViewController::textFieldTextDidChange(QLineEdit* field) {
    const int tag = field->property("tag").toInt();
    if (tag == 1) {
        // Text longer than the limit, for example pasted text, is cut back to it. A phone edit
        // never changes whether login is enabled.
        if (field->text().length() > kPhoneLength)
            field->setText(TextCut::cutToLength(field->text(), kPhoneLength));
    } else if (tag == 2) {
        if (field->text().length() > kCodeLength)
            field->setText(TextCut::cutToLength(field->text(), kCodeLength));
        // Login is enabled only while the code is exactly kCodeLength characters long.
        setLoginButtonEnabled(field->text().length() == kCodeLength);
    }
}

void UserLoginViewController::keyboardWillBeHidden() {
    // Here the rule is looser than while typing: both fields must only be non-empty, whatever the
    // code's length.
    setLoginButtonEnabled(!m_phoneTextField->text().isEmpty() && !m_verifyTextField->text().isEmpty());
    setFocusBorder(m_phoneView, false);
    setFocusBorder(m_verifyView, false);
}

void UserLoginViewController::setLoginButtonEnabled(bool enabled) {
    m_loginButton->setEnabled(enabled);
    setButtonBackground(m_loginButton, enabled ? kBlue : kGrey, 4);
}

void UserLoginViewController::setGetVerifyButtonEnabled(bool enabled) {
    m_getVerifyButton->setEnabled(enabled);
    setButtonBackground(m_getVerifyButton, enabled ? kBlue : kGrey, 2);
}

// An empty field and a malformed number get different messages; the format test is the static
// Global::checkPhoneNumber.
bool UserLoginViewController::checkPhoneField() {
    const QString phone = m_phoneTextField->text();
    if (phone.isEmpty()) {
        VLProgressHUD::showText("请输入手机号码");
        return false;
    }
    if (!Global::sharedInstance().checkPhoneNumber(phone)) {
        VLProgressHUD::showText("请输入正确手机号码");
        return false;
    }
    return true;
}

void UserLoginViewController::getVerifyButtonClick() {
    if (!checkPhoneField())
        return;
    // Focusing the code field also moves the blue border onto its row.
    m_verifyTextField->setFocus();
    m_secondsCountDown = kCountDownSeconds;
    // The timer is made once and reused. Each tap resets the count, and "获取" stays disabled until
    // the count runs out.
    if (!m_countDownTimer) {
        m_countDownTimer = new QTimer(this);
        m_countDownTimer->setObjectName("countDownTimer");
        m_countDownTimer->setInterval(1000);
        connect(m_countDownTimer, &QTimer::timeout, this, &UserLoginViewController::timeFireMethod);
    }
    m_countDownTimer->start();
    setGetVerifyButtonEnabled(false);
    // The full count shows at once. The first tick, one second later, shows one less.
    m_getVerifyButton->setText(QString::number(m_secondsCountDown));
    VLProgressHUD::showText("验证码已发送");
    // The countdown runs on whatever the server answers: the customer waits for "获取" to ask again.
    const auto failed = [] { VLProgressHUD::showFailureText("发送失败，请重试"); };
    NetworkManager::sharedInstance().sendValidateCodeWithPhone(
        m_phoneTextField->text(),
        [failed](const QJsonObject& reply) {
            // Only the code "000000" counts as sent; anything else shows the failure text while
            // the countdown goes on.
            if (reply.value("code").toString() != "000000")
                failed();
        },
        [failed](const HttpError&) { failed(); });
}

void UserLoginViewController::timeFireMethod() {
    --m_secondsCountDown;
    m_getVerifyButton->setText(QString::number(m_secondsCountDown));
    // With 2 seconds left, the next tick shows 1, and the one after shows 0 and at once replaces
    // it with "获取" and re-enables the button.
    if (m_secondsCountDown <= 0) {
        m_countDownTimer->stop();
        m_getVerifyButton->setText("获取");
        setGetVerifyButtonEnabled(true);
    }
}

void UserLoginViewController::loginButtonClick() {
    // m_loggingIn drops taps while a login request is in flight. The code field is not checked
    // here; the login button's enabled state stands for that check.
    if (!checkPhoneField() || m_loggingIn)
        return;
    m_loggingIn = true;
    VLProgressHUD::showLoadingText("登录中...");
    // The city code is the first 8 characters of the chosen county code.
    const QString cityId = UserDefaults::standardUserDefaults().stringForKey(kUDKeyCurrentCountyId).left(8);
    QPointer<UserLoginViewController> weakSelf(this);
    NetworkManager::sharedInstance().loginWithPhone(
        m_phoneTextField->text(), m_verifyTextField->text(), cityId,
        [weakSelf](const QJsonObject& reply) {
            // The flag is cleared only if the screen still exists; the failure message shows
            // either way.
            if (weakSelf)
                weakSelf->m_loggingIn = false;
            if (reply.value("code").toString() != "000000") {
                VLProgressHUD::showFailureText("验证失败,请重试");
                return;
            }
            // This runs even if the screen has gone, with a null pointer.
            loginSucceeded(reply, weakSelf);
        },
        [weakSelf](const HttpError&) {
            if (weakSelf)
                weakSelf->m_loggingIn = false;
            VLProgressHUD::showFailureText("验证失败，请重试");
        });
}

std::shared_ptr<VLUser> UserLoginViewController::userFromLoginReply(const QJsonObject& reply) {
    // Missing "datas", "user" or list keys give empty objects and arrays, so the lists below come
    // out empty.
    const QJsonObject user = reply.value("datas").toObject().value("user").toObject();
    // A reply without the customer's record still logs in: with an empty user, never a missing one.
    auto customer = std::make_shared<VLUser>();
    customer->setValuesForKeysWithDictionary(user.value("customerExpand").toObject());
    customer->addressList = Records::listFromJSON<VLAddress>(user.value("addressList").toArray());
    customer->superMarketAddress =
        Records::listFromJSON<VLSuperAddress>(user.value("storeAddressList").toArray());
    return customer;
}

// The server has opened the session by now, so the customer is kept even if the screen has gone.
void UserLoginViewController::loginSucceeded(const QJsonObject& reply,
                                             QPointer<UserLoginViewController> screen) {
    VLProgressHUD::showSuccessText("登录成功");
    Global& global = Global::sharedInstance();
    // The customer, the cache and the login state are all set before the completion runs.
    // loadNewMessage and loadCurrentCityData return early unless isLoggedIn() reads the state
    // written here, and they capture global.user as the customer their replies belong to.
    global.user = userFromLoginReply(reply);
    CacheManager::sharedInstance().setUserCache(global.user);
    UserDefaults::standardUserDefaults().setString(kUDUserLoginState, kUserDefaultStateLogin);
    if (screen && screen->loginCompletion)
        screen->loginCompletion();
    // The chat connects only with the token this request stores, never one an earlier customer left.
    VLIMMessageManager::shareInstance().connectWithNewToken(sendCommunityMessageIfAsked);
    global.loadNewMessage();
    global.loadCurrentCityData();
    // The screen is dismissed only if it still exists and sits in a navigation controller.
    if (NavigationController* navigation = screen ? screen->navigationController() : nullptr)
        navigation->dismissViewControllerAnimated(true);
}

void UserLoginViewController::policyButtonClick() {
    auto* page = new WebAbountViewController;
    // Without a navigation controller to take the page, it is deleted rather than left without an
    // owner.
    page->setUrl(QUrl(Hosts::webBase() + "/agreement/userAgreement.html"));
    page->setTitleText("悦邻用户协议");
    if (NavigationController* navigation = navigationController())
        navigation->pushViewController(page, true);
    else
        delete page;
}

void UserLoginViewController::cancelLoginButtonItemClick() {
    // If the root tab bar still exists and shows index 3, cancelling moves it to index 0 before
    // the screen is dismissed.
    if (TabBarController* tabs = Global::sharedInstance().rootTabBarController.data();
        tabs && tabs->selectedIndex() == 3)
        tabs->setSelectedIndex(0);
    if (NavigationController* navigation = navigationController())
        navigation->dismissViewControllerAnimated(true);
}
