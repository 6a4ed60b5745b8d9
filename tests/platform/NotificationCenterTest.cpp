/*
 * Exercises the shared default NotificationCenter. Observers are registered per name with an
 * owning QObject or with none, and posting a name calls only that name's observers, passing the
 * posted user info. An observer goes away when its owner is destroyed or when it is removed by id
 * or by owner, and a post copes with one observer removing another. Because defaultCenter is
 * shared across tests, each test ties its observers to owners that die at the test's end or
 * removes them itself.
 */
#include "platform/NotificationCenter.h"

#include <QObject>
#include <gtest/gtest.h>
#include <memory>

TEST(NotificationCenter, DeliversToObserversOfTheNameWithObjectAndUserInfo) {
    auto& center = NotificationCenter::defaultCenter();
    QObject owner;
    int badgeCalls = 0;
    QVariantMap seenInfo;
    center.addObserver("bageChanged", &owner, [&](const Notification& n) {
        ++badgeCalls;
        seenInfo = n.userInfo;
    });
    int otherCalls = 0;
    center.addObserver("kLogoutStateNotification", &owner, [&](const Notification&) { ++otherCalls; });

    // Posts with no object and a user info of count 3; only the bageChanged observer runs.
    center.postNotificationName("bageChanged", {}, {{"count", 3}});
    EXPECT_EQ(badgeCalls, 1);
    EXPECT_EQ(otherCalls, 0);
    EXPECT_EQ(seenInfo.value("count").toInt(), 3);
}

TEST(NotificationCenter, NothingReachesADestroyedOrRemovedObserver) {
    auto& center = NotificationCenter::defaultCenter();
    int calls = 0;
    auto owner = std::make_unique<QObject>();
    center.addObserver("kPostMessageStateNotification", owner.get(), [&](const Notification&) { ++calls; });
    // Destroying the owner drops its observer: the post reaches nothing and observerCount for the
    // name is 0.
    owner.reset();
    center.postNotificationName("kPostMessageStateNotification");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(center.observerCount("kPostMessageStateNotification"), 0);

    // With no owner, the observer stays until it is removed by the returned id; the post before
    // removal counts and the one after does not.
    const auto id = center.addObserver("kPostMessageStateNotification", nullptr, [&](const Notification&) { ++calls; });
    center.postNotificationName("kPostMessageStateNotification");
    center.removeObserver(id);
    center.postNotificationName("kPostMessageStateNotification");
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, AnObserverMayRemoveAnotherWhileAPostRuns) {
    auto& center = NotificationCenter::defaultCenter();
    QObject first;
    auto second = std::make_unique<QObject>();
    int secondCalls = 0;
    // first's observer runs and destroys second's owner, so second's observer must be skipped in
    // the same post.
    center.addObserver("x", &first, [&](const Notification&) { second.reset(); });
    center.addObserver("x", second.get(), [&](const Notification&) { ++secondCalls; });
    center.postNotificationName("x");
    EXPECT_EQ(secondCalls, 0);
    // Removes first's observer by owner, since its lambda refers to second, a local of this test.
    center.removeObserver(&first);
}
