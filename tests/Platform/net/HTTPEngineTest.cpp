/*
 * Runs the HTTP engine over real loopback sockets and checks both ends of each exchange: what the
 * server received and which block the caller got, how often and with what. A test scripts its
 * replies by path, sends requests whose blocks write into an Outcome, runs the main loop until a
 * block has been called, and then compares. Replies take real time, while time-outs are reached by
 * advancing the fixture's clock. Tests that hold the server's replies first wait until it has
 * counted the request, so that the next step, be it a time-out, a destroyed engine or a lost
 * network, meets a request already under way.
 */
#include "support/AppFixture.h"
#include "support/LoopbackHttpServer.h"

#include "Platform/net/HTTPEngine.h"
#include "Platform/net/Reachability.h"
#include "Platform/net/URLRequest.h"

#include <optional>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using platform::net::HTTPEngine;
using platform::net::HTTPError;
using testsupport::LoopbackHttpServer;

namespace {

// What came back for one request: every call of either block is counted.
struct Outcome {
    int completions = 0;
    int failures = 0;
    std::string body;
    // Empty until the failure block has run, so a test reads it only where a failure is expected.
    std::optional<HTTPError> error;
    // 0 means still open and 1 properly ended; 2 or more would mean that one request was reported
    // twice.
    int calls() const { return completions + failures; }
};

class HTTPEngineTest : public testsupport::AppFixture {
protected:
    // Sends one request and records its end. Both blocks keep a reference to the outcome, so the
    // outcome must live as long as the engine may still call back.
    void send(const std::string& method, const std::string& url, const HTTPEngine::Parameters& parameters,
              Outcome& outcome, const HTTPEngine::Headers& headers = {}) {
        engine->request(
            method, url, parameters,
            [&outcome](const std::string& body) {
                ++outcome.completions;
                outcome.body = body;
            },
            [&outcome](const HTTPError& error) {
                ++outcome.failures;
                outcome.error = error;
            },
            headers);
    }
    // Returns at the first call of either block, or false when the wait runs out. It does not show
    // that no second call follows; tests that care go on to advance the clock and drain.
    bool waitFor(const Outcome& outcome) {
        return runUntil([&] { return outcome.calls() > 0; });
    }

    LoopbackHttpServer server;
    // Declared after the server, so it is destroyed first and no engine outlives the server it
    // talks to.
    std::shared_ptr<HTTPEngine> engine = HTTPEngine::create();
};

// Names and values are both encoded, the pairs keep the order given, and an empty value still
// sends its name and the equals sign. A space becomes %20 and a plus %2B, so the two stay apart,
// and the two Chinese characters go out as six UTF-8 bytes.
TEST_F(HTTPEngineTest, PostSendsTheParametersAsAFormEncodedUtf8Body) {
    server.answer("/form", 200, "ok");
    Outcome outcome;
    send("POST", server.baseURL() + "/form",
         {{"plain", "abc"}, {"amp", "a&b=c"}, {"space plus", "x y+z"}, {"text", "通知"}, {"empty", ""}}, outcome);
    ASSERT_TRUE(waitFor(outcome));
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(outcome.body, "ok");

    const auto request = server.requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/form");
    EXPECT_EQ(request.query, "");
    EXPECT_EQ(request.contentType, "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(request.body,
              "plain=abc&amp=a%26b%3Dc&space%20plus=x%20y%2Bz&text=%E9%80%9A%E7%9F%A5&empty=");
    const std::map<std::string, std::string> expected = {
        {"plain", "abc"}, {"amp", "a&b=c"}, {"space plus", "x y+z"}, {"text", "通知"}, {"empty", ""}};
    // Decoding on the server gives back the original pairs. A map ignores order, which is why the
    // raw body is compared above as well.
    EXPECT_EQ(request.params, expected);
}

// Parameters follow a question mark, or an ampersand when the URL already has a query: ?fixed=1
// with a=2 becomes fixed=1&a=2. The body stays empty.
TEST_F(HTTPEngineTest, GetSendsTheParametersAsTheQuery) {
    server.answer("/q", 200, "{}");
    Outcome plain, withQuery;
    send("GET", server.baseURL() + "/q", {{"a", "1"}, {"b", "x&y"}}, plain);
    send("GET", server.baseURL() + "/q?fixed=1", {{"a", "2"}}, withQuery);
    ASSERT_TRUE(runUntil([&] { return plain.calls() && withQuery.calls(); }));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& r : requests) {
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.body, "");
    }
    // The two requests run side by side and may reach the server in either order, so the queries
    // are sorted before they are compared.
    std::vector<std::string> queries = {requests[0].query, requests[1].query};
    std::sort(queries.begin(), queries.end());
    EXPECT_EQ(queries, (std::vector<std::string>{"a=1&b=x%26y", "fixed=1&a=2"}));
}

