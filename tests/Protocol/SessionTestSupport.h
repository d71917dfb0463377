#pragma once
// A signed-in-able app talking to the fake message server over loopback TCP: the
// real session, the real current user and store, the app's own delegate with the
// window of the screen fixture, and stand-ins for the data handlers the session
// calls on.
#include "support/FakeMessageServer.h"
#include "support/Hex.h"
#include "support/UIFixture.h"

#include "Core/AppDelegate.h"
#include "Core/MISSetting.h"
#include "Data/Chat/MISSyncSessionManager.h"
#include "Data/Chat/SessionInfo.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Forum/MISNoticeDataHandler.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Platform/Singletons.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIViewController.h"
#include "Platform/ui/UIWindow.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/MISMessagePacket.h"
#include "Protocol/MISNetworkMonitor.h"
#include "Protocol/SignIn/MISUserActiveProtocol.h"
#include "Shell/MISMainViewController.h"

#include <algorithm>
#include <any>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sessiontest {

inline constexpr int64_t kTeacherId = 42;
inline constexpr char kTeacherPhone[] = "13800000001";
inline constexpr char kPassword[] = "pa55word";

struct StubContacts : MISContactDataHandler {
    bool available = false;
    int loads = 0;
    bool isAvailable() const override { return available; }
    void loadContact() override { ++loads; }
};

// With `stored`, the device holds one cloud session whose first page is stored (linked
// to no conversation): the cloud-history step has nothing to fetch.
struct StubSessions : MISSyncSessionManager {
    bool stored = false;
    void loadSessions() override {
        if (!stored || !sessions.empty()) return;
        auto downloaded = SessionInfo::create();
        downloaded->topicId = 0;
        sessions.push_back(downloaded);
    }
};

struct StubNotices : MISNoticeDataHandler {
    int reloads = 0;
    void reloadData() override { ++reloads; }
};

// The app's delegate without the web session id request that showing the main page
// makes: a failed request would put an alert over the session's own.
struct SessionAppDelegate : AppDelegate {
    void getSid() override {}
};

// The bytes that `write` appends to an empty packet.
inline std::vector<uint8_t> bytesOf(const std::function<void(MISMessagePacket&)>& write) {
    MISMessagePacket packet;
    write(packet);
    return packet.data();
}

// The body of a login reply 0x1102.
struct LoginReply {
    int8_t bSynSign = 0;
    int8_t hiden = 0;
    std::string lastDeviceId;
    int64_t lastLoginTime = 0;
    int8_t bSynContactSign = 0;
    int32_t userstatus = 0;

    std::vector<uint8_t> body() const {
        return bytesOf([&](MISMessagePacket& p) {
            p.appendLong(kTeacherId);
            p.appendInt(120); // exp
            p.appendInt(3);   // level
            p.appendByte(bSynSign);
            p.appendByte(hiden);
            p.appendUTF8String(lastDeviceId);
            p.appendLong(lastLoginTime);
            p.appendByte(0); // bSameDevice
            p.appendInt(0);  // relation
            p.appendByte(bSynContactSign);
            p.appendInt(userstatus);
            p.appendByte(1); // role
        });
    }
};

// The body of an activation reply 0x1202 for a teacher without teaching records or favourites.
inline std::vector<uint8_t> activationBody(int64_t userId = kTeacherId) {
    return bytesOf([&](MISMessagePacket& p) {
        p.appendLong(userId);
        p.appendUTF8String("王老师");
        p.appendInt(120);
        p.appendInt(3);
        p.appendByte(2);
        p.appendUTF8String("教书育人");
        p.appendUTF8String("http://a/big.jpg#http://a/small.jpg");
        p.appendUTF8String("1985-06-01");
        p.appendByte(1);  // role
        p.appendInt(0);   // isCharge
        p.appendInt(0);   // isMaster
        p.appendInt(0);   // teaching records
        p.appendInt(0);   // favourites
    });
}

