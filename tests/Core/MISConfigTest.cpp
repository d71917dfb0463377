#include "support/AppFixture.h"

#include "Core/MISConfig.h"

#include <cstdlib>

class MISConfigTest : public testsupport::AppFixture {
protected:
    void TearDown() override {
        ::unsetenv("MIS_MESSAGE_HOST");
        ::unsetenv("MIS_MESSAGE_PORT");
        AppFixture::TearDown();
    }
};

TEST_F(MISConfigTest, EnvironmentPointsTheAppAtAnotherMessageServer) {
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
        MISConfig::reset();
        if (c.host) ::setenv("MIS_MESSAGE_HOST", c.host, 1);
        else ::unsetenv("MIS_MESSAGE_HOST");
        if (c.port) ::setenv("MIS_MESSAGE_PORT", c.port, 1);
        else ::unsetenv("MIS_MESSAGE_PORT");
        MISConfig::applyEnvironment();
        const std::string label = std::string(c.host ? c.host : "(unset)") + " " + (c.port ? c.port : "(unset)");
        EXPECT_EQ(MISConfig::messageServerHost(), c.expectedHost.empty() ? defaultHost : c.expectedHost) << label;
        EXPECT_EQ(MISConfig::messageServerPort(), c.expectedPort) << label;
    }
}
