#pragma once
// The profile screens over a signed-in session: a teacher connected to the fake message
// server, a navigation stack to push the screens on, and helpers for the profile updates
// 0x1261 the server receives and the replies 0x1262 it sends back.
#include "Protocol/SessionTestSupport.h"
#include "support/WaitProbe.h"

#include "Platform/ui/UINavigationController.h"
#include "Shell/MISViewController.h"

#include <string>
#include <vector>

namespace profiletest {

using namespace sessiontest;

class ProfileFixture : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        signedInTeacher();
        connect();
        server->clearRequests();
        posted.clear();
        home = MISViewController::create();
        home->setTitle("我");
        nav = platform::ui::UINavigationController::initWithRootViewController(home);
        show(nav);
    }

    template <class Page> std::shared_ptr<Page> open(std::shared_ptr<Page> page) {
        nav->pushViewController(page, true);
        driver.settle();
        return page;
    }

    // The bodies of the first `count` profile updates the server received, each as
    // requestHex shows it; waits until they are there.
    std::vector<std::string> updates(size_t count) {
        EXPECT_TRUE(runUntil([&] { return server->requestCount(0x1261) >= count; })) << "waiting for 0x1261";
        std::vector<std::string> bodies;
        for (const auto& r : server->requestsWithCode(0x1261))
            bodies.push_back(testsupport::toHex(r.bytes));
        return bodies;
    }
    // No further update reaches the server: a marker request sent after everything asked
    // so far arrives, and the count is still `count`.
    void expectNoMoreUpdatesThan(size_t count) {
        ASSERT_TRUE(testsupport::requestsFlushed(*server));
        EXPECT_EQ(server->requestCount(0x1261), count);
    }
    static std::string update(uint8_t type, const std::vector<uint8_t>& value) {
        return requestHex(0x1261, std::vector<uint8_t>{type} + value);
    }

    // The server confirms an update of the type, or refuses it.
    void confirm(uint8_t type, const std::vector<uint8_t>& extra = {}) {
        reply(0x1262, 0, std::vector<uint8_t>{type} + extra);
    }
    void refuse() { reply(0x1262, 7, errorText("修改失败")); }

    std::shared_ptr<MISViewController> home;
    std::shared_ptr<platform::ui::UINavigationController> nav;
};

} // namespace profiletest
