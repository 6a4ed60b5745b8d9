/*
 * Shared setup for the service screen tests. It holds the endpoint paths the screens request, JSON
 * and model builders for tabs, sections, items and selection lines, a helper that turns picker
 * wheels by clicking, and the ServiceScreen fixture. SetUp must run before any helper: it clears
 * the shared server's requests, creates a fresh Application, writes the county and login state to
 * user defaults, resets Global, caches the county, and then shows a navigation stack rooted at a
 * plain page. Tests put their page on screen with push() and read sent bodies with lastBody().
 */
#pragma once

// A window with a plain screen at the root of a navigation stack, a customer in the county
// 000100020001 (city 00010002), and the one loopback server of this program.
#include "core/CacheManager.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "models/SMCityModel.h"
#include "models/ServiceCategoryModel.h"
#include "platform/Application.h"
#include "platform/NavigationController.h"
#include "platform/PickerView.h"
#include "platform/UserDefaults.h"
#include "platform/Window.h"
#include "support/SharedApiServer.h"
#include "support/UiTest.h"
#include "ui/VLProgressHUD.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace service_test {

// setEnvelope, setReply and requestsTo on the shared server are keyed by these paths.
inline const std::string kTabsOfFirstLevel = "/homePage/getCategorySecond.json";
inline const std::string kTabsOfShortcut = "/homePage/getCategorySecondByFour.json";
inline const std::string kSections = "/homePage/findList.json";
inline const std::string kCreateOrder = "/order/generateOrder.json";

// The default cityId differs from the fixture customer's city 00010002, so a tab built without an
// explicit city belongs to another city.
inline QJsonObject tabJson(qint64 id, const QString& name, const QString& cityId = "00010099") {
    return {{"id", id}, {"name", name}, {"parentId", 1}, {"cityId", cityId}};
}

// A section ordered itself (no items) or, given items, one ordered through them.
inline QJsonObject sectionJson(qint64 id, const QString& name, const QString& price,
                               const QJsonArray& items = {}) {
    // childList is present even with no items given, in which case it is an empty array.
    return {
        {"id", id},          {"name", name}, {"price", price}, {"unit", "次"}, {"attachmentPath", "s.png"},
        {"childList", items}};
}

inline QJsonObject itemJson(qint64 id, const QString& name, const QString& price) {
    return {{"id", id}, {"name", name}, {"price", price}, {"unit", "㎡"}, {"attachmentPath", "i.png"}};
}

// Builds a selection line directly, without JSON. categoryId holds the id as text, so entry(111,
// ...) gives "111", the form that ids() returns and that the order's detailList carries.
inline std::shared_ptr<ServiceCategoryModel> entry(qint64 id, const QString& price, qint64 count,
                                                   const QString& name = "保洁") {
    auto made = std::make_shared<ServiceCategoryModel>();
    made->categoryId = QString::number(id);
    made->name = name;
    made->price = price;
    made->unit = "次";
    made->count = count;
    return made;
}

// Turns a wheel of the visit picker to `row` as the customer does, a row at a time by clicking the
// row below or above the band.
inline void turnWheel(PickerView* wheel, int row, int component) {
    // The row pitch the clicks assume: one pitch below the band's centre is the next row, and one
    // pitch above is the previous row.
    constexpr int kRowHeight = 32;
    const QRect area = wheel->rectForComponent(component);
    // The loop makes at most 20 single steps and ends early once the target row is selected.
    for (int guard = 0; guard < 20 && wheel->selectedRowInComponent(component) != row; ++guard) {
        const int from = wheel->selectedRowInComponent(component);
        // One row per click; for example, going from row 0 to row 6 takes six clicks below the
        // centre.
        const int step = std::clamp(row - from, -1, 1);
        ui_test::click(wheel, QPoint(area.center().x(), area.center().y() + step * kRowHeight));
        // Waits for the selection to move before the next click, so the next step is measured from
        // the new row.
        ASSERT_TRUE(ui_test::waitFor([&] { return wheel->selectedRowInComponent(component) != from; }));
    }
    ASSERT_EQ(wheel->selectedRowInComponent(component), row);
}

class ServiceScreen : public testing::Test {
public:
    void SetUp() override {
        // The server outlives each fixture, so requests left over from earlier tests are dropped
        // here.
        server.clearRequests();
        app = std::make_unique<Application>();
        auto& defaults = UserDefaults::standardUserDefaults();
        defaults.setString(kUDKeyCurrentCountyId, "000100020001");
        defaults.setString(kUDUserLoginState, kUserDefaultStateLogin);
        // Resetting Global here and again in TearDown keeps selections and users from one test out
        // of the next.
        Global::resetSharedInstance();
        auto county = std::make_shared<SMCityModel>();
        county->cityId = "000100020001";
        CacheManager::sharedInstance().saveCommunityInfo(county);
        root = new ViewController;
        nav = new NavigationController(root);
        app->window()->setRootViewController(nav);
        app->window()->makeKeyAndVisible();
    }
    void TearDown() override {
        // The Application is destroyed first, then Global is reset, and deferred deletes are
        // flushed so that widgets queued for deletion are gone before the next test builds its
        // own.
        app.reset();
        Global::resetSharedInstance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void push(ViewController* page) {
        nav->pushViewController(page, true);
        // The push is animated, so this waits until the page is both on top and visible.
        ASSERT_TRUE(ui_test::waitFor([&] { return nav->topViewController() == page && page->isVisible(); }));
    }
    static QString hudText() { return VLProgressHUD::sharedHUD()->labelText(); }
    bool waitForHud(const QString& text) {
        return ui_test::waitFor([&] { return hudText() == text; });
    }
    static QStringList ids(const QList<std::shared_ptr<ServiceCategoryModel>>& entries) {
        QStringList list;
        for (const auto& e : entries)
            list << e->categoryId;
        return list;
    }
    // Returns the ids of the app-wide selection, in order.
    static QStringList selection() { return ids(*Global::sharedInstance().serviceDateArr); }
    QJsonObject lastBody(const std::string& path) {
        // A missing request is recorded as a test failure, and the function then returns an empty
        // object, so the caller's comparison fails instead of crashing.
        EXPECT_TRUE(server.waitForRequests(1, path));
        const auto requests = server.requestsTo(path);
        return requests.empty() ? QJsonObject() : requests.back().json();
    }

    // A reference to the one server that every fixture shares.
    TestServer& server = sharedApiServer();
    std::unique_ptr<Application> app;
    ViewController* root = nullptr;
    NavigationController* nav = nullptr;
};

} // namespace service_test
