#pragma once
// The one owner of the messaging session and the dispatcher of every packet.
// Requests are fire-and-forget; replies come back as notifications. Where several
// requesters share one reply notification, the requester sets itself as
// `currentUser` and observers act only while they are it.
//
// The request methods are virtual so that a stand-in can take the session's place
// (platform::Singletons::set) where the session itself is not under test.
#include <cstdint>
#include <memory>
#include <string_view>

class MISUserInfoGetProtocol;

// A TCP login was refused; object: the server's error text.
inline constexpr std::string_view MISNotifyLoginFailed = "MISNotifyLoginFailed";
// An account activation was refused; object: the server's error text.
inline constexpr std::string_view MISUserActiveFaildNotifaction = "MISUserActiveFaildNotifaction";
// Object: the decoded activation reply (std::shared_ptr<MISUserActiveProtocol>).
inline constexpr std::string_view MISNotifyUserActive = "MISNotifyUserActive";
// Object: the decoded profile reply 0x1238 (std::shared_ptr<MISUserInfoGetProtocol>).
inline constexpr std::string_view MISNotifyGetUserInfo = "MISNotifyGetUserInfo";
// Object: the decoded topic-count reply 0x1260 (std::shared_ptr<MISHomePageTopicCountProtocol>).
inline constexpr std::string_view MISNotifyGetHomePageTopicCount = "MISNotifyGetHomePageTopicCount";

class MISMessageHandler {
public:
    // The shared instance, created on first use.
    static std::shared_ptr<MISMessageHandler> handler();
    virtual ~MISMessageHandler() = default;
    MISMessageHandler(const MISMessageHandler&) = delete;
    MISMessageHandler& operator=(const MISMessageHandler&) = delete;

    // The requester tag (see the top of this file). Weak: a requester that has
    // gone away leaves it empty.
    std::weak_ptr<const void> currentUser;
    // Whether `object` is the requester that set itself as currentUser last.
    bool isCurrentUser(const void* object) const;

    // 0x1257 with an empty token: the server forgets this device's push token.
    virtual void clearDeviceToken();
    // 0x1103: the sign-out command.
    virtual void logout();
    // Stops the reconnect timer, then closes the transport.
    virtual void disconnect();
    // 0x1237: the profile of body.userID.
    virtual void getUserInfo(const std::shared_ptr<MISUserInfoGetProtocol>& body);
    // 0x1259: the forum topic count of a user.
    virtual void getUserTopicCountWithUserId(int64_t userId);

protected:
    MISMessageHandler() = default;
};
