/*
 * Checks the sign-in commands of a session against a fake server, byte for byte on the way out and
 * field by field on the way back. The request tests sign in, let the session send, and compare
 * what the server received with hand-written hex. The reply tests push or preset an answer, then
 * look at the posted notification, the current user's settings and the alert on top. A few tests
 * unpack a body directly, with no connection. State is shared through the fixture, so settings,
 * canned answers and bundle values must be in place before the call that makes the session use
 * them.
 */
#include "Protocol/SessionTestSupport.h"

#include "Core/Utils.h"
#include "Data/Contacts/MISTeachInfo.h"
#include "Data/Contacts/SchoolEcCodeInfo.h"
#include "Platform/Bundle.h"
#include "Platform/ui/UIAlertView.h"
#include "Protocol/SignIn/MISNewVersionCheckProtocol.h"
#include "Protocol/SignIn/MISUserGetBySchoolEcCodeProtocol.h"
#include "Protocol/SignIn/MISUserLoginProtocol.h"

using namespace sessiontest;
using testsupport::hex;
using testsupport::toHex;


class SignInCommandsTest : public SessionFixture {
protected:
    // The version is set after the base set-up and before a test connects, because the login and
    // the version check both send it.
    void SetUp() override {
        SessionFixture::SetUp();
        platform::Bundle::setInfoValue("CFBundleShortVersionString", "2.3.1");
    }

    // Waits for the `n`th request of `code` and returns its bytes in hex.
    std::string request(int16_t code, size_t n = 1) {
        // A failed EXPECT does not stop the helper, so a request that never came must not be
        // indexed. The size check below turns it into an empty string, and the caller's comparison
        // fails as well.
        EXPECT_TRUE(runUntil([&] { return server->requestCount(code) >= n; })) << code;
        auto all = server->requestsWithCode(code);
        return all.size() >= n ? toHex(all[n - 1].bytes) : "";
    }
};

// ---- Request bodies ------------------------------------------------------------------

TEST_F(SignInCommandsTest, ActivationCarriesNumberPasswordProtocolVersionAndTheTeacherRole) {
    firstSignIn();
    connect();
    // A text goes as a two-byte big-endian length and then its bytes: 00 0B announces the 11
    // digits of the number, 00 08 the 8 letters of the password.
    EXPECT_EQ(request(0x1201),
              requestHex(0x1201, hex("00 0B 31 33 38 30 30 30 30 30 30 30 31"   // "13800000001"
                                     "00 08 70 61 35 35 77 6F 72 64"            // "pa55word"
                                     "01 02 00 01"                              // protocol version
                                     "01")));                                   // teacher
}

TEST_F(SignInCommandsTest, LoginCarriesTheAccountAndThisDevicesDescription) {
    signedInTeacher();
    platform::Device::setModel("iPhone");
    platform::Device::setSystemVersion("9.3");
    connect();
    // The order is the user id in eight bytes (0x2A is 42), password, protocol version, device id,
    // app version, model, system version and role. The system version is expected with "iOS " put
    // before the bare "9.3" set above.
    const std::vector<uint8_t> body = hex("00 00 00 00 00 00 00 2A") + field(kPassword) + hex("01 02 00 01") +
                                      field(Utils::UUID()) + field("2.3.1") + field("iPhone") + field("iOS 9.3") +
                                      hex("01");
    EXPECT_EQ(Utils::UUID().size(), 32u);
    EXPECT_EQ(request(0x1101), requestHex(0x1101, body));
}

TEST_F(SignInCommandsTest, TheVersionCheckCarriesTheShortVersionOrAnEmptyText) {
    firstSignIn();
    connect();
    EXPECT_EQ(request(0x1249), requestHex(0x1249, hex("01 02 00 01 00 05 32 2E 33 2E 31")));

    session->disconnect();
    // The key is removed between the two connections, so the second version check has nothing to
    // read. Requests are counted across connections, which is why the next check asks for number
    // 2.
    platform::Bundle::removeInfoValue("CFBundleShortVersionString");
    signedInTeacher();
    connect();
    EXPECT_EQ(request(0x1249, 2), requestHex(0x1249, hex("01 02 00 01 00 00")));
    // Login writes the missing version as a zero-length text, too.
    auto login = server->requestsWithCode(0x1101)[0].body();
    // Texts have no fixed size, so the fields before the app version must be read off in order:
    // user id, password, protocol version, device id.
    login->readLong();
    login->readUTF8String();
    login->readInt();
    login->readUTF8String();
    EXPECT_EQ(login->readUTF8String(), "");
}

