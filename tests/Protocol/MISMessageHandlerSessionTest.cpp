/*
 * Runs a whole session against a fake message server: sign-in, the loading that follows login,
 * reconnecting, forced sign-out and a server that falls silent. A test sets up the account and the
 * server's answers, connects, waits for the last expected effect, then compares the order of the
 * requests received, the notifications posted and the page or alert shown. Two kinds of time are
 * involved: driver.advance() moves the app's clock and fires its timers, while runUntil() and
 * settleIO() let real socket traffic arrive. To show that something does not happen, a test
 * therefore advances the clock past the delay and then lets the sockets settle.
 */
#include "Protocol/SessionTestSupport.h"

#include "support/Hex.h"

#include "Core/MISUserLoginSetting.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISLoginUserInfo.h"
#include "Platform/net/Reachability.h"
#include "Platform/RunLoop.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UILabel.h"
#include "Shell/MISLoginViewController.h"
#include "Shell/MISMainViewController.h"
#include "Shell/MISSyncUserDataViewController.h"
#include "Store/MISSQLiteHandler.h"

using namespace sessiontest;
using testsupport::FakeMessageServer;
using testsupport::toHex;
using platform::net::NetworkStatus;
using platform::net::Reachability;

namespace {

// Lets the tables be written as plain hexadecimal numbers and compared directly with
// requestCodes(), which holds 16-bit codes.
std::vector<int16_t> codes(std::initializer_list<int> list) {
    std::vector<int16_t> out;
    for (int c : list) out.push_back(static_cast<int16_t>(c));
    return out;
}

} // namespace

class MISMessageHandlerSessionTest : public SessionFixture {};

// ---- The sign-in exchange ------------------------------------------------------------

TEST_F(MISMessageHandlerSessionTest, AutoLoginSendsTheVersionCheckAndThenLogin) {
    signedInTeacher();
    connect();
    // Login is the last request of the exchange, so waiting for it means the full sequence can be
    // compared on the next line.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1101) == 1; }));
    EXPECT_EQ(requestCodes(), codes({0x1249, 0x1101}));
    EXPECT_EQ(postedCount(MISNotifySocketConnectStatusChange), 1u);
    // Login names the account being signed in.
    auto body = server->requestsWithCode(0x1101)[0].body();
    EXPECT_EQ(body->readLong(), kTeacherId);
    EXPECT_EQ(body->readUTF8String(), kPassword);
    // 1.5 has an exact binary form, so plain equality is enough.
    EXPECT_EQ(server->requestsWithCode(0x1101)[0].version, 1.5);
}

TEST_F(MISMessageHandlerSessionTest, FirstSignInActivatesAndLogsInOnceTheAccountIsTakenOver) {
    firstSignIn();
    // The answer is registered before connecting, because the activation is sent as soon as the
    // connection stands.
    server->answer(0x1201, 0x1202, 0, activationBody());
    connect();
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1101) == 1; }));
    EXPECT_EQ(requestCodes(), codes({0x1249, 0x1201, 0x1101}));

    auto activation = server->requestsWithCode(0x1201)[0].body();
    EXPECT_EQ(activation->readUTF8String(), kTeacherPhone);
    EXPECT_EQ(activation->readUTF8String(), kPassword);

    // The decoded reply was announced, and the current user took it over before login
    // was written: login carries the new account's id.
    const auto* active = lastPosted(MISNotifyUserActive);
    // Ends the test if nothing was posted; the next line reads through the pointer.
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(std::any_cast<std::shared_ptr<MISUserActiveProtocol>>(active->object)->userName, "王老师");
    EXPECT_EQ(setting->userId, kTeacherId);
    EXPECT_EQ(server->requestsWithCode(0x1101)[0].body()->readLong(), kTeacherId);
}

TEST_F(MISMessageHandlerSessionTest, ARefusedActivationEndsTheSessionWithTheServersText) {
    firstSignIn();
    server->answer(0x1201, 0x1202, 2, errorText("账号不存在"));
    // An overlay is put up first so that its absence later proves the refusal took it down.
    Utils::showWait();
    connect();
    ASSERT_TRUE(runUntil([&] { return postedCount(MISUserActiveFaildNotifaction) == 1; }));
    driver.settle();
    EXPECT_TRUE(driver.overlays().empty());
    EXPECT_EQ(std::any_cast<std::string>(lastPosted(MISUserActiveFaildNotifaction)->object), "账号不存在");
    EXPECT_FALSE(setting->isAutoLogin);
    EXPECT_FALSE(session->isConnected());
    EXPECT_EQ(postedCount(MISNotifyUserActive), 0u);
    // Five seconds is well past the one-second delay of a reconnect, so an attempt armed by
    // mistake would show up as a second connection.
    driver.advance(5);
    settleIO();
    EXPECT_EQ(server->connectionsAccepted(), 1);
    EXPECT_EQ(server->requestCount(0x1101), 0u);
}

