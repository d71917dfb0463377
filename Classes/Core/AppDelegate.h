#pragma once
// The application delegate: the launch sequence, the window and the root page loaders,
// push registration, incoming URLs, and the move to the background and back. The
// loaders are the only way other parts of the system switch the window's root page;
// each replaces the root only when it is not already that kind of page (a subclass
// counts).
#include "Core/ZUQClientApiDelegate.h"
#include "Platform/sdk/WXApi.h"
#include "Platform/ui/UIApplication.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class MISTipsMessage;

namespace platform::ui {
class UIViewController;
}

class AppDelegate : public platform::ui::UIApplicationDelegate,
                    public ZUQClientApiDelegate,
                    public platform::sdk::WXApiDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
public:
    // ---- Launch ----------------------------------------------------------------------
    // The launch sequence: makes every folder the app keeps a real folder of its own
    // (what stood in its place set aside), empties the URL cache, checks the version,
    // hands a launch URL to the app-to-app exchange (after the version check, so that a
    // request never meets the user of an earlier version), starts the outside services,
    // the task scheduler, the voice recorder and the reachability monitor, loads the current user and the
    // remembered logins, clears the badge, applies the appearance, creates the window,
    // registers with the sharing SDK and WeChat, lets the splash show once, installs
    // the guide (only when no flag file was there: one that could not be read is no
    // first start) or the start page and shows the window. Returns true.
    bool didFinishLaunchingWithOptions(platform::ui::UIApplication& application,
                                       const platform::ui::LaunchOptions& options) override;
    // When the user default "version" is not the bundle's short version string, deletes
    // the "Users" and "Cache" folders (every database, flag and media file) and stores
    // the bundle's string: nothing is ever carried over from another version. Only a
    // version read from the preferences, or preferences truly absent from a folder that
    // was one (a new install), wipes: preferences that could not be read (damaged, or a
    // folder on their way no folder) keep the data, and the version is marked again.
    virtual void markCurrentVersion();

    // ---- Root pages ------------------------------------------------------------------
    // The start-page decision. With auto-login: the web session id, then the splash
    // page while it may show, else connect, load the contacts and show the main page.
    // Without: the splash page while it may show, else the sign-in page.
    virtual void loadPages();
    // The guide pages, always.
    virtual void loadGuidePage();
    virtual void loadSplashPage();
    virtual void loadLoginPage();
    virtual void loadVisitorMainPage();
    // The main tab page, unless it is the root already; only when it is installed does
    // the pop-up ad go over it and the web session id and the school notices load.
    virtual void loadMainPage();
    // The first-sync page with `progress` (0.0 to 1.0), installed unless it or the main
    // page is the root; while the main page is the root nothing changes.
    virtual void loadSycContactPage(double progress);
    // The sign-in page when it is the root, else the top page of the main tab page's
    // selected tab; nullptr on any other root.
    std::shared_ptr<platform::ui::UIViewController> currentViewController() const;

    // ---- Services ----------------------------------------------------------------------
    // Asks the main API for the web session id of the current phone number while none
    // is stored and none is being asked for that number. A reply with "error_code" 0
    // stores "sid" without its line feeds, unless the current user's number has changed
    // meanwhile; any other reply is ignored; a failed request shows its description in
    // an alert.
    virtual void getSid();
    // The main API's answer to the web session id request (see getSid).
    void sidReplyReceived(const std::string& data);
    // The notice recipient tree, then the received notices.
    virtual void getNoticeContactAndReceivedMessage();
    // Asks the system for push notifications (badge, sound and alert).
    virtual void registerForRemoteNotification();
    // The splash page may show once in this run.
    virtual void resetHasShowedSplashView();
    // The sharing SDK under its key, with WeChat connected and imported.
    virtual void shareToOthersPlatform();
    virtual void reigisterForShare();
    // WeChat's SDK under the app id and "QLTeacherPVL".
    virtual void registerAppToWX();

    // Parses a reply of the sent-notice list ({"status", "message", "result"}): for
    // status 0, one notice of session type 4 per dictionary of "result" in reply
    // order, stored together and returned (empty when there are none). A body that
    // is no JSON dictionary, or any other status, gives nullopt and stores nothing.
    std::optional<std::vector<std::shared_ptr<MISTipsMessage>>> handlerNoticeMessageWithData(const std::string& data);

    // ---- The platform's callbacks --------------------------------------------------------
    // The token goes to the current user and on to the message server.
    void didRegisterForRemoteNotificationsWithDeviceToken(platform::ui::UIApplication& application,
                                                          const std::string& deviceToken) override;
    // Offered to the app-to-app exchange, then to WeChat; the sharing SDK's answer is returned.
    std::optional<bool> openURL(platform::ui::UIApplication& application, const std::string& url,
                                const std::string& sourceApplication, const std::any& annotation) override;
    // The older hand-off: the sharing SDK alone answers.
    std::optional<bool> handleOpenURL(platform::ui::UIApplication& application, const std::string& url) override;
    // A voice recording in progress is discarded.
    void applicationDidEnterBackground(platform::ui::UIApplication& application) override;
    void applicationWillEnterForeground(platform::ui::UIApplication& application) override;

    // A partner app's request, kept until a user is signed in and connected.
    void onRequest(const std::shared_ptr<ZUQRequest>& request) override;

private:
    // Makes `page` the window's root; the previous root is dropped.
    void installRootPage(const std::shared_ptr<platform::ui::UIViewController>& page);
    void sidRequestEnded(const std::string& phoneNumber);

    // The phone number whose web session id is being asked for, while a request is out.
    std::optional<std::string> sidRequestedFor_;
};
