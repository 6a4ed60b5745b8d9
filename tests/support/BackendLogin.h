#pragma once

// A customer's login on the login screen against the real back-end, with the code it issued.
#include "app/VLNavigationController.h"
#include "core/UserLoginViewController.h"
#include "support/BackendServer.h"
#include "support/UiTest.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

inline constexpr const char* kBackendCustomerPhone = "13800000000";

// On the login screen shown: types the phone, asks for a code, types the one the back-end issued
// and logs in. Returns once the screen has gone or hidden.
inline void logInWithIssuedCode(UserLoginViewController* login,
                                const QString& phone = QString::fromLatin1(kBackendCustomerPhone)) {
    QPointer<UserLoginViewController> screen(login);
    ui_test::typeText(login->phoneTextField(), phone);
    ui_test::click(login->getVerifyButton());
    ASSERT_TRUE(BackendServer::shared().waitForSmsCode(phone));
    ui_test::typeText(login->verifyTextField(), BackendServer::kSmsCode);
    ui_test::click(login->loginButton());
    ASSERT_TRUE(ui_test::waitFor([&] { return !screen || !screen->isVisible(); }, 10000));
}

// Presents the login screen over `presenter`, as a login gate does, and logs in on it. Returns
// once the screen is gone.
inline void presentLoginAndLogIn(ViewController* presenter,
                                 const QString& phone = QString::fromLatin1(kBackendCustomerPhone),
                                 bool animated = false) {
    QPointer<UserLoginViewController> login = new UserLoginViewController;
    presenter->presentViewController(new VLNavigationController(login), animated);
    ASSERT_TRUE(ui_test::waitFor([&] { return login->isVisible(); }));
    logInWithIssuedCode(login, phone);
    ASSERT_TRUE(ui_test::waitFor([&] { return !login; }, 10000));
}