TEST_F(HTTPEngineTest, TheBodyArrivesByteForByteAndAnEmptyBodyIsASuccess) {
    // The length is given because the text starts with a zero byte; built from the literal alone,
    // the string would be empty. The three odd bytes and the nine characters after them make 12.
    const std::string binary("\x00\xff\x01{not json", 12);
    server.answer("/binary", 200, binary, "application/octet-stream");
    // 204 is a success without content, so the completion block gets an empty string.
    server.answer("/empty", 204, "");
    Outcome bytes, empty;
    send("POST", server.baseURL() + "/binary", {}, bytes);
    send("POST", server.baseURL() + "/empty", {}, empty);
    ASSERT_TRUE(runUntil([&] { return bytes.calls() && empty.calls(); }));
    EXPECT_EQ(bytes.completions, 1);
    EXPECT_EQ(bytes.body, binary);
    EXPECT_EQ(empty.completions, 1);
    EXPECT_EQ(empty.body, "");
}

TEST_F(HTTPEngineTest, RedirectsAreFollowed) {
    // The Location is a bare path, which the engine has to resolve against the URL it asked for.
    server.onRequest("/old", [](const LoopbackHttpServer::Request&) {
        return LoopbackHttpServer::Reply{302, "", "text/plain", {{"Location", "/moved"}}};
    });
    server.answer("/moved", 200, "arrived", "text/plain");
    server.answer("/nowhere", 302, "", "text/plain");
    Outcome followed, unfollowable;
    send("GET", server.baseURL() + "/old", {}, followed);
    send("GET", server.baseURL() + "/nowhere", {}, unfollowable);
    ASSERT_TRUE(runUntil([&] { return followed.calls() && unfollowable.calls(); }));
    EXPECT_EQ(followed.completions, 1);
    EXPECT_EQ(followed.body, "arrived");
    // A 3xx without a Location header is the answer itself, and not a 2xx one.
    EXPECT_EQ(unfollowable.failures, 1);
    EXPECT_EQ(unfollowable.error->statusCode, 302);
}

// A host the device names itself (a test lab's hosts file) is reached at its address and
// port, on any port of its URL, which the server sees in the Host field; a malformed list
// is refused whole.
TEST_F(HTTPEngineTest, AHostTheDeviceNamesItselfIsReachedAtItsAddress) {
    server.answer("/spring-trip.html", 200, "trip", "text/html");
    // The list is set on the class, not on one engine, so it applies to every request until it is
    // replaced. The name is mapped to the loopback server's own port, whatever port the URL gives.
    HTTPEngine::setHostAliases({{"www.sunshineschool.example", "127.0.0.1", server.port()}});
    Outcome named, namedWithPort;
    send("GET", "http://www.sunshineschool.example/spring-trip.html", {}, named);
    send("GET", "http://www.sunshineschool.example:8080/spring-trip.html", {}, namedWithPort);
    ASSERT_TRUE(runUntil([&] { return named.calls() && namedWithPort.calls(); }));
    // Emptied as soon as both replies are in, so that the list does not reach requests made later.
    HTTPEngine::setHostAliases({});
    EXPECT_EQ(named.body, "trip");
    EXPECT_EQ(namedWithPort.body, "trip");
    const auto requests = server.requestsTo("/spring-trip.html");
    ASSERT_EQ(requests.size(), 2u);
    // A search allowed to match only at position 0 is a prefix test. It accepts the name with or
    // without a port after it, and so holds for whichever of the two requests arrived first.
    EXPECT_EQ(requests[0].header("host").rfind("www.sunshineschool.example", 0), 0u);

    // The largest port, 65535, is accepted, and the address part may be a name such as localhost.
    EXPECT_EQ(HTTPEngine::parseHostAliases("a.example=127.0.0.1:80,b=localhost:65535"),
              (std::vector<HTTPEngine::HostAlias>{{"a.example", "127.0.0.1", 80}, {"b", "localhost", 65535}}));
    // In turn: no address, no port, port 0, a port one above the largest, an empty name, a space
    // in the name, an empty entry after the last comma, and a port that is not a number.
    for (const char* bad : {"a.example", "a=127.0.0.1", "a=127.0.0.1:0", "a=127.0.0.1:65536", "=1.2.3.4:5",
                            "a b=1.2.3.4:5", "a=1.2.3.4:5,", "a=1.2.3.4:x"})
        EXPECT_EQ(HTTPEngine::parseHostAliases(bad), std::nullopt) << bad;
}

