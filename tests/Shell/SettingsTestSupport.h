#pragma once
// The settings screens over a signed-in session: the profile screens' fixture with the
// app's own navigation container (drag-back included), and helpers to read rows, tap
// them, flip their switches and read the requests the server received.
#include "Shell/ProfileTestSupport.h"
#include "support/WaitProbe.h"

#include "Platform/ui/Snapshot.h"
#include "Platform/ui/UISwitch.h"
#include "Platform/ui/UITableView.h"
#include "Shell/MISNavigationViewController.h"
#include "Shell/MISTableViewController.h"

#include <string>
#include <vector>

namespace settingstest {

using namespace profiletest;

class SettingsFixture : public ProfileFixture {
protected:
    void SetUp() override {
        ProfileFixture::SetUp();
        // The app's container, so the drag-back gesture is there as in the app.
        home = MISViewController::create();
        home->setTitle("我");
        nav = MISNavigationViewController::initWithRootViewController(home);
        show(nav);
    }

    static platform::ui::NSIndexPath at(int64_t section, int64_t row) {
        return platform::ui::NSIndexPath::indexPathForRow(row, section);
    }
    // The row as the snapshot prints it.
    std::string rowText(const std::shared_ptr<MISTableViewController>& page, int64_t section, int64_t row) {
        driver.settle();
        auto cell = page->table()->cellForRowAtIndexPath(at(section, row));
        return cell ? platform::ui::Snapshot::ofView(*cell) : "(none)";
    }
    // Every row of the page, one snapshot after the other.
    std::string rows(const std::shared_ptr<MISTableViewController>& page) {
        driver.settle();
        std::string all;
        auto table = page->table();
        for (int64_t s = 0; s < table->numberOfSections(); ++s)
            for (int64_t r = 0; r < table->numberOfRowsInSection(s); ++r) all += rowText(page, s, r);
        return all;
    }
    void tapRow(const std::shared_ptr<MISTableViewController>& page, int64_t section, int64_t row) {
        driver.tapRow(page->table(), at(section, row));
    }
    // Flips the switch of the row as a person would.
    void toggleRow(const std::shared_ptr<MISTableViewController>& page, int64_t section, int64_t row) {
        driver.settle();
        auto cell = page->table()->cellForRowAtIndexPath(at(section, row));
        ASSERT_TRUE(cell) << "no row " << section << "." << row;
        driver.toggle(driver.get(platform::ui::Driver::byKind<platform::ui::UISwitch>().within(cell)));
    }

    // The bodies of every request of the code sent so far, each as requestHex shows it:
    // a marker request sent now arrives after all of them.
    std::vector<std::string> requestsOf(int16_t code) {
        EXPECT_TRUE(testsupport::requestsFlushed(*server)) << "waiting for the marker";
        std::vector<std::string> bodies;
        for (const auto& r : server->requestsWithCode(code)) bodies.push_back(testsupport::toHex(r.bytes));
        return bodies;
    }
};

} // namespace settingstest
