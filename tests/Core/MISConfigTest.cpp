/*
 * Checks where the app finds its servers: the compiled-in addresses, setters that replace one of
 * them, and environment variables that applyEnvironment() takes over. The settings are global to
 * the process, so the fixture resets them before each test. Page addresses are put together from
 * the server address current at the call, which is why the tests change a server first and then
 * ask for the page. A variable counts only when applyEnvironment() runs, and reset() brings the
 * compiled-in values back.
 */
#include "Core/MISConfig.h"

#include "support/AppFixture.h"

#include <cstdlib>
#include <regex>

namespace {

using MISConfig::HttpServer;

class MISConfigTest : public testsupport::AppFixture {
protected:
    // The compiled-in values, not the fixture's closed loopback port.
    void SetUp() override {
        AppFixture::SetUp();
        // This has to follow the base class's SetUp, which puts in its own addresses and would
        // otherwise overwrite the defaults.
        MISConfig::reset();
    }
    // The environment belongs to the whole process, so a variable left behind by a failed test
    // would reach later ones. The variables of the HTTP servers are unset in the tests that set
    // them.
    void TearDown() override {
        ::unsetenv("MIS_MESSAGE_HOST");
        ::unsetenv("MIS_MESSAGE_PORT");
        AppFixture::TearDown();
    }
};

TEST_F(MISConfigTest, EnvironmentPointsTheAppAtAnotherMessageServer) {
    // An empty expectedHost stands for the compiled-in host. A port counts only if the whole text
    // is a number from 1 to 65535: "40a" must not pass as 40, and the last row is too large even
    // for 64 bits, so it must not wrap round into the range.
    struct Case {
        const char* host; // nullptr: unset
        const char* port;
        std::string expectedHost;
        int expectedPort;
    } cases[] = {
        {nullptr, "4000", "", 36330},            // no host: nothing changes
        {"", "4000", "", 36330},
        {"10.0.0.5", nullptr, "10.0.0.5", 36330}, // host alone keeps the port
        {"10.0.0.5", "4000", "10.0.0.5", 4000},
        {"10.0.0.5", "65535", "10.0.0.5", 65535},
        {"10.0.0.5", "0", "10.0.0.5", 36330},     // ports that can't be: the configured one stays
        {"10.0.0.5", "65536", "10.0.0.5", 36330},
        {"10.0.0.5", "-1", "10.0.0.5", 36330},
        {"10.0.0.5", "40a", "10.0.0.5", 36330},
        {"10.0.0.5", "99999999999999999999", "10.0.0.5", 36330},
    };
    const std::string defaultHost = MISConfig::messageServerHost();
    for (const auto& c : cases) {
        // Each row starts from the defaults. Without this, the 4000 of one row would still be
        // there in the next and hide a port that was wrongly kept.
        MISConfig::reset();
        // setenv must not be given a null pointer, so a null in the table becomes an unset
        // variable. That differs from an empty one, and the table has rows for both.
        if (c.host) ::setenv("MIS_MESSAGE_HOST", c.host, 1);
        else ::unsetenv("MIS_MESSAGE_HOST");
        if (c.port) ::setenv("MIS_MESSAGE_PORT", c.port, 1);
        else ::unsetenv("MIS_MESSAGE_PORT");
        MISConfig::applyEnvironment();
        // The null check comes first because building a std::string from a null pointer is
        // undefined.
        const std::string label = std::string(c.host ? c.host : "(unset)") + " " + (c.port ? c.port : "(unset)");
        EXPECT_EQ(MISConfig::messageServerHost(), c.expectedHost.empty() ? defaultHost : c.expectedHost) << label;
        EXPECT_EQ(MISConfig::messageServerPort(), c.expectedPort) << label;
    }
}

TEST_F(MISConfigTest, HttpServersHaveTheirCompiledInForms) {
    struct Case {
        HttpServer server;
        const char* pattern;
    };
    const std::vector<Case> cases = {
        {HttpServer::MainAPI, R"(http://[a-z0-9.-]+)"},
        {HttpServer::NoticeQuery, R"(http://\d+\.\d+\.\d+\.\d+:8008/qlzuqclient)"},
        {HttpServer::NoticeContacts, R"(http://[a-z0-9.-]+/vorn-rpc-server)"},
        {HttpServer::AppScore, R"(http://\d+\.\d+\.\d+\.\d+:1195)"},
        {HttpServer::OpenAPI, R"(http://[a-z0-9.-]+/apps/openapi/QlClient)"},
        {HttpServer::CareOpenAPI, R"(http://[a-z0-9.-]+/apps/openapi/QlClient)"},
        {HttpServer::WebSite, R"(http://[a-z0-9.-]+)"},
        {HttpServer::AdminWeb, R"(http://\d+\.\d+\.\d+\.\d+:8089)"},
        {HttpServer::EduCloudWeb, R"(http://[a-z0-9.-]+)"},
    };
    // regex_match needs the whole address to fit, so a trailing slash fails too. That matters
    // because paths starting with a slash are appended to these addresses, and two slashes would
    // meet.
    for (const auto& c : cases)
        EXPECT_TRUE(std::regex_match(MISConfig::httpServerURL(c.server), std::regex(c.pattern)))
            << MISConfig::httpServerURL(c.server);
    // Both have the same pattern above, so only this line notices if one address was copied over
    // the other.
    EXPECT_NE(MISConfig::httpServerURL(HttpServer::OpenAPI), MISConfig::httpServerURL(HttpServer::CareOpenAPI));
    EXPECT_EQ(MISConfig::partnerAppServerURL(), MISConfig::httpServerURL(HttpServer::MainAPI) + "/thirdPartyApp/");
}

TEST_F(MISConfigTest, TheSignInWebPagesFollowTheirServers) {
    MISConfig::setHttpServerURL(HttpServer::WebSite, "http://127.0.0.1:7");
    MISConfig::setHttpServerURL(HttpServer::AdminWeb, "http://127.0.0.1:8");
    EXPECT_EQ(MISConfig::registerPageURL(), "http://127.0.0.1:7/Reg2/regMobile/role/1");
    EXPECT_EQ(MISConfig::resetPasswordPageURL(), "http://127.0.0.1:7/UserPwd/index/");
    EXPECT_EQ(MISConfig::adminLoginPageURL(), "http://127.0.0.1:8/QlSendMesHtml5/");
    setenv("MIS_WEB_SITE_URL", "http://127.0.0.1:9", 1);
    MISConfig::applyEnvironment();
    // The variable is gone before the page is asked for, so the address must have been stored by
    // applyEnvironment() and not looked up again later.
    unsetenv("MIS_WEB_SITE_URL");
    EXPECT_EQ(MISConfig::registerPageURL(), "http://127.0.0.1:9/Reg2/regMobile/role/1");
}

TEST_F(MISConfigTest, TheFeedbackPageFollowsTheEducationCloudServer) {
    MISConfig::setHttpServerURL(HttpServer::EduCloudWeb, "http://127.0.0.1:6");
    EXPECT_EQ(MISConfig::feedbackPageURL(), "http://127.0.0.1:6/feed/feedback");
    // This server address has a path of its own, "/edu", which must stay in front of the page's
    // path.
    setenv("MIS_EDU_WEB_URL", "http://127.0.0.1:5/edu", 1);
    MISConfig::applyEnvironment();
    unsetenv("MIS_EDU_WEB_URL");
    EXPECT_EQ(MISConfig::feedbackPageURL(), "http://127.0.0.1:5/edu/feed/feedback");
    MISConfig::reset();
    EXPECT_NE(MISConfig::feedbackPageURL(), "http://127.0.0.1:5/edu/feed/feedback");
}

TEST_F(MISConfigTest, TheAttendancePageFollowsTheAdministratorsServer) {
    MISConfig::setHttpServerURL(HttpServer::AdminWeb, "http://127.0.0.1:8");
    // The address ends in a bare question mark, ready for a query to be appended.
    EXPECT_EQ(MISConfig::checkInPageURL(), "http://127.0.0.1:8/QlSendMesHtml5/webs/cinAction!in.action?");
}

// Only the shape is checked: length, alphabet and padding. A key with a character lost or a stray
// space fails, while one replaced by another of the same form passes.
TEST_F(MISConfigTest, SignatureKeysHaveTheirForms) {
    EXPECT_TRUE(std::regex_match(MISConfig::kMainAPIAppKey, std::regex(R"([A-Za-z0-9+/]{22}==)")));
    EXPECT_TRUE(std::regex_match(MISConfig::kServiceSignSecret, std::regex(R"([0-9a-f]{40})")));
    EXPECT_TRUE(std::regex_match(MISConfig::kOpenAPIKey, std::regex(R"([0-9a-f]{32})")));
    for (const auto& app : MISConfig::kPartnerSafetyApps)
        EXPECT_TRUE(std::regex_match(app.scheme, std::regex(R"(wx[0-9a-f]{16}:)"))) << app.scheme;
}

TEST_F(MISConfigTest, EnvironmentPointsHttpServersElsewhereUntilReset) {
    // Taken before the environment is applied, so the empty variable below can be compared with
    // the real default.
    const std::string defaultNotice = MISConfig::httpServerURL(HttpServer::NoticeQuery);
    setenv("MIS_API_URL", "http://127.0.0.1:1", 1);
    setenv("MIS_CARE_OPEN_API_URL", "http://127.0.0.1:2/apps/openapi/QlClient", 1);
    setenv("MIS_NOTICE_QUERY_URL", "", 1); // empty: the default stays
    MISConfig::applyEnvironment();
    unsetenv("MIS_API_URL");
    unsetenv("MIS_CARE_OPEN_API_URL");
    unsetenv("MIS_NOTICE_QUERY_URL");

    EXPECT_EQ(MISConfig::httpServerURL(HttpServer::MainAPI), "http://127.0.0.1:1");
    // The partner address has no variable of its own here; it follows the main server because it
    // is derived from it.
    EXPECT_EQ(MISConfig::partnerAppServerURL(), "http://127.0.0.1:1/thirdPartyApp/");
    EXPECT_EQ(MISConfig::httpServerURL(HttpServer::CareOpenAPI), "http://127.0.0.1:2/apps/openapi/QlClient");
    EXPECT_EQ(MISConfig::httpServerURL(HttpServer::NoticeQuery), defaultNotice);

    MISConfig::reset();
    EXPECT_NE(MISConfig::httpServerURL(HttpServer::MainAPI), "http://127.0.0.1:1");
}

} // namespace