// A redirect of a request held to its origin is followed only while it keeps the
// scheme, host and port; elsewhere the request ends at the redirect and the other host
// gets nothing. Header fields of the caller's own hold a request to its origin too.
TEST_F(HTTPEngineTest, ARequestHeldToItsOriginFollowsNoRedirectToAnotherHost) {
    // A second server on its own port, hence another origin although the address is the same. It
    // answers whatever path it is asked for, so a redirect followed by mistake would show both in
    // the body and in its count.
    LoopbackHttpServer elsewhere;
    elsewhere.onOtherPath([](const LoopbackHttpServer::Request&) {
        return LoopbackHttpServer::Reply{200, "elsewhere", "text/plain", {}};
    });
    server.answer("/here", 200, "here", "text/plain");
    auto redirectTo = [this](const std::string& path, int status, const std::string& location) {
        server.onRequest(path, [status, location](const LoopbackHttpServer::Request&) {
            return LoopbackHttpServer::Reply{status, "", "text/plain", {{"Location", location}}};
        });
    };
    // The targets vary one thing at a time where they can: a relative and a full address at home,
    // another port, another host name, and the same address and port under another scheme.
    redirectTo("/relative", 307, "/here");
    redirectTo("/absolute", 302, server.baseURL() + "/here");
    redirectTo("/away", 307, elsewhere.baseURL() + "/take");
    redirectTo("/away-by-name", 301, "http://localhost:" + std::to_string(elsewhere.port()) + "/take");
    redirectTo("/other-scheme", 308, "https://127.0.0.1:" + std::to_string(server.port()) + "/here");
    redirectTo("/hop", 302, "/away"); // a first hop at home, the second one away

    using Policy = HTTPEngine::RedirectPolicy;
    // A null body marks a row whose redirect must be refused; the failure then carries the status
    // of that redirect itself.
    struct Case {
        const char* path;
        Policy policy;
        HTTPEngine::Headers headers;
        const char* body;   // the reply that arrived, when the redirect was followed
        long refusedStatus; // else the status of the refused redirect
    };
    // The hop row expects 307, not 302: the first redirect stays at home and is followed, and the
    // second is where the request ends. The two rows with a header field show that policy Any then
    // acts like SameOrigin. Only the last row, with neither restriction, may arrive elsewhere.
    const std::vector<Case> cases = {
        {"/relative", Policy::SameOrigin, {}, "here", 0},
        {"/absolute", Policy::SameOrigin, {}, "here", 0},
        {"/away", Policy::SameOrigin, {}, nullptr, 307},
        {"/away-by-name", Policy::SameOrigin, {}, nullptr, 301},
        {"/other-scheme", Policy::SameOrigin, {}, nullptr, 308},
        {"/hop", Policy::SameOrigin, {}, nullptr, 307},
        {"/away", Policy::Any, {{"sid", "S1"}}, nullptr, 307},
        {"/absolute", Policy::Any, {{"sid", "S1"}}, "here", 0},
        {"/away", Policy::Any, {}, "elsewhere", 0},
    };
    // The running total the other server should have seen. It is compared after every row, so a
    // request that leaks is pinned to the row that sent it; it becomes 1 only at the last row.
    size_t reachedElsewhere = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.policy == Policy::SameOrigin ? " same origin" : " any") +
                     (c.headers.empty() ? "" : " with fields"));
        // The policy belongs to the engine, so it is set anew before each row's request.
        engine->setRedirectPolicy(c.policy);
        Outcome outcome;
        send("POST", server.baseURL() + c.path, {{"password", "secret"}}, outcome, c.headers);
        ASSERT_TRUE(waitFor(outcome));
        if (c.body) {
            EXPECT_EQ(outcome.completions, 1);
            EXPECT_EQ(outcome.body, c.body);
        } else {
            ASSERT_EQ(outcome.failures, 1);
            EXPECT_EQ(outcome.error->kind, HTTPError::Kind::Status);
            EXPECT_EQ(outcome.error->statusCode, c.refusedStatus);
        }
        // Wrapped in a string because comparing two char pointers would compare addresses, not
        // text.
        if (c.body && std::string(c.body) == "elsewhere") ++reachedElsewhere;
        EXPECT_EQ(elsewhere.requestCount(), reachedElsewhere);
    }
}