// A reply or push packet: code, result code, then the body.
inline std::shared_ptr<MISMessagePacket> packetOf(int16_t code, int16_t resultCode = 0, std::vector<uint8_t> body = {}) {
    auto packet = testsupport::FakeMessageServer::replyPacket(code, resultCode);
    packet->appendData(body);
    return packet;
}

// The bytes of `text` as a string field (an error text, a body's text field).
inline std::vector<uint8_t> field(const std::string& text) {
    return bytesOf([&](MISMessagePacket& p) { p.appendUTF8String(text); });
}
inline std::vector<uint8_t> errorText(const std::string& text) { return field(text); }

// Bytes one after the other.
inline std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A request as the server records it, in hex: the code, the version 1.5 and the body,
// byte for byte (the server takes the frame's padding off).
inline std::string requestHex(int16_t code, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> bytes{static_cast<uint8_t>(static_cast<uint16_t>(code) >> 8), static_cast<uint8_t>(code & 0xFF)};
    for (uint8_t b : testsupport::hex("3F F8 00 00 00 00 00 00")) bytes.push_back(b);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return testsupport::toHex(bytes);
}

class SessionFixture : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        server = std::make_unique<testsupport::FakeMessageServer>();
        server->useForMessageServer();
        app = std::make_shared<SessionAppDelegate>();
        app->window = window;
        installApp();
    }

    // Hands the app its delegate and the stand-in data handlers, then makes the session and
    // records what it announces: at set-up, and again after a simulated relaunch.
    void installApp() {
        platform::ui::UIApplication::sharedApplication()->setDelegate(app);
        contacts = std::make_shared<StubContacts>();
        sessions = std::make_shared<StubSessions>();
        notices = std::make_shared<StubNotices>();
        platform::Singletons::set<MISContactDataHandler>(contacts);
        platform::Singletons::set<MISSyncSessionManager>(sessions);
        platform::Singletons::set<MISNoticeDataHandler>(notices);
        MISNetworkMonitor::startNotifier();
        setting = MISSetting::sharedSetting();
        session = MISMessageHandler::handler();
        // What the app announces; the transport's own events are left out.
        platform::NotificationCenter::defaultCenter().addObserver(this, "", [this](const platform::Notification& n) {
            if (n.name.rfind("MISTCP", 0) != 0) posted.push_back(n);
        });
    }

    void TearDown() override {
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        session.reset();
        setting.reset();
        UIFixture::TearDown();
        server.reset();
    }

    // A teacher who signed in on this device before: the database is open, auto-login on.
    void signedInTeacher() {
        setting->phoneNumber = kTeacherPhone;
        setting->password = kPassword;
        auto activation = MISUserActiveProtocol::create();
        activation->userId = kTeacherId;
        activation->role = 1;
        platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyUserActive, activation);
        posted.clear();
        ASSERT_TRUE(setting->isAutoLogin);
    }

    // Auto-login with contacts and cloud sessions stored: the whole chain runs on the
    // login reply and ends on the main page.
    void signedInOnTheMainPage() {
        signedInTeacher();
        contacts->available = true;
        sessions->stored = true;
        server->answer(0x1101, 0x1102, 0, LoginReply{}.body());
        connect();
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1271) == 1; }));
        driver.settle();
        ASSERT_TRUE(rootIs<MISMainViewController>());
    }

    // The server refuses (result 1) every request the session can send but the login
    // (answered by `login`, when given) and those `withheld`, which it leaves to the
    // test: nothing asked by the sign-in and its loading chain is left in flight, so
    // only what a test asks waits on the server.
    void answerAllBut(std::vector<int16_t> withheld, std::optional<LoginReply> login = LoginReply{}) {
        if (login) server->answer(0x1101, 0x1102, 0, login->body());
        server->onOtherCommand([withheld, codes = MISMessageHandler::requestCodes()](
                                   const testsupport::FakeMessageServer::Request& r) {
            std::vector<std::shared_ptr<MISMessagePacket>> answers;
            if (std::find(withheld.begin(), withheld.end(), r.commandCode) != withheld.end()) return answers;
            for (const auto& [request, reply] : codes)
                if (request == r.commandCode && reply != 0 && request != 0x1101) {
                    auto refusal = testsupport::FakeMessageServer::replyPacket(reply, 1);
                    refusal->appendData(field("稍后再试"));
                    answers.push_back(refusal);
                }
            return answers;
        });
    }

    // Signed in on the main page with every request of the sign-in answered and cleared;
    // from then on the server answers all but `withheld` (answerAllBut).
    void signedInAndSettled(std::vector<int16_t> withheld = {}) {
        answerAllBut({});
        ASSERT_NO_FATAL_FAILURE(signedInOnTheMainPage());
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x412B) >= 1; }));
        settleIO();
        answerAllBut(std::move(withheld));
        server->clearRequests();
        posted.clear();
    }

    // Someone signing in with number and password for the first time.
    void firstSignIn() {
        setting->phoneNumber = kTeacherPhone;
        setting->password = kPassword;
        setting->isAutoLogin = false;
    }

    // Connects and waits until the server has the two sign-in requests of the new
    // connection (the version check, then login or activation).
    void connect() {
        const int connection = server->connectionsAccepted() + 1;
        session->connectToServer();
        ASSERT_TRUE(runUntil([&] { return requestCodes(connection).size() >= 2; }));
    }

    // Signed in and connected; the sign-in requests are cleared from the server.
    void connectedTeacher() {
        signedInTeacher();
        connect();
        server->clearRequests();
    }

    // Pushes a reply and waits until the main loop has handled it: a logout reply
    // pushed behind it marks the point. A reply of megabytes takes long to read in a
    // sanitized build on a busy machine: such a test gives it more real seconds.
    void reply(int16_t code, int16_t resultCode, const std::vector<uint8_t>& body, double realSeconds = 20.0) {
        server->push(packetOf(code, resultCode, body));
        const size_t marks = postedCount(MISNotifyLogout);
        server->push(packetOf(0x1104, 0));
        ASSERT_TRUE(runUntil([&] { return postedCount(MISNotifyLogout) > marks; }, realSeconds));
        driver.settle();
    }

    // Lets real I/O run for a moment when a test expects nothing to happen.
    void settleIO(double seconds = 0.2) {
        runUntil([] { return false; }, seconds);
    }

    std::vector<int16_t> requestCodes(int connection = 0) const {
        std::vector<int16_t> codes;
        for (const auto& r : server->requests())
            if (connection == 0 || r.connection == connection) codes.push_back(r.commandCode);
        return codes;
    }

    size_t postedCount(std::string_view name) const {
        return static_cast<size_t>(
            std::count_if(posted.begin(), posted.end(), [&](const platform::Notification& n) { return n.name == name; }));
    }
    const platform::Notification* lastPosted(std::string_view name) const {
        for (auto it = posted.rbegin(); it != posted.rend(); ++it)
            if (it->name == name) return &*it;
        return nullptr;
    }

    // What the replies announced, marks left out.
    std::vector<std::string> announced() const {
        std::vector<std::string> names;
        for (const auto& n : posted)
            if (n.name != MISNotifyLogout) names.push_back(n.name);
        return names;
    }

    // The object of the last notification of the name; nullptr when none was posted.
    template <class T>
    std::shared_ptr<T> objectOf(std::string_view name) const {
        const auto* n = lastPosted(name);
        return n ? std::any_cast<std::shared_ptr<T>>(n->object) : nullptr;
    }

    template <class Page>
    bool rootIs() const {
        return std::dynamic_pointer_cast<Page>(window->rootViewController()) != nullptr;
    }

    std::unique_ptr<testsupport::FakeMessageServer> server;
    std::shared_ptr<AppDelegate> app;
    std::shared_ptr<StubContacts> contacts;
    std::shared_ptr<StubSessions> sessions;
    std::shared_ptr<StubNotices> notices;
    std::shared_ptr<MISSetting> setting;
    std::shared_ptr<MISMessageHandler> session;
    std::vector<platform::Notification> posted;
};

} // namespace sessiontest