TEST_F(SignInCommandsTest, ThePushTokenGoesAsBase64AndOnlyWithAUserAndAToken) {
    connectedTeacher();
    session->updateDeviceToken(); // no token yet
    // Three bytes make exactly four Base64 characters without padding: 01 02 FF splits into the
    // six-bit values 0, 16, 11 and 63, which are A, Q, L and /. Hence the length 00 04 below.
    setting->deviceToken = std::string("\x01\x02\xFF", 3);
    session->updateDeviceToken();
    EXPECT_EQ(request(0x1257), requestHex(0x1257, hex("00 00 00 00 00 00 00 2A 00 04 41 51 4C 2F"))); // "AQL/"

    // Clearing sends the same command with a zero-length text in place of the token.
    session->clearDeviceToken();
    EXPECT_EQ(request(0x1257, 2), requestHex(0x1257, hex("00 00 00 00 00 00 00 2A 00 00")));

    setting->userId = 0;
    session->updateDeviceToken();
    session->clearDeviceToken();
    // This query serves as a marker. It is asked after the two calls that should send nothing, so
    // once it has arrived a token request sent before it would have been counted too, and the
    // count must still be 2.
    session->requestECCode();
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1271) == 1; }));
    EXPECT_EQ(server->requestCount(0x1257), 2u);
}

TEST_F(SignInCommandsTest, TheECCodeQueryAndLogoutAreHeadersAlone) {
    connectedTeacher();
    session->requestECCode();
    session->logout();
    EXPECT_EQ(request(0x1271), requestHex(0x1271, {}));
    EXPECT_EQ(request(0x1103), requestHex(0x1103, {}));
}

// ---- Replies -------------------------------------------------------------------------

TEST_F(SignInCommandsTest, AnActivationOfAParentWithoutClassesStillReadsTheFavourites) {
    firstSignIn();
    server->answer(0x1201, 0x1202, 0, bytesOf([](MISMessagePacket& p) {
        p.appendLong(77);
        p.appendUTF8String("李妈妈");
        p.appendInt(5);
        p.appendInt(1);
        p.appendByte(2);
        p.appendUTF8String("");
        p.appendUTF8String("");
        p.appendUTF8String("1990-01-02");
        p.appendByte(2); // role: parent
        p.appendInt(1);
        p.appendInt(0);
        p.appendUTF8String("小明"); // child
        p.appendByte(1);
        // With a count of zero the next four bytes are already the number of favourites. A reader
        // that expected a class here would take the favourites apart wrongly.
        p.appendInt(0); // no classes
        p.appendInt(2); // favourites
        // Favourites come as pairs of id and name, and are split into two lists that match by
        // index.
        p.appendLong(7);
        p.appendUTF8String("收藏");
        p.appendLong(8);
        p.appendUTF8String("作业");
    }));
    connect();
    ASSERT_TRUE(runUntil([&] { return postedCount(MISNotifyUserActive) == 1; }));
    auto reply = std::any_cast<std::shared_ptr<MISUserActiveProtocol>>(lastPosted(MISNotifyUserActive)->object);
    EXPECT_EQ(reply->userId, 77);
    EXPECT_EQ(reply->childName, "小明");
    EXPECT_EQ(reply->childSex, 1);
    EXPECT_TRUE(reply->childClassInfos.empty());
    EXPECT_TRUE(reply->teachInfos.empty());
    EXPECT_EQ(reply->favoriteIDs, (std::vector<int64_t>{7, 8}));
    EXPECT_EQ(reply->favoriteNames, (std::vector<std::string>{"收藏", "作业"}));
    // The profile went to the current user.
    EXPECT_EQ(setting->userId, 77);
    EXPECT_EQ(setting->childName.get(), "小明");
    EXPECT_EQ(setting->favoriteIDs, (std::vector<int64_t>{7, 8}));
}