struct StatusCase {
    int status;
    const char* description;
};
// GoogleTest finds this by argument lookup and prints a failing case by its status instead of as
// raw bytes.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << "status " << c.status; }

// Adds a parameter to the plain fixture, so the status tests keep the same server, engine and
// helpers.
class HTTPEngineStatusTest : public HTTPEngineTest, public ::testing::WithParamInterface<StatusCase> {};

// The reply carries well-formed JSON, yet the request fails: the status alone decides, and the
// body is not handed to the completion block.
TEST_P(HTTPEngineStatusTest, AnErrorStatusReachesTheFailureBlockOnce) {
    server.answer("/s", GetParam().status, R"({"error_code":0})");
    Outcome outcome;
    send("POST", server.baseURL() + "/s", {{"a", "1"}}, outcome);
    ASSERT_TRUE(waitFor(outcome));
    advance(HTTPEngine::kDefaultTimeoutInterval + 1); // the time-out must not fire as well
    drain();
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.completions, 0);
    EXPECT_EQ(outcome.error->kind, HTTPError::Kind::Status);
    EXPECT_EQ(outcome.error->statusCode, GetParam().status);
    EXPECT_EQ(outcome.error->localizedDescription, GetParam().description);
}

// 500 and 404 have wording of their own, while 418 and 599 fall back to the general text for
// client and server errors. The last argument names the cases Status500 and so on, since a test
// name may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Statuses, HTTPEngineStatusTest,
                         ::testing::Values(StatusCase{500, "Request failed: internal server error (500)"},
                                           StatusCase{404, "Request failed: not found (404)"},
                                           StatusCase{418, "Request failed: client error (418)"},
                                           StatusCase{599, "Request failed: server error (599)"}),
                         [](const auto& info) { return "Status" + std::to_string(info.param.status); });

// The inner server is destroyed at the end of its block, leaving a URL whose port nobody listens
// on.
TEST_F(HTTPEngineTest, ARefusedConnectionReachesTheFailureBlockOnce) {
    std::string url;
    {
        LoopbackHttpServer gone;
        url = gone.baseURL() + "/x";
    }
    Outcome outcome;
    send("POST", url, {{"a", "1"}}, outcome);
    ASSERT_TRUE(waitFor(outcome));
    // Goes past the time-out after the failure has come in, so a timer still running would show as
    // a second failure.
    advance(HTTPEngine::kDefaultTimeoutInterval + 1);
    drain();
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.completions, 0);
    EXPECT_EQ(outcome.error->kind, HTTPError::Kind::Transport);
    // Status 0 means that no reply arrived. The description is only checked for being there, as
    // its wording is not fixed here.
    EXPECT_EQ(outcome.error->statusCode, 0);
    EXPECT_FALSE(outcome.error->localizedDescription.empty());
}

// A URL that cannot be used is reported through the failure block as a transport error, not as a
// bad request, and without an exception.
TEST_F(HTTPEngineTest, AMalformedUrlIsATransportFailure) {
    Outcome outcome;
    send("POST", "not a url", {}, outcome);
    ASSERT_TRUE(waitFor(outcome));
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.error->kind, HTTPError::Kind::Transport);
}

