/*
 * Builds the state each address-screen test starts from, and the sample data those tests serve and
 * compare against. AddressScreen::SetUp clears the shared server's recorded requests, creates an
 * Application and writes the current county and community into UserDefaults. It then resets
 * Global, installs user 5 with empty address lists, and shows a plain root screen under a
 * NavigationController; TearDown destroys the app and resets Global again. serviceAddress and
 * serviceJson carry matching values as a model and as server JSON, as do deliveryAddress and
 * deliveryJson, so a test can serve one form and expect the other.
 */
#pragma once

// A logged-in customer in the county 000100020001 (无锡市锡山区) and its community 7, a window with a
// plain screen at the root of a navigation stack, and the one loopback server of this program.
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "models/VLAddress.h"
#include "models/VLSuperAddress.h"
#include "platform/Application.h"
#include "platform/NavigationController.h"
#include "platform/UserDefaults.h"
#include "platform/Window.h"
#include "support/SharedApiServer.h"
#include "support/UiTest.h"
#include "ui/VLAlertView.h"
#include "ui/VLProgressHUD.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace address_test {

// The darkest grey drawn over the widget's place in its window: the title's own colour, since a region
// button draws no frame.
inline int darkestGreyDrawn(QWidget* widget) {
    // The grabbed rectangle is the widget's own area mapped into window coordinates, so anything
    // painted over that area counts too.
    QWidget* window = widget->window();
    // Converting to RGB32 gives qGray a plain RGB pixel whatever format the grab came in.
    const QImage image = window->grab(QRect(widget->mapTo(window, QPoint()), widget->size()))
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    // Starting at 255 means a zero-size widget reports white.
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    }
    return darkest;
}

// Service addresses use the unversioned /customer paths and delivery addresses the /v2 ones.
// Deletion has a single path, which the delivery editor in the hub tests also uses.
inline const std::string kServiceList = "/customer/queryCustomerAddressList.json";
inline const std::string kServiceAdd = "/customer/addCustomerAddress.json";
inline const std::string kServiceUpdate = "/customer/updateCustomerAddress.json";
inline const std::string kDelete = "/customer/deleteCustomerAddress.json";
inline const std::string kDeliveryList = "/v2/customer/queryCustomerAddressList.json";
inline const std::string kDeliveryAdd = "/v2/customer/addCustomerAddress.json";
inline const std::string kDeliveryUpdate = "/v2/customer/updateCustomerAddress.json";
inline const std::string kOpenCounties = "/v2/homePage/queryAllOpenArea.json";
inline const std::string kOpenDistricts = "/v2/homePage/queryAllOpenDistrict.json";

inline std::shared_ptr<VLAddress> serviceAddress(qint64 id, const QString& name) {
    auto address = std::make_shared<VLAddress>();
    address->addressId = id;
    address->userName = name;
    address->userPhone = "13800000000";
    address->provinceId = "0001";
    address->cityId = "00010002";
    address->countyId = "000100020001";
    address->address = "江苏省无锡市锡山区";
    // The detail address is built from the id: id 7 gives 东亭路7号, the same as serviceJson's
    // detailAddress.
    address->detailAddress = "东亭路" + QString::number(id) + "号";
    return address;
}

inline std::shared_ptr<VLSuperAddress> deliveryAddress(qint64 id, const QString& name) {
    auto address = std::make_shared<VLSuperAddress>();
    address->superAddressId = id;
    address->name = name;
    address->phone = "13800000000";
    address->provinceId = "0001";
    address->cityId = "00010002";
    address->cityName = "无锡市";
    address->countyId = "000100020001";
    address->districtId = 3;
    address->districtName = "春江花园";
    // id 4 gives 4栋, which deliveryJson sends under address instead of detailAddress.
    address->detailAddress = QString::number(id) + "栋";
    return address;
}

inline QJsonObject serviceJson(qint64 id, const QString& name) {
    return {{"id", id},
            {"receiveMan", name},
            {"receivePhone", "13800000000"},
            {"provinceId", "0001"},
            {"cityId", "00010002"},
            {"areaId", "000100020001"},
            {"address", "江苏省无锡市锡山区"},
            {"detailAddress", "东亭路" + QString::number(id) + "号"}};
}