TEST_F(SignInCommandsTest, AnActivationCutShortKeepsTheWholeTeachingRecordsReadSoFar) {
    firstSignIn();
    server->answer(0x1201, 0x1202, 0, bytesOf([](MISMessagePacket& p) {
        p.appendLong(42);
        p.appendUTF8String("王老师");
        p.appendInt(0);
        p.appendInt(0);
        p.appendByte(1);
        p.appendUTF8String("");
        p.appendUTF8String("");
        p.appendUTF8String("");
        p.appendByte(1); // role: teacher
        p.appendInt(0);
        p.appendInt(1);
        p.appendInt(2); // two teaching records, the second cut short
        // A record has four texts, so the first four fill one record and "二中" begins a second that
        // has no more data. That second record is dropped whole, not kept half filled.
        for (const char* text : {"一中", "三班", "三班,四班", "语文", "二中"}) p.appendUTF8String(text);
    }));
    connect();
    // Login follows a reply cut short as after any other.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1101) == 1; }));
    auto reply = std::any_cast<std::shared_ptr<MISUserActiveProtocol>>(lastPosted(MISNotifyUserActive)->object);
    EXPECT_EQ(reply->isMaster, 1);
    ASSERT_EQ(reply->teachInfos.size(), 1u);
    EXPECT_EQ(reply->teachInfos[0]->schoolName, "一中");
    EXPECT_EQ(reply->teachInfos[0]->subjectName, "语文");
    // The favourites come after the teaching records, so a body that ends inside a record leaves
    // them empty.
    EXPECT_TRUE(reply->favoriteIDs.empty());
    ASSERT_EQ(setting->teachInfos.size(), 1u);
}

TEST_F(SignInCommandsTest, LoginTimesAreWholeSecondsTruncatedTowardZero) {
    // Milliseconds are divided by 1000 and the fraction is dropped: 999 gives 0, and -1999 gives
    // -1, where rounding down would give -2.
    const std::pair<int64_t, double> cases[] = {
        {1500000000999, 1500000000}, {1500000000000, 1500000000}, {999, 0}, {-1999, -1}, {0, 0}};
    for (auto [ms, seconds] : cases) {
        LoginReply reply;
        reply.lastLoginTime = ms;
        auto body = MISUserLoginProtocol::create();
        auto packet = MISMessagePacket::initWithData(reply.body());
        EXPECT_TRUE(body->unpackFrom(*packet));
        EXPECT_EQ(body->lastLoginTime, platform::Date{seconds}) << ms;
    }
}

TEST_F(SignInCommandsTest, ALoginReplyCutShortKeepsTheFieldsReadAndTheChainGoesOn) {
    signedInTeacher();
    contacts->available = true;
    sessions->stored = true;
    // Up to the device id: no login time and no flags after it.
    server->answer(0x1101, 0x1102, 0, bytesOf([](MISMessagePacket& p) {
        p.appendLong(kTeacherId);
        p.appendInt(1);
        p.appendInt(2);
        p.appendByte(0);
        p.appendByte(1); // hiden
        // This id has 6 characters and this device's own has 32, so they cannot match. The session
        // takes the last login for another device's and warns.
        p.appendUTF8String("4F2A9C");
    }));
    connect();
    ASSERT_TRUE(runUntil([&] { return postedCount(MISNotifyLoginSucess) == 1; }));
    driver.settle();
    EXPECT_TRUE(setting->isHiden);
    EXPECT_FALSE(session->isSameDevice);
    // The time stays unset instead of becoming a zero date, and the warning below has no time
    // between "于" and "在".
    EXPECT_FALSE(session->lastLoginDate.has_value());
    ASSERT_NE(driver.topAlert(), nullptr);
    EXPECT_EQ(driver.topAlert()->message(), "账号于在其他设备登录, 请妥善保管密码。");
}

