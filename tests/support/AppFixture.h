#pragma once
// The fresh-app fixture: every test starts with empty Documents/Library/tmp
// folders of its own, every singleton dropped, and the manual clock.
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace testsupport {

// A fixed start time for the manual clock: 2023-11-14 22:13:20 UTC.
inline constexpr double kStartTime = 1700000000.0;
// The device's time zone in every test, so that dates format the same on any
// machine: kStartTime is 2023-11-15 06:13:20 (a Wednesday) there.
inline constexpr const char* kTestTimeZone = "Asia/Shanghai";

// Where every server points until a test points it at one of its fakes: a port on
// loopback that nothing listens on, so no test ever reaches beyond this machine and
// whatever is sent unasked fails at once.
inline constexpr const char* kClosedServerHost = "127.0.0.1";
inline constexpr int kClosedServerPort = 9;
inline constexpr const char* kClosedServerURL = "http://127.0.0.1:9";

// The driver's snapshot of the main page as a sign-in or an automatic login leaves it:
// the 互动 tab chosen, its message page shown with the list's rows given (what lies
// in its table after the quick-send bar: the sections a new user's list has).
inline std::string signedInMainPageSnapshot(const std::string& rows, bool offline = false) {
    return std::string("window 375x667\n"
                       "  screen (MISMainViewController)\n"
                       "    nav (MISNavigationViewController)\n"
                       "      navbar \"互动\"\n"
                       "        button label=\"更多\" image=\"NavigationAndTabBar.bundle/NavigationButtonFuction\"\n"
                       "        button label=\"设置\" image=\"NavigationAndTabBar.bundle/NavigationButtonSetting\"\n"
                       "      screen (MISMessageViewController) \"互动\"\n"
                       "        table\n") +
           (offline ? "          image \"Errorbar_bg.png\"\n"
                      "          image \"Error_icon.png\"\n"
                      "          label \"无法连接，请检查网络\"\n"
                    : "") +
           "          view (MISShortcutView)\n"
           "            view (MISShortcutViewItem)\n"
           "              button label=\"通知\" image=\"MISNotification.bundle/SendNotification\"\n"
           "              label \"通知\"\n"
           "            view (MISShortcutViewItem)\n"
           "              button label=\"作业\" image=\"MISNotification.bundle/SendHomeWork\"\n"
           "              label \"作业\"\n"
           "            view (MISShortcutViewItem)\n"
           "              button label=\"评语\" image=\"MISNotification.bundle/SendEvalutaion\"\n"
           "              label \"评语\"\n"
           "            view (MISShortcutViewItem)\n"
           "              button label=\"聊天\" image=\"MISNotification.bundle/SendChat\"\n"
           "              label \"聊天\"\n" +
           rows +
           "        searchbar\n"
           "          field\n"
           "    tabbar\n"
           "      tab \"精选\"\n"
           "      tab \"互动\" selected\n"
           "      tab \"校园\"\n"
           "      tab \"学习\"\n";
}
// The rows of a list that holds nothing, and of one whose user has no avatar.
inline constexpr const char* kEmptyListRows = "          header 0 (MISContactHeaderView)\n"
                                              "            image \"TableViewSectionTitleBg\"\n"
                                              "            label \"今天的消息\"\n"
                                              "          cell 0.0\n"
                                              "            label \"今天还没有消息噢，您要发一条吗？\"\n"
                                              "            button \"发通知\" image=\"bitmap 1x1\"\n";
inline constexpr const char* kNoAvatarEmptyListRows = "          header 0 (MISContactHeaderView)\n"
                                                      "            image \"TableViewSectionTitleBg\"\n"
                                                      "            label \"提示\"\n"
                                                      "          cell 0.0\n"
                                                      "            image \"Avatar_default_medium.png\"\n"
                                                      "            label \"设置一下头像，让家长和好友更容易认出您\"\n"
                                                      "          header 1 (MISContactHeaderView)\n"
                                                      "            image \"TableViewSectionTitleBg\"\n"
                                                      "            label \"今天的消息\"\n"
                                                      "          cell 1.0\n"
                                                      "            label \"今天还没有消息噢，您要发一条吗？\"\n"
                                                      "            button \"发通知\" image=\"bitmap 1x1\"\n";

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The test's private root folder (Documents, Library, tmp under it).
    const std::string& root() const { return root_; }

    // Runs the main loop until nothing due now is left.
    static void drain();
    // Runs the main loop in real time until `pred` holds (for real I/O); false on time-out.
    // The default is long: a passing test returns as soon as `pred` holds, and a machine
    // running every test at once under the sanitizers can take seconds for one reply.
    static bool runUntil(const std::function<bool()>& pred, double realSeconds = 20.0);
    // Moves the manual clock, firing due timers in order.
    static void advance(double seconds);

    // Simulates a restart of the app: drops every singleton and loop state but keeps the files.
    static void restartApp();

private:
    std::string root_;
};

// Resets the whole process-wide state to a fresh app in `root` (used by AppFixture).
void resetAppState(const std::string& root);
// Points every HTTP server and the message server at the closed loopback port.
void pointServersAtClosedPort();

} // namespace testsupport