// A method with a space in it cannot stand in a request line. The refusal comes on a later turn of
// the main queue, so a caller can finish its own set-up before either block runs, and nothing
// reaches the server.
TEST_F(HTTPEngineTest, AnUnsupportedMethodFailsOnTheNextTurnWithoutSending) {
    Outcome outcome;
    send("po st", server.baseURL() + "/x", {}, outcome);
    EXPECT_EQ(outcome.calls(), 0); // never inside the call
    drain();
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.error->kind, HTTPError::Kind::BadRequest);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HTTPEngineTest, ARequestWithoutAReplyTimesOutOnTheStandInClockOnce) {
    // Held before sending, so the reply cannot slip through before the clock is moved.
    server.hold();
    server.answer("/slow", 200, "late");
    server.answer("/after", 200, "next");
    Outcome slow;
    send("POST", server.baseURL() + "/slow", {}, slow);
    ASSERT_TRUE(runUntil([&] { return server.requestCount() == 1; }));

    // Stops one short of the limit, where nothing may have happened yet; the next single step
    // reaches the limit exactly and fails the request inside advance, without a drain.
    advance(HTTPEngine::kDefaultTimeoutInterval - 1);
    EXPECT_EQ(slow.calls(), 0);
    advance(1);
    EXPECT_EQ(slow.failures, 1);
    EXPECT_EQ(slow.error->kind, HTTPError::Kind::TimedOut);
    EXPECT_EQ(slow.error->localizedDescription, "The request timed out.");

    // The late reply is dropped: a later request completes and the first is still failed once.
    server.release();
    Outcome after;
    send("POST", server.baseURL() + "/after", {}, after);
    // Waiting for a second request gives the late first reply time to arrive, so the counts below
    // would show it if it still reached a block.
    ASSERT_TRUE(waitFor(after));
    EXPECT_EQ(after.body, "next");
    EXPECT_EQ(slow.failures, 1);
    EXPECT_EQ(slow.completions, 0);
}

// The request keeps the interval of 5 that was set when it was sent; raising the engine's value to
// 100 afterwards affects later requests only. Advancing by 5 is therefore enough.
TEST_F(HTTPEngineTest, TheTimeoutIsTakenWhenTheRequestIsMade) {
    engine->setTimeoutInterval(5);
    server.hold();
    Outcome outcome;
    send("POST", server.baseURL() + "/slow", {}, outcome);
    engine->setTimeoutInterval(100);
    ASSERT_TRUE(runUntil([&] { return server.requestCount() == 1; }));
    advance(5);
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.error->kind, HTTPError::Kind::TimedOut);
    server.release();
}

// The limit is inclusive: a body of exactly kMaxReplyBytes completes in full, and one byte more
// fails the whole request instead of delivering a cut body.
TEST_F(HTTPEngineTest, AReplyAboveTheLimitIsRefused) {
    server.answer("/big", 200, std::string(HTTPEngine::kMaxReplyBytes + 1, 'x'), "text/plain");
    server.answer("/limit", 200, std::string(HTTPEngine::kMaxReplyBytes, 'y'), "text/plain");
    Outcome big, limit;
    send("GET", server.baseURL() + "/big", {}, big);
    send("GET", server.baseURL() + "/limit", {}, limit);
    // The second argument lets the wait go on for longer, as two large bodies have to cross the
    // socket.
    ASSERT_TRUE(runUntil([&] { return big.calls() && limit.calls(); }, 20));
    EXPECT_EQ(big.failures, 1);
    EXPECT_EQ(big.error->kind, HTTPError::Kind::ReplyTooLarge);
    EXPECT_EQ(limit.completions, 1);
    EXPECT_EQ(limit.body.size(), HTTPEngine::kMaxReplyBytes);
}

// Once the engine is gone, neither the released reply nor the expired time-out may call a block.
// This matters because the blocks hold references that the caller may drop together with its
// engine.
TEST_F(HTTPEngineTest, ADestroyedEngineCallsNeitherBlock) {
    server.hold();
    Outcome outcome;
    send("POST", server.baseURL() + "/slow", {}, outcome);
    ASSERT_TRUE(runUntil([&] { return server.requestCount() == 1; }));
    // Drops the fixture's hold on the engine; a running request must not keep it alive.
    engine.reset();
    server.release();
    advance(HTTPEngine::kDefaultTimeoutInterval + 1);
    drain();
    EXPECT_EQ(outcome.calls(), 0);
}

