/*
 * Loads URLs from a local HTTP server through URLConnection and checks the order and content of
 * the delegate's callbacks. Events turns the callbacks into a short log, which reads "response",
 * "data", "finish" for a reply with a body, or ends in "fail"; most checks wait for that last
 * entry and then compare the whole log. Events has no lock, so the callbacks must come on the
 * test's own thread, while it is inside runUntil or advance. hold() and release() on the server
 * fix the moment of the reply, so that a time-out or a cancel can be placed before it.
 */
#include "support/AppFixture.h"
#include "support/LoopbackHttpServer.h"

#include "Platform/net/URLConnection.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::net;
using testsupport::LoopbackHttpServer;

namespace {

// Every event in order; the body pieces joined.
struct Events : URLConnectionDelegate {
    std::vector<std::string> log;
    std::optional<URLResponse> response;
    std::string body;
    int pieces = 0;
    std::optional<NSError> error;
    // Looks at the last entry only, so a response or data logged after the end would make this
    // false again.
    bool ended() const { return !log.empty() && (log.back() == "finish" || log.back() == "fail"); }

    void didReceiveResponse(URLConnection&, const URLResponse& r) override {
        response = r;
        log.push_back("response");
    }
    void didReceiveData(URLConnection&, const std::string& data) override {
        body += data;
        ++pieces;
        // Joins neighbouring pieces into one entry: three pieces in a row log "data" once and add
        // 3 to pieces. The log thus does not depend on how the transport cuts the body.
        if (log.empty() || log.back() != "data") log.push_back("data");
    }
    void connectionDidFinishLoading(URLConnection&) override { log.push_back("finish"); }
    void didFailWithError(URLConnection&, const NSError& e) override {
        error = e;
        log.push_back("fail");
    }
};

class URLConnectionTest : public testsupport::AppFixture {
protected:
    std::shared_ptr<URLConnection> get(const std::string& url, double timeout = 15) {
        return URLConnection::initWithRequest(
            URLRequest{url, URLRequestCachePolicy::ReloadIgnoringLocalCacheData, timeout}, events);
    }
    LoopbackHttpServer server;
    std::shared_ptr<Events> events = std::make_shared<Events>();
};

TEST_F(URLConnectionTest, TheReplyComesAsResponsePiecesAndFinish) {
    std::string big(300000, '\0');
    // The pattern runs through every byte value and repeats after 256 (i = 37 gives 259, stored as
    // 3), so a body cut short at a zero byte would show.
    for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7);
    server.answer("/voice.amr", 200, big, "audio/amr");
    auto connection = get(server.baseURL() + "/voice.amr");
    ASSERT_TRUE(connection);
    ASSERT_TRUE(runUntil([&] { return events->ended(); }));
    EXPECT_EQ(events->log, (std::vector<std::string>{"response", "data", "finish"}));
    ASSERT_TRUE(events->response);
    EXPECT_EQ(events->response->statusCode, 200);
    EXPECT_EQ(events->response->expectedContentLength, 300000);
    EXPECT_EQ(events->response->mimeType, "audio/amr");
    EXPECT_EQ(events->body, big);
    EXPECT_GT(events->pieces, 1);
    // The connection let go of its delegate when it ended.
    EXPECT_EQ(events.use_count(), 1);
    EXPECT_EQ(server.requestsTo("/voice.amr").at(0).method, "GET");
}

TEST_F(URLConnectionTest, AnErrorStatusIsAResponseNotAFailure) {
    server.answer("/missing", 404, "not here", "text/plain");
    auto connection = get(server.baseURL() + "/missing");
    ASSERT_TRUE(runUntil([&] { return events->ended(); }));
    EXPECT_EQ(events->log, (std::vector<std::string>{"response", "data", "finish"}));
    EXPECT_EQ(events->response->statusCode, 404);
}

