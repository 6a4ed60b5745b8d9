/*
 * Sets per-path faults on a running back-end: a forced code keeps the rest of the real reply, a
 * forced status replaces the reply, a delay holds it, and clearing the fault restores the real
 * answer.
 */
#include "BackendFixture.h"

#include <QElapsedTimer>

namespace {

class FaultTest : public BackendFixture {};

TEST_F(FaultTest, AForcedCodeOrStatusReplacesTheRealReplyUntilCleared) {
    server().setFault("/v2/homePage/queryShopInfo.json", Fault{QStringLiteral("000001")});
    Envelope reply = post("/v2/homePage/queryShopInfo.json", {{"districtId", 101}});
    EXPECT_EQ(reply.code, "000001");
    // The forced code leaves the real body in place, as imgPrefix still shows.
    EXPECT_TRUE(reply.whole.contains("imgPrefix"));

    server().setFault("/v2/homePage/queryShopInfo.json", Fault{QString(), 500});
    EXPECT_EQ(post("/v2/homePage/queryShopInfo.json", {{"districtId", 101}}).status, 500);
    // Other paths are untouched.
    EXPECT_EQ(post("/v2/homePage/queryAllOpenArea.json", {}).code, "000000");

    server().setFault("/v2/homePage/queryShopInfo.json", std::nullopt);
    reply = post("/v2/homePage/queryShopInfo.json", {{"districtId", 101}});
    EXPECT_EQ(reply.code, "000000");
    EXPECT_EQ(reply.datas.value("shop").toObject().value("id").toInteger(), 11);
}

TEST_F(FaultTest, AForcedDelayHoldsTheReply) {
    // With an empty code and a status of 0 the reply stays the real one, as the 000000 check
    // shows; only the 100 ms delay applies.
    server().setFault("/v2/homePage/queryAllOpenArea.json", Fault{QString(), 0, 100});
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(post("/v2/homePage/queryAllOpenArea.json", {}).code, "000000");
    EXPECT_GE(timer.elapsed(), 100);
}

} // namespace