// Unlike deliveryAddress, this carries no provinceId. The model's countyId travels as areaId and
// its name as receiveMan.
inline QJsonObject deliveryJson(qint64 id, const QString& name) {
    return {{"id", id},
            {"receiveMan", name},
            {"receivePhone", "13800000000"},
            {"cityId", "00010002"},
            {"cityName", "无锡市"},
            {"areaId", "000100020001"},
            {"districtId", 3},
            {"districtName", "春江花园"},
            {"address", QString::number(id) + "栋"}};
}

// The county code goes into VLCity::cityId; tests append the result to Global's currentCounties.
inline std::shared_ptr<VLCity> openCounty(const QString& code, const QString& name) {
    auto made = std::make_shared<VLCity>();
    made->cityId = code;
    made->name = name;
    return made;
}

inline QJsonObject county(const QString& code, const QString& name) {
    return {{"areaId", code}, {"name", name}};
}

// The county code is sent under areaId, the same key county() uses for a county's own code.
inline QJsonObject district(qint64 id, const QString& name, const QString& countyId) {
    return {{"id", id}, {"name", name}, {"areaId", countyId}};
}

class AddressScreen : public testing::Test {
protected:
    void SetUp() override {
        // The server is shared by every test, so requests recorded by earlier tests are dropped
        // before this one counts any.
        server.clearRequests();
        app = std::make_unique<Application>();
        auto& defaults = UserDefaults::standardUserDefaults();
        defaults.setString(kUDKeyCurrentCountyId, "000100020001");
        defaults.setString(kUDKeyCurrentDistrictId, "7");
        defaults.setString(kUDKeyCurrentDistrictName, "阳光小区");
        defaults.setString(kSelectdCommunityId, "7");
        // Global is reset after the defaults are written and before the user is installed, so the
        // fresh instance holds user 5 with empty service and delivery lists.
        Global::resetSharedInstance();
        auto user = std::make_shared<VLUser>();
        user->userId = 5;
        user->phone = "13912345678";
        user->addressList = makeRecordList<VLAddress>();
        user->superMarketAddress = makeRecordList<VLSuperAddress>();
        Global::sharedInstance().user = user;
        root = new ViewController;
        nav = new NavigationController(root);
        app->window()->setRootViewController(nav);
        app->window()->makeKeyAndVisible();
    }
    void TearDown() override {
        app.reset();
        // Resetting Global here as well keeps user 5 from reaching a test of another fixture.
        Global::resetSharedInstance();
    }

    void push(ViewController* page) {
        nav->pushViewController(page, true);
        // A failed ASSERT here returns from push only, not from the calling test.
        ASSERT_TRUE(ui_test::waitFor([&] { return nav->topViewController() == page && page->isVisible(); }));
    }
    VLUser& user() { return *Global::sharedInstance().user; }
    static QString hudText() { return VLProgressHUD::sharedHUD()->labelText(); }
    bool waitForHud(const QString& text) {
        return ui_test::waitFor([&] { return hudText() == text; });
    }
    // Finds the first T anywhere below the window's overlay layer, or nullptr when there is none.
    template <class T> T* overlay() { return app->window()->overlayLayer()->findChild<T*>(); }
    // Answers the delete question with its right button.
    void confirmDelete() {
        // Keeps the last shown alert in findChildren order, so alerts that sit hidden in the
        // overlay are skipped.
        VLAlertView* shown = nullptr;
        for (auto* alert : app->window()->overlayLayer()->findChildren<VLAlertView*>())
            if (alert->isShown())
                shown = alert;
        ASSERT_NE(shown, nullptr);
        shown->rightButtonClick();
    }
    QJsonObject lastBody(const std::string& path) {
        // Waits for at least one request to the path. If none arrives, the expectation fails and
        // an empty object is returned, so the caller's comparison fails instead of crashing.
        EXPECT_TRUE(server.waitForRequests(1, path));
        const auto requests = server.requestsTo(path);
        return requests.empty() ? QJsonObject() : requests.back().json();
    }

    // A reference bound once per fixture object to the single shared server.
    TestServer& server = sharedApiServer();
    std::unique_ptr<Application> app;
    ViewController* root = nullptr;
    NavigationController* nav = nullptr;
};

} // namespace address_test