// Letters, digits and - . _ ~ pass unchanged; every other character in the sample becomes a
// percent sign and two upper-case hex digits, with a space as %20, not a plus. No parameters give
// an empty string.
TEST_F(HTTPEngineTest, FormEncodingKeepsOnlyUnreservedCharacters) {
    EXPECT_EQ(HTTPEngine::formEncode({}), "");
    EXPECT_EQ(HTTPEngine::formEncode({{"a", "-._~AZaz09"}, {"b", "!*'();:@&=+$,/?#[] %"}}),
              "a=-._~AZaz09&b=%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%23%5B%5D%20%25");
}

TEST_F(HTTPEngineTest, HeaderFieldsGoWithTheRequest) {
    server.answer("/h", 200, "ok");
    Outcome outcome;
    send("POST", server.baseURL() + "/h", {{"a", "1"}}, outcome, {{"sid", "S1"}, {"platform", "ios"}});
    ASSERT_TRUE(waitFor(outcome));
    EXPECT_EQ(outcome.completions, 1);
    const auto request = server.requests().at(0);
    EXPECT_EQ(request.header("sid"), "S1");
    // Sent as platform and looked up as Platform: field names are matched whatever their case.
    EXPECT_EQ(request.header("Platform"), "ios");
    EXPECT_EQ(request.params.at("a"), "1"); // the form body as before
}

// The loopback server's library drops a header field without a value, so a plain socket
// takes this request and keeps its head as it came.
TEST_F(HTTPEngineTest, AnEmptyHeaderFieldIsSentAsAFieldWithoutValue) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // The port is left at zero, so the system picks a free one; getsockname below reads it back
    // for the URL.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::string head;
    // Accepting blocks, and the main thread is needed to run the engine's blocks, so the one
    // connection is served on its own thread.
    std::thread taker([listener, &head] {
        const int connection = ::accept(listener, nullptr, nullptr);
        if (connection < 0) return;
        char buffer[1024];
        // TCP may deliver the head in pieces, so reading goes on until the blank line that ends
        // it. A closed connection or an error ends the loop too, which keeps the join below from
        // waiting on it.
        while (head.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            head.append(buffer, static_cast<size_t>(n));
        }
        // The length of 2 matches the body ok, and closing the connection tells the client that no
        // further request can use it.
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
        (void)::send(connection, reply.data(), reply.size(), 0);
        ::close(connection);
    });
    Outcome outcome;
    send("GET", "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/h", {}, outcome,
         {{"sid", ""}, {"platform", "ios"}});
    // The result is kept and asserted only after the join: an assertion here would leave the test
    // with the thread unjoined, which ends the process. Joining first also makes it valid to read
    // the head, which the thread writes.
    const bool answered = waitFor(outcome);
    taker.join();
    ::close(listener);
    ASSERT_TRUE(answered);
    EXPECT_EQ(outcome.body, "ok");
    // The line ends directly after the colon, so the field was sent with an empty value and not
    // left out.
    EXPECT_NE(head.find("\r\nsid:\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nplatform: ios\r\n"), std::string::npos) << head;
}

// A prepared request goes out without form encoding: the body is sent byte for byte, and the
// content type is the caller's own in place of the form type.
TEST_F(HTTPEngineTest, AURLRequestSendsItsMethodFieldsAndBodyAsTheyStand) {
    server.answer("/raw", 200, "done");
    platform::net::URLRequest request = platform::net::URLRequest::requestWithURL(server.baseURL() + "/raw");
    request.httpMethod = "PUT";
    request.httpBody = "{\"x\":1}";
    request.setValueForHTTPHeaderField("application/json", "Content-Type");
    request.setValueForHTTPHeaderField("1", "X-One");
    request.setValueForHTTPHeaderField("2", "x-one"); // the same field, whatever the case
    Outcome outcome;
    engine->send(
        request, [&outcome](const std::string& body) { ++outcome.completions, outcome.body = body; },
        [&outcome](const HTTPError& error) { ++outcome.failures, outcome.error = error; });
    ASSERT_TRUE(waitFor(outcome));
    EXPECT_EQ(outcome.body, "done");
    const auto got = server.requests().at(0);
    EXPECT_EQ(got.method, "PUT");
    EXPECT_EQ(got.body, "{\"x\":1}");
    EXPECT_EQ(got.contentType, "application/json");
    EXPECT_EQ(got.header("x-one"), "2");
    // Three calls leave two fields, because x-one replaces the value of X-One instead of adding
    // another entry.
    EXPECT_EQ(request.allHTTPHeaderFields.size(), 2u);
}

