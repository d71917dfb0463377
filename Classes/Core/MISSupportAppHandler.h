#pragma once
// Keeps a partner app's authorisation request until a user is signed in and
// connected, asks the server whether the partner may be authorised for that user,
// and, when it agrees, answers the partner app with the user's name, user id and a
// one-way token of the mobile number.
//
// One shared instance, registered for the login notifications of the session: a
// successful login handles the kept request at once, a failed one shows the server's
// text. A request that arrives while a session is ready (auto-login on, the main page
// shown, connected) is handled one second later. Only a reply that is JSON with
// "status" 0 authorises, and only the app the server authorised (the "appID" of
// the request's parameters) is answered: a request whose own appID names another
// app is refused like an unauthorised one. The request is answered at most once.
// Main thread only.
#include <memory>
#include <string>

namespace platform {
struct Notification;
}

class ZUQRequest;

class MISSupportAppHandler : public std::enable_shared_from_this<MISSupportAppHandler> {
public:
    // Seconds from a request arriving during a ready session to its handling.
    static constexpr double kHandleDelay = 1.0;

    // The shared instance, created on first use with its login observers.
    static std::shared_ptr<MISSupportAppHandler> handler();
    virtual ~MISSupportAppHandler();
    MISSupportAppHandler(const MISSupportAppHandler&) = delete;
    MISSupportAppHandler& operator=(const MISSupportAppHandler&) = delete;

    // The request waiting to be handled; a newer request replaces it.
    std::shared_ptr<ZUQRequest> request;

    // Keeps `request` and handles it once a session is ready.
    virtual void retainRequest(const std::shared_ptr<ZUQRequest>& request);
    // Asks the server about the kept request when it is of type 1 and not already
    // being asked about; anything else is left as it is.
    void handleZUQRequest();
    // Builds the success response for `request` and opens the partner app with it.
    void sendResponseForDemoRequest(const std::shared_ptr<ZUQRequest>& request);
    // A login succeeded: hides the wait overlay and handles the kept request.
    void loginSucessNotifaction(const platform::Notification& notification);
    // A login failed: hides the wait overlay and shows the server's text.
    void loginFaildNotifaction(const platform::Notification& notification);

    // The answer's JSON text: "user_name", "userId", "mobile" and "xxx_app_name", in
    // that order, written by a JSON writer (so any text stays one string value).
    static std::string responseStringWith(const std::string& userName, int64_t userId, const std::string& mobile,
                                          const std::string& appName);
    // The one-way token of a mobile number: 32 lower-case hex digits, the same for the
    // same number on every device; empty when the cipher fails.
    static std::string mobileTokenWith(const std::string& phoneNumber);
    // Whether an authentication reply agrees: JSON whose "status" is the number 0 or a
    // text of the whole number 0. An empty body, one that is not JSON or one without
    // "status" refuses.
    static bool isAuthorisedReply(const std::string& data);
    // A text of the request's parameters ("requestString", JSON): empty when it is
    // missing or the parameters are unreadable.
    static std::string requestParameter(const ZUQRequest& request, const std::string& key);
    // The app the server is asked to authorise: the "appID" of the parameters.
    static std::string authorisedAppID(const ZUQRequest& request);

protected:
    MISSupportAppHandler() = default;

private:
    // Auto-login on, the main page is the root, and the session is connected.
    static bool isSessionReady();
    void authorisationReplied(const std::shared_ptr<ZUQRequest>& asked, const std::string& data);
    void authorisationFailed(const std::shared_ptr<ZUQRequest>& asked);

    // The request whose authorisation is at the server, or nullptr.
    std::shared_ptr<ZUQRequest> asking_;
};