TEST_F(SignInCommandsTest, AVersionReplyWithoutUpgradeOnlyKeepsTheTwoAddresses) {
    connectedTeacher();
    // The leading 00 says there is no upgrade, and the two addresses follow it at once, without
    // kind, version, notes or download address.
    reply(0x1250, 0, hex("00") + field("http://app.example/find") + field("http://px.example"));
    EXPECT_EQ(setting->appURL, "http://app.example/find");
    EXPECT_EQ(setting->pxURL, "http://px.example");
    EXPECT_EQ(driver.topAlert(), nullptr);
    EXPECT_EQ(session->versionURL, "");

    // A refused check changes nothing.
    reply(0x1250, 1, field("服务忙"));
    EXPECT_EQ(setting->appURL, "http://app.example/find");
    EXPECT_EQ(driver.topAlert(), nullptr);
}

namespace {
// Builds a version reply that announces an upgrade: the flag 01, the kind, then five texts. The
// tests use kind 1 for a forced upgrade, 2 for one that can wait and 3 for an unknown one.
std::vector<uint8_t> upgradeBody(int8_t type, const std::string& notes = "1. 新增作业提醒\n2. 修复已知问题") {
    return hex("01") + bytesOf([&](MISMessagePacket& p) {
               p.appendByte(type);
               p.appendUTF8String("2.4.0");
               p.appendUTF8String(notes);
               p.appendUTF8String("https://dl.example/teacher");
               p.appendUTF8String("http://app.example/find");
               p.appendUTF8String("http://px.example");
           });
}
} // namespace

TEST_F(SignInCommandsTest, AForcedUpgradeOffersOnlyUpgradingAndOpensTheDownloadAddress) {
    connectedTeacher();
    reply(0x1250, 0, upgradeBody(1));
    auto alert = driver.topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "升级提示");
    EXPECT_EQ(alert->message(), "1. 新增作业提醒\n2. 修复已知问题");
    EXPECT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "立即升级");
    // An index of -1 means that no button cancels, so the alert offers no way to put the upgrade
    // off.
    EXPECT_EQ(alert->cancelButtonIndex(), -1);
    EXPECT_EQ(session->versionURL, "https://dl.example/teacher");
    EXPECT_EQ(setting->appURL, "http://app.example/find");
    // Sign-in is not held up by the alert.
    EXPECT_TRUE(session->isConnected());

    driver.pickButton("立即升级");
    EXPECT_EQ(driver.openedURLs(), (std::vector<std::string>{"https://dl.example/teacher"}));
}

TEST_F(SignInCommandsTest, ReleaseNotesOfTheLongestStringAreShownAsMuchAsAScreenShowsOfThem) {
    // "新" takes three bytes in UTF-8, so the text grows from 1 byte to 65533. One more character
    // would make 65536, past the 65535 that a two-byte length can hold.
    std::string notes = "A";
    while (notes.size() + 3 <= 65535) notes += "新";
    connectedTeacher();
    reply(0x1250, 0, upgradeBody(2, notes));
    auto alert = driver.topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), Utils::shownText(notes));
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "立即升级");
}

TEST_F(SignInCommandsTest, AnUpgradeThatCanWaitIsDismissedByLaterAndOpensTheAddressOnUpgrade) {
    connectedTeacher();
    reply(0x1250, 0, upgradeBody(2));
    auto alert = driver.topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "以后再说");
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "立即升级");
    driver.pickButton("以后再说");
    EXPECT_EQ(driver.topAlert(), nullptr);
    EXPECT_TRUE(driver.openedURLs().empty());

    // Picking a button closed the first alert, so the reply is sent again to get a second one. The
    // list of opened addresses must then hold a single entry, which shows that "以后再说" added none.
    reply(0x1250, 0, upgradeBody(2));
    driver.pickButton("立即升级");
    EXPECT_EQ(driver.openedURLs(), (std::vector<std::string>{"https://dl.example/teacher"}));
}

TEST_F(SignInCommandsTest, AnUnknownUpgradeKindShowsNoAlert) {
    connectedTeacher();
    reply(0x1250, 0, upgradeBody(3));
    EXPECT_EQ(driver.topAlert(), nullptr);
    // The kind decides about the alert alone; the addresses in the same reply are still kept.
    EXPECT_EQ(session->versionURL, "https://dl.example/teacher");
    EXPECT_EQ(setting->pxURL, "http://px.example");
}

