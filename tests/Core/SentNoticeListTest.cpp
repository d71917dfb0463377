// The sent-notice list reply parsed by the application delegate.
#include "Core/AppDelegate.h"

#include "support/AppFixture.h"
#include "support/LoopbackHttpServer.h"

#include "Core/MISConfig.h"
#include "Core/MISHttpEngine.h"
#include "Data/Notices/MISTipsMessage.h"
#include "Data/Notices/MISTipsMessageReceiver.h"
#include "Platform/Singletons.h"
#include "Platform/net/HTTPEngine.h"
#include "Store/MISSQLiteHandler.h"

#include <optional>

namespace {

using Messages = std::vector<std::shared_ptr<MISTipsMessage>>;

// Records what the parse hands to the store.
class RecordingStore : public MISSQLiteHandler {
public:
    // Each call is kept as its own entry, so a test can tell a call with an empty list from no
    // call at all.
    void insertTipsWithNoticeMessages(const Messages& messages) override { stored.push_back(messages); }
    std::vector<Messages> stored;
};

// The delegate is a member and so is built before SetUp registers the recorder. The tests
// therefore rely on the store being looked up when a reply is parsed, not when the delegate is
// constructed.
class SentNoticeListTest : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        store = std::make_shared<RecordingStore>();
        platform::Singletons::set<MISSQLiteHandler>(store);
    }

    std::shared_ptr<RecordingStore> store;
    AppDelegate app;
};

TEST_F(SentNoticeListTest, RepliesThatAreNotASuccessGiveNothingAndStoreNothing) {
    // The "non-zero status" body carries a usable result entry, so its refusal has to come from
    // the status and not from a lack of notices.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty body", ""},
        {"html error page", "<html><body>502 Bad Gateway</body></html>"},
        {"cut-off json", R"({"status":0,"result":[{"messageId":1)"},
        {"json array", R"([{"status":0}])"},
        {"json text", R"("ok")"},
        {"non-zero status", R"({"status":1,"message":"busy","result":[{"messageId":1}]})"},
        {"status as text", R"({"status":"-1","result":[]})"},
    };
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(app.handlerNoticeMessageWithData(body), std::nullopt);
    }
    // The store is not cleared between the bodies, so one check after the loop catches a call made
    // for any of them.
    EXPECT_TRUE(store->stored.empty());
}

TEST_F(SentNoticeListTest, SuccessWithoutResultsStoresAndGivesAnEmptyList) {
    // The last body has no status and a result that is not an array. It still counts as a success
    // with no notices, so a missing status is not treated as an error.
    for (const std::string body : {R"({"status":0})", R"({"status":0,"result":[]})", R"({"result":"none"})"}) {
        SCOPED_TRACE(body);
        // Without this the size check below would also count the calls of the earlier bodies.
        store->stored.clear();
        const auto messages = app.handlerNoticeMessageWithData(body);
        ASSERT_TRUE(messages.has_value());
        EXPECT_TRUE(messages->empty());
        ASSERT_EQ(store->stored.size(), 1u);
        EXPECT_TRUE(store->stored[0].empty());
    }
}

TEST_F(SentNoticeListTest, EveryDictionaryOfTheResultBecomesANoticeInReplyOrder) {
    // The first id is 2^53 + 1, which a double cannot hold: a detour through floating point would
    // give 9007199254740992. Numbers also arrive as text and the reverse, and the entries 42 and
    // "junk" are not dictionaries, so they have to be skipped without losing their neighbours.
    const std::string body = R"({"status":0,"message":"ok","result":[
        {"messageId":9007199254740993,"author":"1001","authorName":"王老师","content":"明天放假",
         "messageType":9,"time":1000,
         "mtReceivers":[{"receiveMobile":"13800000001","receiveRole":2,"receiveErrorCode":0},
                        "junk",
                        {"receiveMobile":13800000002,"receiveRole":"3","receiveErrorCode":-1}]},
        42,
        {"messageId":"77","messageType":265,"time":1700000000123}
    ]})";
    const auto messages = app.handlerNoticeMessageWithData(body);
    ASSERT_TRUE(messages.has_value());
    ASSERT_EQ(messages->size(), 2u);

    const auto& first = *(*messages)[0];
    EXPECT_EQ(first.messageId, 9007199254740993);
    // The reply has no such field; the parse sets the same value on both notices.
    EXPECT_EQ(first.sessionType, 4);
    EXPECT_EQ(first.author, "1001");
    EXPECT_EQ(first.authorName, "王老师");
    EXPECT_EQ(first.content, "明天放假");
    EXPECT_EQ(first.messageType, 9);
    ASSERT_TRUE(first.time.has_value());
    // The reply gives milliseconds, so 1000 becomes 1.0 second.
    EXPECT_DOUBLE_EQ(first.time->seconds, 1.0);
    ASSERT_EQ(first.mtReceivers.size(), 2u);
    EXPECT_EQ(first.mtReceivers[0]->receiveMobile, "13800000001");
    EXPECT_EQ(first.mtReceivers[0]->receiveRole, 2);
    EXPECT_EQ(first.mtReceivers[0]->receiveErrorCode, 0);
    EXPECT_EQ(first.mtReceivers[1]->receiveMobile, "13800000002");
    EXPECT_EQ(first.mtReceivers[1]->receiveRole, 3);
    EXPECT_EQ(first.mtReceivers[1]->receiveErrorCode, -1);
    EXPECT_EQ(first.mtReceivers[1]->userId, 0);

    const auto& second = *(*messages)[1];
    EXPECT_EQ(second.messageId, 77);
    EXPECT_EQ(second.sessionType, 4);
    EXPECT_EQ(second.messageType, 9); // 265 cut to 8 bits
    EXPECT_EQ(second.author, "");
    EXPECT_TRUE(second.mtReceivers.empty());
    EXPECT_DOUBLE_EQ(second.time->seconds, 1700000000.123);

    ASSERT_EQ(store->stored.size(), 1u);
    // The elements are shared pointers, so this equality means that the stored list and the
    // returned list hold the very same objects, not equal copies.
    EXPECT_EQ(store->stored[0], *messages);
}

TEST_F(SentNoticeListTest, ANonJsonReplyOfTheNoticeServerIsAFailure) {
    testsupport::LoopbackHttpServer server;
    MISConfig::setHttpServerURL(MISConfig::HttpServer::NoticeQuery, server.baseURL() + "/qlzuqclient");
    // The status is 200, so the engine takes its data callback and the failure has to come from
    // the parse.
    server.answer("/qlzuqclient/querySendedSms", 200, "Service Unavailable", "text/plain");

    bool done = false;
    // Starts as an engaged, empty list. If the error callback ran instead of the parse, the value
    // would stay engaged and the nullopt check below would fail.
    std::optional<Messages> parsed = Messages{};
    MISHttpEngine::getSendedNoticeMessageWithMode(
        1, 0, 10,
        [&](const std::string& data) {
            parsed = app.handlerNoticeMessageWithData(data);
            done = true;
        },
        [&](const platform::net::HTTPError&) { done = true; });
    // Both callbacks set the flag, so an HTTP error ends the wait too. They write to locals by
    // reference, which is why the checks come after it.
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_EQ(parsed, std::nullopt);
    EXPECT_TRUE(store->stored.empty());
}

} // namespace
