#pragma once
// The sign-in steps shared by the sign-in page (MISLoginViewController) and the sign-in
// panel of the visitor pages (MISAlertLoginView). Each view holds its own flow, whose
// steps are its own named operations (MISSignInFlowHost); the flow reads the typed
// texts and shows its overlays through the view, and the Style holds what tells the
// two views' code buttons apart.
//
// The steps, all on the main thread:
//  1. the password login ("/user/login.do"), whose reply may ask for an SMS code and
//     lists the identities the number and password give access to;
//  2. when asked, a code request ("/user/getVerifyCode.do") and a code check
//     ("/user/checkVerifyCode.do"), both with the ticket the HTTP engine kept;
//  3. the choice of one identity (a sheet when there are several);
//  4. the session-id call ("/sid/updateInfo.do"), which returns "sid" and the
//     identity's "zuq_userid";
//  5. the messaging session's connect, which activates the account and logs in; its
//     refusal comes back as MISNotifyLoginFailed or MISUserActiveFaildNotifaction.
//     A connection refused or closed before the login's answer is made again after the
//     session's backed-off delay (one press is one attempt), for kConnectTimeout seconds
//     from the connect. As they run out the server is tried a last time, however the
//     backoff fell, so that one reachable by then is reached (that attempt has
//     kLastAttemptTime to connect). When that attempt is lost, or a sign-in out on a live
//     connection is (it has until the session's deadline for it), the session is closed,
//     the waits go and the page says that the server cannot be reached
//     (kServerUnreachableText), ready for the next press.
//
// A reply that is not a JSON dictionary is a failed call, shown like a transport
// failure (kUnreadableReplyText), and the sign-in stops there: read tolerantly it
// would look like a success without values.
#include "Platform/ui/UIColor.h"
#include "Protocol/MISRequestWait.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
struct Notification;
class Timer;
} // namespace platform
namespace platform::net {
struct HTTPError;
}
namespace platform::ui {
class UIAlertViewDelegate;
class UIButton;
class UIView;
class UIViewController;
} // namespace platform::ui

class MISMutiIdentifyModel;
class MISSignInFlow;

// What the flow needs of the view it signs in from; the view holds its flow here and
// takes the flow's steps as its own operations.
class MISSignInFlowHost {
public:
    virtual ~MISSignInFlowHost() = default;
    MISSignInFlow& flow() { return *flow_; }
    // The steps of MISSignInFlow, named as the view's own operations.
    void doLogin();
    void loginWithVerifyCode();
    void handlerMutiIdentity();
    void selectMoreIdentity();
    void write2Setting();
    void loginAndGetSid();
    void doLoginTCP();
    void doFetchVerifyCode();

    // The texts of the phone, password and code fields.
    virtual std::string signInPhoneText() = 0;
    virtual std::string signInPasswordText() = 0;
    virtual std::string signInCodeText() = 0;
    // Editing ends and the view returns to rest (the press's second step).
    virtual void viewEndEdit() = 0;
    // The code field gives up the keyboard before a code is requested.
    virtual void resignCodeField() = 0;
    // The press signed out and stored the typed number and password in MISSetting.
    virtual void didStoreCredentials() {}
    // Where the identity sheet is shown.
    virtual std::shared_ptr<platform::ui::UIView> identitySheetView() = 0;
    // The delegate of the code notice: its dismissal opens the code row and asks for a code.
    virtual std::shared_ptr<platform::ui::UIAlertViewDelegate> codeNoticeDelegate() = 0;
    // The screen whose own view carries the flow's waits and toasts (the screen
    // overlays); nullptr puts them on the key window (Utils).
    virtual platform::ui::UIViewController* overlayScreen() { return nullptr; }

protected:
    // Made by the view once a shared pointer holds it.
    std::shared_ptr<MISSignInFlow> flow_;
};

class MISSignInFlow : public std::enable_shared_from_this<MISSignInFlow> {
public:
    struct Style {
        // The code button's title while the count runs; "%@" stands for the seconds.
        std::string countdownTitleFormat;
        // The code button's background while idle.
        platform::ui::UIColor idleColor;
        // A code is asked for the number in the phone field; otherwise for the number
        // the last login press stored in MISSetting.
        bool codeForPhoneField = false;
    };

    // The SMS-code countdown shared by every sign-in view: 60 seconds under id 1000.
    static constexpr uint64_t kVerifyCodeTaskID = 1000;
    static constexpr int64_t kVerifyCodeSeconds = 60;
    static constexpr std::string_view kIdleCodeTitle = "免费获取验证码";
    static constexpr std::string_view kLoggingInText = "登录中...";
    static constexpr std::string_view kUnreadableReplyText = "服务器返回的数据无法识别";
    // The most identities a sign-in reply offers: the sheet shows a button for each, and
    // no real account comes near (a longer list keeps its first ones).
    static constexpr size_t kMaxIdentities = 24;
    // Seconds the sign-in keeps trying to reach the message server: as long as the
    // session waits for a server that has gone silent.
    static constexpr double kConnectTimeout = 30;
    // Seconds the last attempt, made as kConnectTimeout runs out, has to connect: a
    // server that is there accepts well within them.
    static constexpr double kLastAttemptTime = 5;
    static constexpr std::string_view kServerUnreachableText = "无法连接服务器，请稍后重试";

    static std::shared_ptr<MISSignInFlow> create(std::weak_ptr<MISSignInFlowHost> host, Style style);
    ~MISSignInFlow();
    MISSignInFlow(const MISSignInFlow&) = delete;
    MISSignInFlow& operator=(const MISSignInFlow&) = delete;