TEST_F(HTTPEngineTest, AHeaderFieldThatWouldBreakTheRequestIsRefused) {
    // A line break in a value would end the field and start another one, a colon would end the
    // name early, and an empty name leaves nothing to send. Each makes the engine refuse the whole
    // request, not just drop the field.
    const HTTPEngine::Headers bad[] = {{{"X-Evil", "a\r\nX-Injected: 1"}}, {{"Bad:Name", "v"}}, {{"", "v"}}};
    for (const auto& headers : bad) {
        Outcome outcome;
        send("GET", server.baseURL() + "/x", {}, outcome, headers);
        ASSERT_TRUE(waitFor(outcome));
        EXPECT_EQ(outcome.failures, 1);
        EXPECT_EQ(outcome.error->kind, HTTPError::Kind::BadRequest);
    }
    // The server saw none of the three, so the check comes before anything is sent.
    EXPECT_EQ(server.requestCount(), 0u);
}

} // namespace

// Covers the network going away and coming back: a request under way fails at once, new requests
// and streams are refused without reaching the server, and the same engine works again afterwards.
TEST_F(HTTPEngineTest, TheNetworkGoingFailsTheRequestsRunningAndRefusesNewOnesUntilItComesBack) {
    using platform::net::Reachability;
    server.hold();
    server.answer("/slow", 200, "late");
    server.answer("/after", 200, "next");
    Outcome slow;
    send("GET", server.baseURL() + "/slow", {}, slow);
    ASSERT_TRUE(runUntil([&] { return server.requestCount() == 1; }));

    // Switched off only after the server has counted the request, so this is a loss in mid-flight.
    // It has its own description, different from that of a request started while offline.
    Reachability::setNetworkOn(false);
    ASSERT_TRUE(waitFor(slow));
    EXPECT_EQ(slow.failures, 1);
    EXPECT_EQ(slow.error->kind, HTTPError::Kind::Transport);
    EXPECT_EQ(slow.error->localizedDescription, "The network connection was lost.");

    Outcome offline;
    send("GET", server.baseURL() + "/after", {}, offline);
    ASSERT_TRUE(waitFor(offline));
    EXPECT_EQ(offline.failures, 1);
    EXPECT_EQ(offline.error->localizedDescription, "The Internet connection appears to be offline.");
    std::optional<HTTPEngine::StreamFailure> streamFailure;
    // Only the last of the four stream blocks is given, since a refused stream has nothing but its
    // failure to report. It arrives as a failed connection to the host.
    engine->stream(server.baseURL() + "/after", {nullptr, nullptr, nullptr,
                                                 [&](HTTPEngine::StreamFailure f, const std::string&) { streamFailure = f; }});
    ASSERT_TRUE(runUntil([&] { return streamFailure.has_value(); }));
    EXPECT_EQ(*streamFailure, HTTPEngine::StreamFailure::CannotConnectToHost);
    // Covers the plain request and the stream together, as both asked for this path.
    EXPECT_EQ(server.requestCount("/after"), 0u);

    // The held reply is let go before the network returns, so it belongs to a request that has
    // already failed.
    server.release();
    Reachability::setNetworkOn(true);
    Outcome after;
    send("GET", server.baseURL() + "/after", {}, after);
    ASSERT_TRUE(waitFor(after));
    EXPECT_EQ(after.body, "next");
    // The condition is never true, so this simply runs the main loop for a short while and gives
    // the late reply a chance to show up.
    runUntil([] { return false; }, 0.1);
    EXPECT_EQ(slow.calls(), 1); // the late reply reaches nobody
}