TEST_F(SignInCommandsTest, TheECCodesGoToTheCurrentUserAndARefusalIsAnnouncedWithoutText) {
    connectedTeacher();
    // The body is a four-byte count followed by pairs of school name and code.
    reply(0x1272, 0, hex("00 00 00 02") + field("一中") + field("EC001") + field("二中") + field("EC002"));
    ASSERT_EQ(postedCount(MISUserGetBySchoolEcCodeSucessNotify), 1u);
    auto body = std::any_cast<std::shared_ptr<MISUserGetBySchoolEcCodeProtocol>>(
        lastPosted(MISUserGetBySchoolEcCodeSucessNotify)->object);
    ASSERT_EQ(body->infoArray.size(), 2u);
    EXPECT_EQ(body->infoArray[1]->schoolname, "二中");
    EXPECT_EQ(body->infoArray[1]->ecCode, "EC002");
    EXPECT_EQ(setting->ecCodeInfos, body->infoArray);

    reply(0x1272, 4, field("查询失败"));
    ASSERT_EQ(postedCount(MISUserGetBySchoolEcCodeFaildNotify), 1u);
    EXPECT_FALSE(lastPosted(MISUserGetBySchoolEcCodeFaildNotify)->object.has_value());
    // A refusal leaves the codes of the earlier answer in place, unlike the successful but empty
    // lists below, which replace them.
    EXPECT_EQ(setting->ecCodeInfos.size(), 2u);

    // A count of 0 or less is an empty list; a record cut short is dropped.
    for (const auto& bytes : {hex("00 00 00 00"), hex("FF FF FF FF"), hex("00 00 00 01") + field("一中")}) {
        // FF FF FF FF reads as the signed count -1. The last body promises one record but ends
        // after its name, so no code can be read.
        reply(0x1272, 0, bytes);
        EXPECT_TRUE(setting->ecCodeInfos.empty());
    }
}

TEST_F(SignInCommandsTest, TheLogoutReplyIsAnnouncedOnlyOnSuccess) {
    connectedTeacher();
    // Drops what signing in has posted, so that the counts below concern the logout replies alone.
    posted.clear();
    // The refusal goes first on the same connection, so it has been handled by the time the
    // success is announced. The short wait afterwards gives an unwanted second notification time
    // to show up.
    server->push(packetOf(0x1104, 3, field("未登录")));
    server->push(packetOf(0x1104, 0));
    ASSERT_TRUE(runUntil([&] { return postedCount(MISNotifyLogout) == 1; }));
    settleIO(0.1);
    EXPECT_EQ(postedCount(MISNotifyLogout), 1u);
    EXPECT_FALSE(lastPosted(MISNotifyLogout)->object.has_value());
}

TEST_F(SignInCommandsTest, TheOlderVersionCheckBodyReadsLikeTheNewOneWithoutAddresses) {
    auto body = MISNewVersionCheckProtocol::create();
    // The four bytes of this number appear on the wire from the highest down, as 01 02 00 01.
    body->version = 0x01020001;
    body->versionNum = "2.3.1";
    MISMessagePacket request;
    body->clientPackImpl(request);
    EXPECT_EQ(toHex(request.data()), "01 02 00 01 00 05 32 2E 33 2E 31");

    auto upgrade = MISMessagePacket::initWithData(hex("01") + field("2.4") + field("说明") + field("https://dl"));
    EXPECT_TRUE(body->unpackFrom(*upgrade));
    EXPECT_EQ(body->upgradeURL, "https://dl");
    auto none = MISNewVersionCheckProtocol::create();
    // After the flag 00 this body reads no further: the text behind it is left alone, the version
    // stays empty and unpacking still succeeds.
    auto noUpgrade = MISMessagePacket::initWithData(hex("00") + field("ignored"));
    EXPECT_TRUE(none->unpackFrom(*noUpgrade));
    EXPECT_EQ(none->lastVesionNum, "");
}