TEST_F(URLConnectionTest, AnEmptyBodyStillGetsAResponseBeforeTheFinish) {
    server.answer("/empty", 200, "", "audio/amr");
    auto connection = get(server.baseURL() + "/empty");
    ASSERT_TRUE(runUntil([&] { return events->ended(); }));
    // No data callback comes for an empty body, so the log goes straight from the response to the
    // finish.
    EXPECT_EQ(events->log, (std::vector<std::string>{"response", "finish"}));
    EXPECT_EQ(events->response->expectedContentLength, 0);
}

TEST_F(URLConnectionTest, TransportFailuresAreURLErrors) {
    struct Case {
        const char* name;
        std::string url;
        int64_t code;
    };
    for (const Case& c : {Case{"refused", std::string(testsupport::kClosedServerURL) + "/x", NSURLErrorCannotConnectToHost},
                          Case{"not http", "ftp://127.0.0.1/x", NSURLErrorUnsupportedURL}}) {
        // Hides the fixture's events, so each case starts with an empty log.
        auto events = std::make_shared<Events>();
        auto connection = URLConnection::initWithRequest(URLRequest{c.url, {}, 15}, events);
        ASSERT_TRUE(runUntil([&] { return events->ended(); })) << c.name;
        EXPECT_EQ(events->log, std::vector<std::string>{"fail"}) << c.name;
        EXPECT_EQ(events->error->domain, "NSURLErrorDomain") << c.name;
        EXPECT_EQ(events->error->code, c.code) << c.name;
    }
}

TEST_F(URLConnectionTest, TheTimeOutRunsOnTheStandInClock) {
    server.hold();
    server.answer("/slow", 200, "late");
    auto connection = get(server.baseURL() + "/slow", 15);
    ASSERT_TRUE(runUntil([&] { return server.requestCount("/slow") == 1; }));
    // 14.9 stays short of the limit of 15 and the next 0.1 reaches it. The failure is expected
    // directly after advance(), with no runUntil between, so moving the clock has to deliver it.
    // The reply released later must add nothing.
    advance(14.9);
    EXPECT_TRUE(events->log.empty());
    advance(0.1);
    EXPECT_EQ(events->log, std::vector<std::string>{"fail"});
    EXPECT_EQ(events->error->code, NSURLErrorTimedOut);
    server.release();
    runUntil([] { return false; }, 0.2);
    EXPECT_EQ(events->log, std::vector<std::string>{"fail"});
}

TEST_F(URLConnectionTest, ACancelledConnectionTellsNothingMore) {
    server.hold();
    server.answer("/voice", 200, "body");
    auto connection = get(server.baseURL() + "/voice");
    ASSERT_TRUE(runUntil([&] { return server.requestCount("/voice") == 1; }));
    connection->cancel();
    // cancel() drops the delegate at once, which leaves the fixture's pointer as the only one.
    EXPECT_EQ(events.use_count(), 1);
    server.release();
    runUntil([] { return false; }, 0.2);
    // Goes past the request's limit of 15, so that a time-out left running would show as well as a
    // late reply.
    advance(30);
    EXPECT_TRUE(events->log.empty());
}

TEST_F(URLConnectionTest, AConnectionMadeWithoutStartingWaitsForStart) {
    server.answer("/voice", 200, "body");
    // An empty URL gives no connection at all. The false passed in the next call holds back the
    // start, which is why the server has seen no request until start() is called.
    EXPECT_FALSE(URLConnection::initWithRequest(URLRequest{"", {}, 15}, events));
    auto connection = URLConnection::initWithRequest(URLRequest{server.baseURL() + "/voice", {}, 15}, events, false);
    connection->scheduleInRunLoop(RunLoop::main(), RunLoopMode::Common);
    EXPECT_EQ(connection->scheduledMode(), RunLoopMode::Common);
    runUntil([] { return false; }, 0.1);
    EXPECT_EQ(server.requestCount(), 0u);
    connection->start();
    ASSERT_TRUE(runUntil([&] { return events->ended(); }));
    EXPECT_EQ(events->body, "body");
}

} // namespace