TEST_F(MISMessageHandlerSessionTest, ARefusedLoginTurnsAutoLoginOffAndShowsTheSignInPageWithoutReconnecting) {
    signedInTeacher();
    server->answer(0x1101, 0x1102, 3, errorText("密码错误"));
    // As with a refused activation, the overlay is shown beforehand so that its removal can be
    // seen.
    Utils::showWait();
    connect();
    ASSERT_TRUE(runUntil([&] { return postedCount(MISNotifyLoginFailed) == 1; }));
    driver.settle();

    EXPECT_EQ(std::any_cast<std::string>(lastPosted(MISNotifyLoginFailed)->object), "密码错误");
    EXPECT_FALSE(setting->isAutoLogin);
    EXPECT_FALSE(session->isConnected());
    EXPECT_TRUE(driver.overlays().empty());
    ASSERT_TRUE(rootIs<MISLoginViewController>());
    // The sign-in page was in place to show the text.
    ASSERT_NE(driver.topAlert(), nullptr);
    EXPECT_EQ(driver.topAlert()->message(), "密码错误");
    EXPECT_EQ(postedCount(MISNotifyLoginSucess), 0u);

    // A close asked for by the client arms nothing.
    EXPECT_EQ(session->tryTimer(), nullptr);
    driver.advance(5);
    settleIO();
    EXPECT_EQ(server->connectionsAccepted(), 1);
    // No request follows the refused login: the loading chain starts only from a successful one.
    EXPECT_EQ(requestCodes(), codes({0x1249, 0x1101}));
}

// ---- The loading chain ---------------------------------------------------------------

