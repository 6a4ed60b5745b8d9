#pragma once

#include "platform/ViewController.h"

#include <QJsonObject>
#include <QPointer>
#include <functional>
#include <memory>

class QFrame;
class QLineEdit;
class QPushButton;
class QTimer;
class VLUser;

// The one login screen: a mobile number, an SMS code asked for with a 60-second countdown, and the
// login. Every gate presents it as the root of a new navigation controller, modally.
class UserLoginViewController : public ViewController {
    Q_OBJECT
public:
    static constexpr int kCountDownSeconds = 60;
    static constexpr int kPhoneLength = 11;
    static constexpr int kCodeLength = 4;

    explicit UserLoginViewController(QWidget* parent = nullptr);
    ~UserLoginViewController() override;

    // Called after a successful login when set.
    std::function<void()> loginCompletion;
    void setLoginCompletion(std::function<void()> completion) { loginCompletion = std::move(completion); }

    QFrame* phoneView() const { return m_phoneView; }
    QFrame* verifyView() const { return m_verifyView; }
    QLineEdit* phoneTextField() const { return m_phoneTextField; }
    QLineEdit* verifyTextField() const { return m_verifyTextField; }
    QPushButton* getVerifyButton() const { return m_getVerifyButton; }
    QPushButton* loginButton() const { return m_loginButton; }
    qint64 secondsCountDown() const { return m_secondsCountDown; }
    QTimer* countDownTimer() const { return m_countDownTimer; }

    void getVerifyButtonClick();
    // One second of the countdown; the timer sends it, and tests may too.
    void timeFireMethod();
    void loginButtonClick();
    void policyButtonClick();
    void cancelLoginButtonItemClick();

    // The customer of a successful login reply: the record of "customerExpand" (an empty one when
    // the reply has none) with the service and delivery addresses of the reply, in order.
    static std::shared_ptr<VLUser> userFromLoginReply(const QJsonObject& reply);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void initUI();
    void hiddenKeyboardViewTap();
    void focusChanged(QWidget* old, QWidget* now);
    void textFieldDidBeginEditing(QLineEdit* field);
    void textFieldTextDidChange(QLineEdit* field);
    void keyboardWillBeHidden();
    void setLoginButtonEnabled(bool enabled);
    void setGetVerifyButtonEnabled(bool enabled);
    bool checkPhoneField();
    static void loginSucceeded(const QJsonObject& reply, QPointer<UserLoginViewController> screen);

    QFrame* m_phoneView = nullptr;
    QFrame* m_verifyView = nullptr;
    QLineEdit* m_phoneTextField = nullptr;
    QLineEdit* m_verifyTextField = nullptr;
    QPushButton* m_getVerifyButton = nullptr;
    QPushButton* m_loginButton = nullptr;
    QPushButton* m_policyButton = nullptr;
    qint64 m_secondsCountDown = 0;
    QTimer* m_countDownTimer = nullptr;
    bool m_loggingIn = false;
};