    // ---- State (the sign-in view's) ---------------------------------------------------
    // A code step is pending: the next press checks the typed code instead of sending
    // the password login.
    bool isHasVerfyCode = false;
    // The role sent to the HTTP API: 1 teacher, 2 parent, 3 student.
    int64_t role = 1;
    static constexpr int64_t kParentRole = 2;
    static constexpr int64_t kStudentRole = 3;
    // One row text per identity of the last password reply, in reply order.
    std::vector<std::string> identityArray;
    // The identity dictionaries ("result") of the last password reply.
    std::vector<nlohmann::json> resultArray;
    // The "ticket" of the last password reply; empty when it had none.
    std::string ticket;
    // The identity being signed in.
    std::shared_ptr<MISMutiIdentifyModel> currentIdentify;

    // ---- The steps ------------------------------------------------------------------------
    // The login button: analytics, end of editing, the checks (network, phone, phone
    // form, password; each failure a toast that ends the press), the sign-out of any
    // earlier session, the typed number and password into MISSetting, then the code
    // check while a code step is pending, else the password login.
    void doLogin();
    // The code check with the typed code; success goes on with the identity step.
    void loginWithVerifyCode();
    // Several identities: the sheet; otherwise the only one (or one without values).
    void handlerMutiIdentity();
    // The sheet of identityArray and "取消"; a pick signs that identity in ("0" as its
    // zuq_userid when it has none), cancel does nothing.
    void selectMoreIdentity();
    // MISSetting.mutiIdentifyModel = currentIdentify.
    void write2Setting();
    // The session-id call for currentIdentify, under the key window's wait overlay;
    // "sid" (without line feeds) and "zuq_userid" are stored before the result is read.
    void loginAndGetSid();
    // The messaging session connects (and then activates and logs in), tried again
    // until the login's answer or kConnectTimeout: on the session's backoff, not while
    // the network is away, and at once when it comes back.
    void doLoginTCP();
    // Whether the sign-in is still trying to reach the message server.
    bool isConnectingToServer() const { return connectDeadline_ != nullptr; }
    // The pending retry of the connection, or nullptr.
    const std::shared_ptr<platform::Timer>& connectRetry() const { return connectRetry_; }
    // The code request: "提示" alerts for an empty or malformed phone field; on success
    // the countdown starts and "验证码已发送到您的手机上" shows.
    void doFetchVerifyCode();
    // A refused activation or login: the wait overlay goes and the server's text shows.
    void loginFaildNotifaction(const platform::Notification& note);

    // ---- The code button ----------------------------------------------------------------------
    // Registers the countdown with a block that holds the button weakly; registering
    // again takes over a running count (the button shows the seconds left at once).
    void bindCountdown(const std::shared_ptr<platform::ui::UIButton>& button);
    // The button's look for n remaining seconds: while n is not 0 the title of the
    // style's format (normal and disabled), grey RGB 147, 160, 174, disabled; at 0
    // "免费获取验证码", the idle colour, enabled.
    void showCountdown(platform::ui::UIButton& button, int64_t seconds) const;
    // Ends a count: the task stops without a tick and the button shows its idle look.
    void resetCountdown(platform::ui::UIButton& button) const;

    // "name,role,mobile,school": the role label "家长" (role 2), "学生" (role 3), else
    // "老师", and "管理员" whenever the identity is an administrator.
    static std::string identityRowText(const MISMutiIdentifyModel& identity, int64_t role);

    const Style& style() const { return style_; }

private:
    MISSignInFlow(std::weak_ptr<MISSignInFlowHost> host, Style style);

    void passwordLoginReplied(const std::string& data);
    // The connection made at sign-in: waited for until the session's answer to the
    // activation or login; a loss makes it again after the session's reconnect delay.
    // The session's sign-in wait; a retry keeps the session's reconnect backoff.
    void awaitConnection(bool retry = false);
    void connectionLost();
    void retryConnection();
    // No attempt while the network is away; one at once when it comes back.
    void networkChanged();
    // The login was answered (or refused): nothing more to try.
    void endConnectAttempt();
    // kConnectTimeout passed without an answer. The sign-in out on a connection within the
    // session's deadline is waited for (the flow gives up when it is lost); otherwise the
    // last attempt is made (an attempt under way is that attempt), or, with the network
    // away or the last attempt made, the flow gives up.
    void connectTimedOut();
    void armConnectDeadline(double seconds);
    // The session is closed, the waits go and the page says the server cannot be reached.
    void giveUpConnecting();
    void sidReplied(const std::string& data);
    // A reply a step goes on with: a dictionary whose "error_code" is 0. Any other shows
    // its alert (kUnreadableReplyText, or the reply's "error_msg") and ends the step.
    static bool acceptedReply(const std::string& data);
    // A step's transport failure: the flow's wait goes (and the key window's with it
    // when `windowWaitToo`), then the error's description shows.
    std::function<void(const platform::net::HTTPError&)> transportFailureHandler(bool windowWaitToo = false);

    // The host screen whose view carries the flow's overlays, held with its host;
    // nullptr when they are the key window's.
    std::shared_ptr<platform::ui::UIViewController> overlayScreen() const;
    // The flow's own overlays are the key window's (so the session-id step's wait is one of them).
    bool overlaysOnWindow() const;
    void showWaitMessage(const std::string& message);
    void showWait();
    void hideWait();
    // The session-id step's wait is always the key window's: hidden here when the
    // flow's own overlays are the screen's.
    void hideWindowWait();
    void showErrorMessage(const std::string& message);
    void showSucessMessage(const std::string& message);

    std::weak_ptr<MISSignInFlowHost> host_;
    Style style_;
    MISRequestWait connectWait_;
    std::shared_ptr<platform::Timer> connectDeadline_;
    // The time ran out and the last attempt was made: its loss ends the sign-in.
    bool lastAttempt_ = false;
    std::shared_ptr<platform::Timer> connectRetry_;
};
