// The operating system's side of the life cycle: which notifications the application
// posts, in which order around the delegate's calls.
#include "support/AppFixture.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/UIApplication.h"

#include <string>
#include <vector>

namespace lifecycletest {
using namespace platform::ui;

namespace {

// Delegate calls and notifications go into this one list, so their order relative to each other
// can be compared.
struct Recorder {
    std::vector<std::string> seen;
};

// Holds only a reference, so the recorder has to outlive the delegate handed to launch().
struct RecordingDelegate : UIApplicationDelegate {
    explicit RecordingDelegate(Recorder& r) : recorder(r) {}
    bool didFinishLaunchingWithOptions(UIApplication&, const LaunchOptions&) override {
        recorder.seen.push_back("delegate didFinishLaunching");
        return true;
    }
    void applicationDidBecomeActive(UIApplication&) override { recorder.seen.push_back("delegate didBecomeActive"); }
    Recorder& recorder;
};

class UIApplicationLifeCycleTest : public testsupport::AppFixture {};

} // namespace

TEST_F(UIApplicationLifeCycleTest, LaunchPostsDidFinishLaunchingAfterTheDelegateAndBeforeBecomingActive) {
    Recorder r;
    auto& center = platform::NotificationCenter::defaultCenter();
    // The recorder's address is the key that removeObserver takes below, and this one block hears
    // each of the notifications expected in the test.
    center.addObserver(&r, {}, [&r](const platform::Notification& n) { r.seen.push_back(n.name); });
    UIApplication::sharedApplication()->launch(std::make_shared<RecordingDelegate>(r));
    EXPECT_EQ(r.seen, (std::vector<std::string>{"delegate didFinishLaunching",
                                                "UIApplicationDidFinishLaunchingNotification",
                                                "delegate didBecomeActive",
                                                "UIApplicationDidBecomeActiveNotification"}));
    // Emptied so that the next comparison covers the memory warning alone; the delegate overrides
    // nothing that would record it.
    r.seen.clear();
    UIApplication::sharedApplication()->receiveMemoryWarning();
    EXPECT_EQ(r.seen, (std::vector<std::string>{"UIApplicationDidReceiveMemoryWarningNotification"}));
    // The block refers to the local r, so it has to leave the shared center before r is destroyed.
    center.removeObserver(&r);
}

} // namespace lifecycletest