struct ChainCase {
    const char* name;
    bool contactsStored;
    bool sessionsStored;
    int8_t bSynSign;
    int8_t bSynContactSign;
    std::vector<int16_t> afterLogin; // the requests that follow login, in order
    // 1 when only changes are asked for, 2 for a full sync.
    int synType;                      // of the 0x1203 sent, 0 for none
    // The root page at the moment the login success is announced, not at the end of loading;
    // "none" means that loading still waits for a reply before the main page can come.
    const char* page;                 // "main", "sync" or "none"
};
void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class MISMessageHandlerChainTest : public SessionFixture, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(MISMessageHandlerChainTest, ALoginRunsTheLoadingChainInItsOrder) {
    const ChainCase& c = GetParam();
    signedInTeacher();
    contacts->available = c.contactsStored;
    sessions->stored = c.sessionsStored;
    // The reply has to be complete before answer() is called, as its body is built there.
    LoginReply reply;
    reply.bSynSign = c.bSynSign;
    reply.bSynContactSign = c.bSynContactSign;
    reply.hiden = 1;
    reply.userstatus = 5;
    server->answer(0x1101, 0x1102, 0, reply.body());

    // The page that is the root when the success is announced.
    std::string rootAtSuccess = "unset";
    // Reads the root page while the notification is being delivered, because a look after the wait
    // could see a page that came later. The address of the local string serves as the observer's
    // key, under which it is removed again.
    platform::NotificationCenter::defaultCenter().addObserver(&rootAtSuccess, MISNotifyLoginSucess, [&](auto&) {
        rootAtSuccess = rootIs<MISMainViewController>() ? "main" : rootIs<MISSyncUserDataViewController>() ? "sync" : "none";
    });
    Utils::showWait();
    connect();
    // 0x1271 ends each listed chain, so its arrival means the requests before it are in. The short
    // settling after it gives a surplus request time to appear and spoil the comparison.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1271) == 1; }));
    settleIO(0.1);
    platform::NotificationCenter::defaultCenter().removeObserver(&rootAtSuccess);

    std::vector<int16_t> expected = codes({0x1249, 0x1101});
    expected.insert(expected.end(), c.afterLogin.begin(), c.afterLogin.end());
    EXPECT_EQ(requestCodes(), expected);
    if (c.synType) {
        // The body starts with the sync type and then the push flag, and the reads must follow
        // that order since each one moves on.
        auto body = server->requestsWithCode(0x1203)[0].body();
        EXPECT_EQ(body->readByte(), c.synType);
        EXPECT_EQ(body->readByte(), 0); // not a push
    }
    EXPECT_EQ(rootAtSuccess, c.page);
    EXPECT_EQ(postedCount(MISNotifyLoginSucess), 1u);
    EXPECT_EQ(contacts->loads, 1);
    // The notices are reloaded for the main page, so a chain that has not reached it leaves the
    // count at 0.
    EXPECT_EQ(notices->reloads, std::string(c.page) == "main" ? 1 : 0);
    if (std::string(c.page) == "sync") {
        // Holds the cast as a shared pointer so that the page stays alive while its label is read.
        auto page = std::dynamic_pointer_cast<MISSyncUserDataViewController>(window->rootViewController());
        EXPECT_EQ(page->progressLable()->text(), "0%");
    }
    // The signed-in user is the one the next start opens, and this sign-in is remembered
    // with its number, account and time.
    EXPECT_EQ(MISSQLiteHandler::handler()->queryLastLoginUserId(), kTeacherId);
    // Reads the sign-in back from the database instead of trusting the values in memory, so this
    // covers what the next start would find.
    auto logins = MISUserLoginSetting::sharedSetting();
    logins->readLastLoginUserInfoFromDB();
    ASSERT_NE(logins->lastStudentLoginUserInfo, nullptr);
    EXPECT_EQ(logins->lastStudentLoginUserInfo->phoneNumber, kTeacherPhone);
    EXPECT_EQ(logins->lastStudentLoginUserInfo->userId, kTeacherId);
    // Compared without a tolerance: the app's clock moves only when the test advances it, and this
    // test does not.
    EXPECT_EQ(logins->lastStudentLoginUserInfo->lastLoginDate, platform::Date::now());
    // Settings of the reply, the remembered state and push registration.
    EXPECT_TRUE(setting->isAutoLogin);
    EXPECT_TRUE(setting->isHiden);
    EXPECT_TRUE(setting->hasOrderedPB);
    EXPECT_EQ(setting->loginDate, platform::Date::now());
    EXPECT_EQ(platform::ui::UIApplication::sharedApplication()->remoteNotificationRegistrationCount(), 1);
    EXPECT_EQ(session->bSynSign, c.bSynSign != 0);
    EXPECT_EQ(session->bSynContactSign, c.bSynContactSign != 0);
    // The main page comes and the wait overlay goes once loading has ended; a full
    // sync hides the overlay for its own page.
    EXPECT_EQ(driver.overlays().empty(), std::string(c.page) != "none");
}

// The rows fix which condition wins. Without stored contacts a full sync (type 2) is asked for
// even though bSynSign alone would mean type 1, and bSynContactSign asks for one even though
// contacts are stored. Stored contacts without sessions lead to 0x2110 instead. Only the first
// row, with everything stored and nothing flagged, reaches the main page at once and pulls
// messages and notices.
INSTANTIATE_TEST_SUITE_P(
    Chains, MISMessageHandlerChainTest,
    ::testing::Values(
        // The main page asks for the received notices, homeworks and evaluations first.
        ChainCase{"StoredContactsAndSessions", true, true, 0, 0,
                  codes({0x2122, 0x211D, 0x6105, 0x6105, 0x6105, 0x2107, 0x412B, 0x1271}), 0, "main"},
        ChainCase{"StoredContactsNoSessions", true, false, 0, 0, codes({0x2122, 0x211D, 0x2110, 0x1271}), 0, "none"},
        ChainCase{"ContactChangesWaiting", true, true, 1, 0, codes({0x2122, 0x211D, 0x1203, 0x1271}), 1, "none"},
        ChainCase{"FullSyncAskedFor", true, true, 0, 1, codes({0x2122, 0x211D, 0x1203, 0x1271}), 2, "sync"},
        ChainCase{"NoContactsStored", false, true, 1, 0, codes({0x2122, 0x211D, 0x1203, 0x1271}), 2, "sync"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MISMessageHandlerSessionTest, ThePullAsksForMessagesAfterTheStoredCursor) {
    signedInTeacher();
    // Eight different bytes, so a wrong byte order or a cut-off value would show in the hex below.
    setting->lastReceivedMsgID = 0x0102030405060708;
    contacts->available = true;
    sessions->stored = true;
    server->answer(0x1101, 0x1102, 0, LoginReply{}.body());
    connect();
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1271) == 1; }));
    // The first 19 bytes: two of the code, eight of the value 1.5 as a big-endian double (3F F8
    // and zeros), one byte 0A and the eight-byte cursor. Each byte prints as two digits and a
    // space, so 19 bytes take 3 * 19 - 1 characters.
    EXPECT_EQ(toHex(server->requestsWithCode(0x2107)[0].bytes).substr(0, 3 * 19 - 1),
              "21 07 3F F8 00 00 00 00 00 00 0A 01 02 03 04 05 06 07 08");
    // The same start without a cursor: 2 + 8 + 2 bytes, so 12 bytes or 35 characters are compared.
    EXPECT_EQ(toHex(server->requestsWithCode(0x412B)[0].bytes).substr(0, 3 * 12 - 1),
              "41 2B 3F F8 00 00 00 00 00 00 0A 0A");
}

struct DeviceCase {
    const char* name;
    // A placeholder is used because the parameter table is built before the fixture has set the
    // app up; the test body puts the real identifier in.
    std::string lastDeviceId; // "self" for this device's identifier
    const char* alert;        // nullptr for none
};
void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.name; }

class MISMessageHandlerDeviceTest : public SessionFixture, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(MISMessageHandlerDeviceTest, TheMainPageTellsOfAPreviousSignInOnAnotherDevice) {
    const DeviceCase& c = GetParam();
    signedInTeacher();
    // Stored contacts and sessions take the short chain straight to the main page, the page that
    // shows the alert.
    contacts->available = true;
    sessions->stored = true;
    LoginReply reply;
    reply.lastDeviceId = c.lastDeviceId == "self" ? Utils::UUID() : c.lastDeviceId;
    reply.lastLoginTime = 1500000000999; // 2017-07-14 10:40:00.999 in the device's zone
    server->answer(0x1101, 0x1102, 0, reply.body());
    connect();
    ASSERT_TRUE(runUntil([&] { return postedCount(MISNotifyLoginSucess) == 1; }));
    driver.settle();
    ASSERT_TRUE(rootIs<MISMainViewController>());
    // The reply gives milliseconds and the session keeps whole seconds: 1500000000999 becomes
    // 1500000000, cut and not rounded up to 1500000001.
    EXPECT_EQ(session->lastLoginDate, platform::Date{1500000000});
    if (c.alert) {
        ASSERT_NE(driver.topAlert(), nullptr);
        EXPECT_EQ(driver.topAlert()->title(), "提示");
        EXPECT_EQ(driver.topAlert()->message(), c.alert);
        EXPECT_FALSE(session->isSameDevice);
    } else {
        EXPECT_EQ(driver.topAlert(), nullptr);
        // An empty identifier counts as the same device, so a first sign-in raises no alert.
        EXPECT_TRUE(session->isSameDevice);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, MISMessageHandlerDeviceTest,
    ::testing::Values(DeviceCase{"NoPreviousDevice", "", nullptr}, DeviceCase{"ThisDevice", "self", nullptr},
                      DeviceCase{"AnotherDevice", "4F2A9C", "账号于07月14日 10:40在其他设备登录, 请妥善保管密码。"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MISMessageHandlerSessionTest, AReconnectRunsTheWholeExchangeAgain) {
    signedInOnTheMainPage();
    auto mainPage = window->rootViewController();

    // Taken before the close, so that the wait below can be met only by the notification the drop
    // itself posts.
    const size_t statusChanges = postedCount(MISNotifySocketConnectStatusChange);
    server->closeConnections();
    ASSERT_TRUE(runUntil([&] { return postedCount(MISNotifySocketConnectStatusChange) == statusChanges + 1; }));
    ASSERT_NE(session->tryTimer(), nullptr);
    driver.advance(1.0);
    // Both counts run over the two connections: one 0x1271 and three 0x6105 from each. Waiting for
    // 0x1271 alone would be too early, because on the second connection the lists are asked for
    // after it.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1271) == 2 && server->requestCount(0x6105) == 6; }));
    // The received lists the main page asked for on the closed connection, which never
    // answered them, are asked again once signed in.
    EXPECT_EQ(requestCodes(2), codes({0x1249, 0x1101, 0x2122, 0x211D, 0x2107, 0x412B, 0x1271, 0x6105, 0x6105, 0x6105}));
    // The main page stays the one that was shown.
    EXPECT_EQ(window->rootViewController(), mainPage);
    // A repeated login is announced again, although the page does not change.
    EXPECT_EQ(postedCount(MISNotifyLoginSucess), 2u);
}

// ---- Reconnecting ---------------------------------------------------------------------

struct ReconnectCase {
    const char* name;
    bool reachable;
    // Off means that the session has no account it may sign in by itself, so a drop must not bring
    // it back.
    bool autoLogin;
    bool reconnects;
};
void PrintTo(const ReconnectCase& c, std::ostream* os) { *os << c.name; }

class MISMessageHandlerReconnectTest : public SessionFixture, public ::testing::WithParamInterface<ReconnectCase> {};

TEST_P(MISMessageHandlerReconnectTest, ADropIsFollowedByOneAttemptAfterASecondOnlyWhenItMayBe) {
    const ReconnectCase& c = GetParam();
    if (c.autoLogin)
        signedInTeacher();
    else
        firstSignIn();
    connect();
    if (!c.reachable) {
        // The status is changed only after connecting, and the open connection stays up, so the
        // drop further down happens with the network already reported away.
        Reachability::setSimulatedStatus(NetworkStatus::NotReachable);
        driver.settle();
    }
    // Counted after the reachability change, since such a change can post the same notification by
    // itself.
    const size_t statusChanges = postedCount(MISNotifySocketConnectStatusChange);

    server->closeConnections();
    ASSERT_TRUE(runUntil([&] { return postedCount(MISNotifySocketConnectStatusChange) == statusChanges + 1; }));
    EXPECT_FALSE(session->isConnected());

    // Stops just short of the full second. The real-time pause gives an early attempt the chance
    // to reach the server before the count is checked; the remaining tenth then makes the timer
    // due.
    driver.advance(0.9);
    settleIO(0.1);
    EXPECT_EQ(server->connectionsAccepted(), 1);
    EXPECT_FALSE(session->isConnected());
    driver.advance(0.1);
    if (c.reconnects) {
        ASSERT_TRUE(runUntil([&] { return server->connectionsAccepted() == 2 && server->requestCount(0x1101) == 2; }));
        EXPECT_EQ(requestCodes(2), codes({0x1249, 0x1101}));
        // The timer fires once and is let go, so a connected session has no attempt pending.
        EXPECT_EQ(session->tryTimer(), nullptr);
    } else {
        settleIO();
        EXPECT_EQ(server->connectionsAccepted(), 1);
        EXPECT_FALSE(session->isConnected());
    }
}

INSTANTIATE_TEST_SUITE_P(Policy, MISMessageHandlerReconnectTest,
                         ::testing::Values(ReconnectCase{"ReachableWithAutoLogin", true, true, true},
                                           ReconnectCase{"Unreachable", false, true, false},
                                           ReconnectCase{"AutoLoginOff", true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MISMessageHandlerSessionTest, TheNetworkComingBackBringsAnAttemptASecondLater) {
    signedInTeacher();
    Reachability::setSimulatedStatus(NetworkStatus::NotReachable);
    driver.settle();
    // An attempt that fails while the network is away arms nothing.
    server->stopListening();
    const size_t refused = postedCount(MISNotifySocketConnectStatusChange);
    session->connectToServer();
    ASSERT_TRUE(runUntil([&] { return postedCount(MISNotifySocketConnectStatusChange) == refused + 1; }));
    EXPECT_FALSE(session->isConnected());
    EXPECT_EQ(session->tryTimer(), nullptr);

    // The fixture's server has stopped listening, so a second one takes over as the address the
    // session connects to.
    auto again = std::make_unique<FakeMessageServer>();
    again->useForMessageServer();
    const size_t before = postedCount(MISNotifySocketConnectStatusChange);
    Reachability::setSimulatedStatus(NetworkStatus::ReachableViaWWAN);
    driver.settle();
    // The return of the network is announced even though the session is still down; the attempt
    // itself waits for the timer.
    EXPECT_EQ(postedCount(MISNotifySocketConnectStatusChange), before + 1);
    ASSERT_NE(session->tryTimer(), nullptr);
    EXPECT_FALSE(session->isConnected());
    driver.advance(1.0);
    ASSERT_TRUE(runUntil([&] { return again->requestCount(0x1101) == 1; }));
    // The second server is local to this test while the session belongs to the fixture. Closing
    // from the client's side first keeps the server's end from looking like a drop, which would
    // arm another attempt.
    session->disconnect();
}

TEST_F(MISMessageHandlerSessionTest, BecomingActiveOrAReachabilityChangeWhileConnectedArmsNothing) {
    signedInTeacher();
    connect();
    // Both events are ones that arm an attempt while the session is down, as the neighbouring
    // tests show; here the open connection has to hold them back.
    platform::NotificationCenter::defaultCenter().postNotificationName(platform::UIApplicationDidBecomeActiveNotification);
    Reachability::setSimulatedStatus(NetworkStatus::ReachableViaWWAN);
    driver.settle();
    EXPECT_EQ(session->tryTimer(), nullptr);
    driver.advance(2);
    settleIO();
    EXPECT_EQ(server->connectionsAccepted(), 1);
    EXPECT_TRUE(session->isConnected());
}

TEST_F(MISMessageHandlerSessionTest, BecomingActiveWhileDownReconnects) {
    signedInTeacher();
    platform::NotificationCenter::defaultCenter().postNotificationName(platform::UIApplicationDidBecomeActiveNotification);
    // Checked without settling first: the timer is armed while the notification is being posted.
    ASSERT_NE(session->tryTimer(), nullptr);
    // The attempt is made while the user scrolls, too.
    platform::RunLoop::main().setMode(platform::RunLoopMode::Tracking);
    driver.advance(1.0);
    EXPECT_TRUE(runUntil([&] { return server->requestCount(0x1101) == 1; }));
    // The main run loop is shared by the whole process, so the mode is put back for the tests that
    // follow. The check above is an EXPECT, so this line is reached even when it fails.
    platform::RunLoop::main().setMode(platform::RunLoopMode::Default);
}

TEST_F(MISMessageHandlerSessionTest, DisconnectCancelsAPendingAttempt) {
    signedInTeacher();
    session->startTryTimer();
    session->disconnect();
    EXPECT_EQ(session->tryTimer(), nullptr);
    driver.advance(2);
    settleIO();
    // Zero, as this test never connects: the only attempt was the pending one.
    EXPECT_EQ(server->connectionsAccepted(), 0);
}

// ---- Forced sign-out ------------------------------------------------------------------

TEST_F(MISMessageHandlerSessionTest, ASignInElsewhereSignsOutAndReturnsToTheSignInPageAfterTheAlert) {
    signedInOnTheMainPage();

    // The packet's result code and body are not read.
    server->push(packetOf(0x0107, 9));
    ASSERT_TRUE(runUntil([&] { return driver.topAlert() != nullptr; }));
    // Signed out: the server was told before the connection closed, the push token
    // cleared first, then the sign-out.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1103) == 1; }));
    const auto sent = requestCodes(1);
    // Only the end of the list is compared, because the requests of the sign-in and the main page
    // come before it on the same connection.
    EXPECT_EQ(std::vector<int16_t>(sent.end() - 2, sent.end()), codes({0x1257, 0x1103}));
    // The body holds 0x2A (42) as an eight-byte number and then two zero bytes. The user id still
    // goes out although the setting reads 0 by now, so the request has to be built before the
    // account is cleared.
    EXPECT_EQ(toHex(server->requestsWithCode(0x1257)[0].bytes),
              requestHex(0x1257, testsupport::hex("00 00 00 00 00 00 00 2A 00 00")));
    EXPECT_FALSE(session->isConnected());
    EXPECT_FALSE(setting->isAutoLogin);
    EXPECT_EQ(setting->userId, 0);
    // Signing out also closes the user's database; code that runs after this point finds no open
    // handle.
    EXPECT_EQ(MISSQLiteHandler::handler()->db(), nullptr);

    auto alert = driver.topAlert();
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "您的帐号11月15日 06:13在其它设备上登录，请重新登录，请妥善保管密码");
    EXPECT_EQ(alert->numberOfButtons(), 1);
    // -1 means that there is no cancel button: the single button is an ordinary one, and picking
    // it leads to the sign-in page.
    EXPECT_EQ(alert->cancelButtonIndex(), -1);
    // The old page stays beneath the alert until the button is picked; only then does the root
    // change.
    EXPECT_TRUE(rootIs<MISMainViewController>());

    driver.pickButton("确定");
    EXPECT_TRUE(rootIs<MISLoginViewController>());
    EXPECT_FALSE(setting->isAutoLogin);
    driver.advance(5);
    settleIO();
    EXPECT_EQ(server->connectionsAccepted(), 1);
}

TEST_F(MISMessageHandlerSessionTest, WhatTheServerSentRightBehindASignInElsewhereIsNotHandled) {
    signedInOnTheMainPage();
    // The old session's EC codes in the same chunk as the push: both are on their way
    // to the main loop when the push signs the user out.
    server->pushTogether({packetOf(0x0107),
                          packetOf(0x1272, 0, testsupport::hex("00 00 00 01") + field("一中") + field("EC001"))});
    ASSERT_TRUE(runUntil([&] { return driver.topAlert() != nullptr; }));
    settleIO();
    // A user id of 0 shows that the push was handled, and the empty list that the packet queued
    // behind it was discarded. Had it been handled, the old account's codes would have been
    // written into settings already cleared.
    EXPECT_EQ(setting->userId, 0);
    EXPECT_TRUE(setting->ecCodeInfos.empty());
    EXPECT_EQ(postedCount(MISUserGetBySchoolEcCodeSucessNotify), 0u);
}

TEST_F(MISMessageHandlerSessionTest, WhatTheServerSentRightBehindARefusedLoginIsNotHandled) {
    signedInTeacher();
    // The refusal and a sign-in-elsewhere push of the same connection, in one chunk.
    server->onCommand(0x1101, [](const FakeMessageServer::Request&) {
        return std::vector<std::shared_ptr<MISMessagePacket>>{packetOf(0x1102, 3, errorText("密码错误")),
                                                              packetOf(0x0107)};
    });
    connect();
    ASSERT_TRUE(runUntil([&] { return postedCount(MISNotifyLoginFailed) == 1; }));
    settleIO();
    driver.settle();
    // Only the refusal's alert: the push was not handled.
    EXPECT_EQ(driver.dialogs().size(), 1u);
    EXPECT_EQ(server->requestCount(0x1103), 0u);
    EXPECT_TRUE(rootIs<MISLoginViewController>());
}

// ---- A silent server --------------------------------------------------------------------

TEST_F(MISMessageHandlerSessionTest, ASilentServerIsLeftAfterThirtySecondsAndConnectedAgainASecondLater) {
    signedInTeacher();
    // The login is never answered, nor is any heartbeat.
    server->setAnswersHeartbeats(false);
    connect();
    // One tenth short of the limit the session must still be up. The real-time pause lets a close
    // that came too early show itself before the check.
    driver.advance(29.9);
    settleIO(0.1);
    EXPECT_TRUE(session->isConnected());
    const size_t statusChanges = postedCount(MISNotifySocketConnectStatusChange);
    driver.advance(0.1);
    ASSERT_TRUE(runUntil([&] { return postedCount(MISNotifySocketConnectStatusChange) == statusChanges + 1; }));
    EXPECT_FALSE(session->isConnected());
    ASSERT_NE(session->tryTimer(), nullptr);
    driver.advance(1.0);
    ASSERT_TRUE(runUntil([&] { return server->connectionsAccepted() == 2 && server->requestCount(0x1101) == 2; }));
    EXPECT_EQ(requestCodes(2), codes({0x1249, 0x1101}));
}

// A length just under the frame cap with nothing behind it: every later reply,
// the heartbeats' included, would be taken for its body. The frame has the silence
// limit to complete; then the connection is left and made again, and its replies count.
TEST_F(MISMessageHandlerSessionTest, AFrameThatNeverEndsIsLeftWithinTheSilenceLimitAndTheNextConnectionServes) {
    // A fatal failure inside the helper returns only from the helper; this macro makes it end the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(signedInOnTheMainPage());
    // 16777213 is one byte plus whole words and lies within the frame limit, so the cutter accepts
    // it and waits for a body that never comes.
    server->sendFrameHeader(16 * 1024 * 1024 - 3);
    settleIO(0.1);
    // The server answers every heartbeat; the answers only join the endless frame.
    for (int beat = 1; beat <= 2; ++beat) {
        const size_t heartbeats = server->requestCount(0x0105);
        // Two rounds of 10 seconds and the 9.9 below make 29.9. Bytes arrive in each round, so a
        // limit restarted by any received byte would not run out at 30 seconds; only completed
        // frames may count.
        driver.advance(10);
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x0105) > heartbeats; }));
        settleIO(0.1);
    }
    driver.advance(9.9);
    settleIO(0.1);
    EXPECT_TRUE(session->isConnected());
    EXPECT_EQ(server->connectionsAccepted(), 1);

    const size_t statusChanges = postedCount(MISNotifySocketConnectStatusChange);
    driver.advance(0.1); // 30 s after the frame's first byte
    ASSERT_TRUE(runUntil([&] { return postedCount(MISNotifySocketConnectStatusChange) == statusChanges + 1; }));
    EXPECT_FALSE(session->isConnected());
    ASSERT_NE(session->tryTimer(), nullptr);
    driver.advance(1.0);
    // A second announced login proves that the new connection's replies are read as frames of
    // their own, with nothing left over from the endless one.
    ASSERT_TRUE(runUntil([&] { return postedCount(MISNotifyLoginSucess) == 2; }));
    EXPECT_EQ(server->connectionsAccepted(), 2);
    EXPECT_EQ(requestCodes(2)[0], 0x1249);
    EXPECT_EQ(requestCodes(2)[1], 0x1101);
}

// ---- Requests and the socket ----------------------------------------------------------

TEST_F(MISMessageHandlerSessionTest, ARequestWhileDownIsDroppedAndPostsNothing) {
    firstSignIn();
    // These three are called with no connection at all. The sequence checked at the end shows that
    // they were dropped and not kept for the next connection, which carries only its own exchange.
    session->requestECCode();
    session->logout();
    session->pullMsg();
    driver.settle();
    EXPECT_TRUE(posted.empty());

    connect();
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1201) == 1; }));
    settleIO(0.1);
    EXPECT_EQ(requestCodes(), codes({0x1249, 0x1201}));
}

TEST_F(MISMessageHandlerSessionTest, ARequestWhileConnectingIsWrittenOnceConnected) {
    firstSignIn();
    session->connectToServer();
    // The session counts as connected as soon as an attempt is under way, and that is what lets a
    // request through at this point.
    ASSERT_TRUE(session->isConnected()); // connecting
    session->requestECCode();
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1201) == 1; }));
    // The waiting request comes first, since it was queued before the connection stood and the
    // exchange starts only then.
    EXPECT_EQ(requestCodes(), codes({0x1271, 0x1249, 0x1201}));
    // 29 characters are ten bytes: the code and the value 1.5 as an eight-byte double.
    EXPECT_EQ(toHex(server->requestsWithCode(0x1271)[0].bytes).substr(0, 29), "12 71 3F F8 00 00 00 00 00 00");
}

TEST_F(MISMessageHandlerSessionTest, ConnectingWhileConnectedStartsNoSecondExchange) {
    signedInTeacher();
    connect();
    // Asking again must neither open a second socket nor repeat the version check on the open one.
    session->connectToServer();
    settleIO();
    EXPECT_EQ(server->connectionsAccepted(), 1);
    EXPECT_EQ(server->requestCount(0x1249), 1u);
}

// The device's network switched off and on (the console's "network off"/"network on"):
// the connection goes with the network, no attempt is made while it is away however long,
// and when it comes back the session connects and signs in again by itself a second later.
TEST_F(MISMessageHandlerSessionTest, TheNetworkSwitchedOffAndOnSignsInAgainByItself) {
    signedInTeacher();
    connect();
    ASSERT_TRUE(session->isConnected());

    // Unlike the simulated status used in the tests above, this also breaks the open connection,
    // so no close from the server is needed.
    Reachability::setNetworkOn(false);
    ASSERT_TRUE(runUntil([&] { return !session->isConnected(); }));
    driver.settle();
    EXPECT_EQ(MISNetworkMonitor::currentNetworkStatus(), 0);
    EXPECT_EQ(session->tryTimer(), nullptr);
    // Thirty seconds would cover many one-second delays, so a session that kept trying while the
    // network is away would be seen in the count.
    driver.advance(30);
    settleIO();
    EXPECT_EQ(server->connectionsAccepted(), 1);

    Reachability::setNetworkOn(true);
    driver.settle();
    EXPECT_NE(MISNetworkMonitor::currentNetworkStatus(), 0);
    // The timer must be armed by the return of the network alone, with no call from the test.
    ASSERT_NE(session->tryTimer(), nullptr);
    driver.advance(1.0);
    ASSERT_TRUE(runUntil([&] { return server->connectionsAccepted() == 2 && server->requestCount(0x1101) == 2; }));
    EXPECT_EQ(requestCodes(2), codes({0x1249, 0x1101}));
    EXPECT_TRUE(session->isConnected());
}
