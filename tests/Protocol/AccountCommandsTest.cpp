/*
 * Exercises the account commands of a signed-in session against a test server, in both directions:
 * the exact bytes each request puts on the wire, and what each reply does to the account, the
 * settings table and the posted notifications. A test sends through the session, the account's
 * setting object or a forum model, and feeds answers with reply(code, status, body), where status
 * 0 is a success and the other values used here are refusals. Results are read from setting, the
 * database or the notifications recorded in posted, which is cleared wherever one step must be
 * judged alone. The account takes profiles, topic counts and privacy values only for requests it
 * made, so in those tests the ask has to come before the reply.
 */
#include "Protocol/SessionTestSupport.h"

#include "Core/Utils.h"
#include "Data/Contacts/MISPubAccountInfo.h"
#include "Data/Contacts/MISTeachInfo.h"
#include "Data/Contacts/MISUserInfo.h"
#include "Data/Forum/MISTopicModel.h"
#include "Protocol/Account/MISHomePageTopicCountProtocol.h"
#include "Protocol/Account/MISPubAccountCancelAttentionProtocol.h"
#include "Protocol/Account/MISPubAccountPayAttentionProtocol.h"
#include "Protocol/Account/MISPubAccountSearchProtocol.h"
#include "Protocol/Account/MISUserGetAdInfoProtocol.h"
#include "Protocol/Account/MISUserInfoGetProtocol.h"
#include "Protocol/Account/MISUserInfoUpdateNewProtocol.h"
#include "Protocol/Account/MISUserPrivacyProtocol.h"
#include "Protocol/MISRequestWait.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include <fstream>
#include <regex>

namespace accountcommandstest {
using namespace sessiontest;
using testsupport::hex;
using testsupport::toHex;

class AccountCommandsTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // Connecting may itself post notifications, so the record is emptied afterwards; the tests
        // compare the complete list of announced names and would otherwise count those of the
        // sign-in.
        connectedTeacher();
        posted.clear();
    }
};

// ---- Request bodies ------------------------------------------------------------------

struct RequestCase {
    // Doubles as the suffix of the generated test name, so it has to be unique in the table and
    // made of letters, digits or underscores.
    const char* name;
    std::function<void(MISMessageHandler&)> send;
    // Kept as a plain int so that the table can hold hex literals; the test narrows it to the
    // 16-bit code the server helpers take.
    int code;
    const char* body;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case by name instead
// of dumping the raw bytes of the struct.
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

// Fills the fields of several update types at once, whatever type is asked for. A body that wrote
// a field not belonging to its type would then show extra bytes: type 1 must give only the file
// name and picture, and type 7 only its type byte.
std::shared_ptr<MISUserInfoUpdateNewProtocol> updateOfType(int8_t type) {
    auto body = MISUserInfoUpdateNewProtocol::create();
    body->type = type;
    body->filename = "x.webp";
    body->content = {1, 2};
    body->userName = "名";
    body->birthday = "2000-01-01";
    body->sex = 1;
    body->signature = "签";
    return body;
}

// Numbers are big-endian and strings are UTF-8 behind a two-byte length counted in bytes, not
// characters: the one character of the Name case takes three bytes, hence 00 03 E7 8E 8B. A
// picture has a four-byte length instead, so an avatar with no cached file ends in 00 00 00 00.
const RequestCase kRequests[] = {
    {"UserInfo",
     [](MISMessageHandler& s) {
         auto body = MISUserInfoGetProtocol::create();
         body->userID = 0x0102030405060708;
         s.getUserInfo(body);
     },
     0x1237, "01 02 03 04 05 06 07 08"},
    {"AvatarWithoutPicture", [](MISMessageHandler&) { MISMessageHandler::userInfoUpdateAvatar("a.webp"); }, 0x1261,
     "01 00 06 61 2E 77 65 62 70 00 00 00 00"},
    {"Name", [](MISMessageHandler&) { MISMessageHandler::userInfoUpdateName("王"); }, 0x1261, "02 00 03 E7 8E 8B"},
    {"Birthday", [](MISMessageHandler&) { MISMessageHandler::userInfoUpdateBrithday("1985-06-01"); }, 0x1261,
     "03 00 0A 31 39 38 35 2D 30 36 2D 30 31"},
    {"Sex", [](MISMessageHandler&) { MISMessageHandler::userInfoUpdateSex(2); }, 0x1261, "04 02"},
    {"Signature", [](MISMessageHandler&) { MISMessageHandler::userInfoUpdateSignature("hi"); }, 0x1261,
     "05 00 02 68 69"},
    {"FilledAvatarBody", [](MISMessageHandler& s) { s.userInfoUpdate(updateOfType(1)); }, 0x1261,
     "01 00 06 78 2E 77 65 62 70 00 00 00 02 01 02"},
    {"OtherTypeHasNoFields", [](MISMessageHandler& s) { s.userInfoUpdate(updateOfType(7)); }, 0x1261, "07"},
    {"Privacy",
     [](MISMessageHandler& s) {
         auto body = MISUserPrivacyProtocol::create();
         body->bAddFriendCheck = 1;
         body->bSearchPhoneCheck = 0;
         body->bTeacherPhoneShow = 1;
         // The wait ends its life when this lambda returns, before the test looks at the server;
         // the request is expected on the wire all the same.
         MISRequestWait wait;
         s.privacySetting(body, wait, {});
     },
     0x1235, "01 00 01"},
    {"TopicCount", [](MISMessageHandler& s) { s.getUserTopicCountWithUserId(0x2A); }, 0x1259, "00 00 00 00 00 00 00 2A"},
    {"AdOfTheCurrentUser", [](MISMessageHandler& s) { s.requestUserGetAdInfo(); }, 0x121C, "00 00 00 00 00 00 00 2A"},
    {"Search",
     [](MISMessageHandler& s) {
         MISRequestWait wait;
         s.searchPubAccountWithPubAccountName("校园", wait, {});
     },
     0x1277, "00 06 E6 A0 A1 E5 9B AD"},
    {"Follow",
     [](MISMessageHandler& s) {
         MISRequestWait wait;
         s.payAttentionToPubAccountWithPubAccountID(0x10, wait, {});
     },
     0x1279, "00 00 00 00 00 00 00 10"},
    {"Unfollow",
     [](MISMessageHandler& s) {
         MISRequestWait wait;
         // A negative id shows that all 64 bits are sent in two's complement: -2 becomes seven FF
         // bytes and a final FE.
         s.cancelAttentionPubAccountWithPubAccountID(-2, wait, {});
     },
     0x121A, "FF FF FF FF FF FF FF FE"},
};

class AccountRequestTest : public AccountCommandsTest, public ::testing::WithParamInterface<RequestCase> {};

// Sending is asynchronous, so the body is compared only after the server has counted the request.
// The wait is an ASSERT because element 0 of the request list must not be read when nothing
// arrived. requestHex wraps the expected body in the framing for the same code, so the whole
// packet is compared and not just its body.
TEST_P(AccountRequestTest, TheRequestBodyIsByteExact) {
    const RequestCase& c = GetParam();
    c.send(*session);
    const auto code = static_cast<int16_t>(c.code);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(code) == 1; }));
    EXPECT_EQ(toHex(server->requestsWithCode(code)[0].bytes), requestHex(code, hex(c.body)));
}

INSTANTIATE_TEST_SUITE_P(Bodies, AccountRequestTest, ::testing::ValuesIn(kRequests),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccountCommandsTest, AnAvatarUpdateSendsThePictureOfThatNameInTheMediaCache) {
    {
        // The inner scope closes the stream, which flushes the three bytes to disk before the
        // avatar update reads the file. Without it the picture could be found empty.
        std::ofstream out(Utils::cachePathForMedia("b.webp"), std::ios::binary);
        out << "\xAA\xBB\xCC";
    }
    // A path is cut to its file name: the picture always comes from the cache.
    MISMessageHandler::userInfoUpdateAvatar("../elsewhere/b.webp");
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1261) == 1; }));
    // Only the lookup uses the shortened name. The name in the packet is still the full text the
    // caller gave, followed by the picture length 3 and the cached bytes.
    EXPECT_EQ(toHex(server->requestsWithCode(0x1261)[0].bytes),
              requestHex(0x1261, hex("01") + field("../elsewhere/b.webp") + hex("00 00 00 03 AA BB CC")));
}

// ---- Replies -------------------------------------------------------------------------

TEST_F(AccountCommandsTest, AProfileReplyIsReadByRole) {
    // The part of a profile that is the same for all roles, ending just before the role byte. The
    // three flags differ from their neighbours (1, 0, 1), so reading them in the wrong order or
    // skipping one would be noticed.
    const auto head = bytesOf([](MISMessagePacket& p) {
        p.appendLong(9);
        p.appendUTF8String("张老师");
        p.appendUTF8String("http://a/9.jpg");
        p.appendUTF8String("http://a/bg.jpg");
        p.appendByte(1); // friend check
        p.appendByte(0); // search by phone
        p.appendByte(1); // phone shown
    });
    // A teacher with one teaching record.
    reply(0x1238, 0, head + hex("01 00 00 00 01") + field("一中") + field("三班") + field("三班") + field("数学"));
    // No request was sent in this test, yet the reply is decoded and announced: the notification
    // does not depend on somebody having asked. The body after head is role 1, a four-byte count
    // of 1 and four strings, of which the last is read as the subject.
    auto teacher = objectOf<MISUserInfoGetProtocol>(MISNotifyGetUserInfo);
    ASSERT_NE(teacher, nullptr);
    EXPECT_EQ(teacher->user->userId, 9);
    EXPECT_EQ(teacher->user->userName, "张老师");
    EXPECT_EQ(teacher->user->homepageBackgroundURL, "http://a/bg.jpg");
    EXPECT_EQ(teacher->bAddFriendCheck, 1);
    EXPECT_EQ(teacher->bSearchPhoneCheck, 0);
    EXPECT_EQ(teacher->bTeacherPhoneShow, 1);
    ASSERT_EQ(teacher->teachInfos.size(), 1u);
    EXPECT_EQ(teacher->teachInfos[0]->subjectName, "数学");

    // A parent's class descriptions.
    reply(0x1238, 0, head + hex("02 00 00 00 02") + field("一年级1班") + field("二年级3班"));
    auto parent = objectOf<MISUserInfoGetProtocol>(MISNotifyGetUserInfo);
    EXPECT_EQ(parent->childClassInfos, (std::vector<std::string>{"一年级1班", "二年级3班"}));
    EXPECT_TRUE(parent->teachInfos.empty());

    // Any other role ends after the role byte: what follows is not read.
    reply(0x1238, 0, head + hex("03 00 00 00 01") + field("x"));
    auto student = objectOf<MISUserInfoGetProtocol>(MISNotifyGetUserInfo);
    EXPECT_EQ(student->role, 3);
    EXPECT_TRUE(student->childClassInfos.empty());
    EXPECT_TRUE(student->teachInfos.empty());

    // Refused: nothing is announced.
    reply(0x1238, 1, field("无此用户"));
    // The record is not cleared between the replies, so three is the total of the three successful
    // ones; an announcement for the refusal would make it four.
    EXPECT_EQ(announced().size(), 3u);
}

// A profile record as the server writes it: the user, flags, role and what follows it.
std::vector<uint8_t> profile(int64_t userId, const std::string& name, const std::string& avatar, int8_t flags,
                             const std::vector<uint8_t>& byRole) {
    // One value serves for all three switches, and the background address is left empty. The role
    // byte and its data come from the caller, since their layout depends on the role.
    return bytesOf([&](MISMessagePacket& p) {
               p.appendLong(userId);
               p.appendUTF8String(name);
               p.appendUTF8String(avatar);
               p.appendUTF8String("");
               p.appendByte(flags);
               p.appendByte(flags);
               p.appendByte(flags);
           }) +
           byRole;
}

// The account asks for its own profile; a forum homepage then asks about another user,
// and its ask waits for the account's to be answered. Each takes only the answer to its
// own request, whoever asked last.
TEST_F(AccountCommandsTest, TheAccountAndAForumPageEachTakeOnlyTheProfileTheyAskedFor) {
    // Counts the callbacks, so the test can tell both that the page was not told too early and
    // that it was told exactly once.
    struct Page : MISTopicModelDelegate {
        int told = 0;
        void didGetUserInfo(MISTopicModel&) override { ++told; }
    };
    auto page = std::make_shared<Page>();
    auto forum = MISTopicModel::initWithDelegateUserId(page, 9);
    setting->getUserInfo();
    forum->getUserInfo(9);
    // Both asks have been made but one request is out. The id read from it proves it is the
    // account's; the forum's follows only after the next reply.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1237) == 1; }));
    EXPECT_EQ(server->requestsWithCode(0x1237)[0].body()->readLong(), kTeacherId);

    // A parent's profile brings the name and the child's classes; the forum page waits on.
    reply(0x1238, 0, profile(kTeacherId, "家长名", "http://a/new.jpg", 1, hex("02 00 00 00 02") + field("甲班") + field("乙班")));
    // Role 2 makes the account take the name from the profile and join the two class names with a
    // comma into one string.
    EXPECT_EQ(setting->avatarURL.get(), "http://a/new.jpg");
    EXPECT_EQ(setting->bTeacherPhoneShow, 1);
    EXPECT_EQ(setting->userName.get(), "家长名");
    EXPECT_EQ(setting->childClassInfo, "甲班,乙班");
    // The page has asked for user 9, so a profile for the teacher's id must neither call its
    // delegate nor fill its user.
    EXPECT_EQ(page->told, 0);
    EXPECT_EQ(forum->userInfo, nullptr);

    // The account's answer has released the waiting request, now the second with this code, and it
    // carries id 9.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1237) == 2; }));
    EXPECT_EQ(server->requestsWithCode(0x1237)[1].body()->readLong(), 9);
    reply(0x1238, 0, profile(9, "张老师", "http://a/9.jpg", 0, hex("01 00 00 00 00")));
    EXPECT_EQ(page->told, 1);
    ASSERT_NE(forum->userInfo, nullptr);
    EXPECT_EQ(forum->userInfo->userName, "张老师");
    // The profile of user 9 had another avatar, another name and switches of 0. The account still
    // holds its own values, with the switch at 1, so nothing leaked across.
    EXPECT_EQ(setting->avatarURL.get(), "http://a/new.jpg");
    EXPECT_EQ(setting->userName.get(), "家长名");
    EXPECT_EQ(setting->bTeacherPhoneShow, 1);

    // A teacher's profile brings the teaching records and leaves the name.
    setting->getUserInfo();
    // The name in this reply differs from the stored one on purpose: with role 1 the account must
    // keep the old name while it takes the single teaching record.
    reply(0x1238, 0, profile(kTeacherId, "不取", "", 1, hex("01 00 00 00 01") + field("一中") + field("三班") + field("三班") + field("数学")));
    EXPECT_EQ(setting->userName.get(), "家长名");
    ASSERT_EQ(setting->teachInfos.size(), 1u);
    EXPECT_EQ(setting->teachInfos[0]->subjectName, "数学");
    EXPECT_EQ(page->told, 1);
}

// The account's own topic count and a contact page's are in flight together: each takes
// only the count its own request asked for.
TEST_F(AccountCommandsTest, TheAccountTakesOnlyTheTopicCountItAskedFor) {
    // The reply body is an eight-byte user id and a four-byte count, so the first one below reads
    // as user 42 with 0x0C, or 12, topics. That answer uses up the account's request, which is why
    // a later count for the same id no longer changes the value.
    setting->getUserPageTopicCount();
    auto other = session->getUserTopicCountWithUserId(9);
    ASSERT_NE(other, nullptr);
    reply(0x1260, 0, hex("00 00 00 00 00 00 00 2A 00 00 00 0C"));
    EXPECT_EQ(setting->topicCount.get(), 12);
    reply(0x1260, 0, hex("00 00 00 00 00 00 00 09 00 00 00 05"));
    EXPECT_EQ(setting->topicCount.get(), 12);
    // A count no request of the account's asked for is not its own.
    reply(0x1260, 0, hex("00 00 00 00 00 00 00 2A 00 00 00 07"));
    EXPECT_EQ(setting->topicCount.get(), 12);
}

TEST_F(AccountCommandsTest, AProfileUpdateIsAnnouncedByTheTypeItEchoes) {
    // The first body byte is the echoed type and selects the notification. A null name stands for
    // a type that must be ignored: 7 and 0 are successful replies but lie outside 1 to 5, so
    // nothing is announced.
    const std::pair<std::vector<uint8_t>, const char*> cases[] = {
        {hex("01") + field("http://a/new.jpg"), "MISNotifyUserInfoUpdate1"},
        {hex("02"), "MISNotifyUserInfoUpdate2"},
        {hex("03"), "MISNotifyUserInfoUpdate3"},
        {hex("04"), "MISNotifyUserInfoUpdate4"},
        {hex("05"), "MISNotifyUserInfoUpdate5"},
        {hex("07"), nullptr},
        {hex("00"), nullptr},
    };
    for (const auto& [body, name] : cases) {
        posted.clear();
        reply(0x1262, 0, body);
        if (name) {
            EXPECT_EQ(announced(), std::vector<std::string>{name});
            // The avatar's reply travels with its new address; the others carry nothing.
            if (body.front() == 1)
                EXPECT_EQ(objectOf<MISUserInfoUpdateNewProtocol>(name)->avatarURL, "http://a/new.jpg");
            else
                EXPECT_FALSE(lastPosted(name)->object.has_value());
        } else {
            EXPECT_TRUE(announced().empty()) << toHex(body);
        }
    }
    posted.clear();
    // A refusal has a reason text where a success has its type byte. It must not be read as a
    // type, and nothing is announced for it.
    reply(0x1262, 2, field("更新失败"));
    EXPECT_TRUE(announced().empty());
}

// A confirmation is the server's word that it holds the values: the account takes them
// even when their asker gave up; only an asker still waiting hears of it.
TEST_F(AccountCommandsTest, AConfirmedPrivacyChangeReachesTheAccountWhetherOrNotItsAskerStillWaits) {
    for (bool gaveUp : {false, true}) {
        SCOPED_TRACE(gaveUp ? "gave up" : "waiting");
        // Starting from zeros means that a 1 found later can only have come from the confirmed
        // change.
        setting->bAddFriendCheck = setting->bSearchPhoneCheck = setting->bTeacherPhoneShow = 0;
        posted.clear();
        auto body = MISUserPrivacyProtocol::create();
        body->bSearchPhoneCheck = 1;
        body->bTeacherPhoneShow = 1;
        MISRequestWait wait;
        session->privacySetting(body, wait, {});
        if (gaveUp) wait.end();
        // The confirmation has an empty body, so the values the account takes must be those
        // remembered from the request. They have to outlive the asker's wait, which in the second
        // round has already ended.
        reply(0x1236, 0, {});
        EXPECT_EQ(setting->bAddFriendCheck, 0);
        EXPECT_EQ(setting->bSearchPhoneCheck, 1);
        EXPECT_EQ(setting->bTeacherPhoneShow, 1);
        EXPECT_EQ(postedCount(MISNotifyPrivacy), gaveUp ? 0u : 1u);
        if (!gaveUp) {
            // Compares pointers: the waiting asker gets back the very object it sent, not a copy
            // with equal fields.
            EXPECT_EQ(objectOf<MISUserPrivacyProtocol>(MISNotifyPrivacy), body);
        }
    }
}

// Each privacy switch the account takes, from a confirmed change or from its own profile
// read, is written to the settings table at once, turned on or off: the table is where a
// sign-in after a reconnect or a restart reads the switches from.
TEST_F(AccountCommandsTest, EachPrivacySwitchTheAccountTakesIsWrittenToTheSettingsTable) {
    // In the order the change and the profile carry them.
    const char* const columns[] = {"bAddFriendCheck", "bSearchPhoneCheck", "bTeacherPhoneShow"};
    auto db = MISSQLiteHandler::handler()->db();
    ASSERT_NE(db, nullptr);
    // Returns -1 when the query fails or the table has no row. No switch holds that value, so a
    // missing row fails the comparison instead of passing for an off switch.
    auto stored = [&](const char* column) -> int {
        auto rows = db->executeQuery(std::string("select ") + column + " from setting", {});
        if (!rows || !rows->next()) return -1;
        const int value = rows->intForColumnIndex(0);
        rows->close();
        return value;
    };
    // Three switches, two sources and two values give twelve rounds. Each starts by resetting both
    // the account and the table, so no round relies on what the one before it left behind.
    for (size_t taken = 0; taken < 3; ++taken)
        for (bool fromProfile : {false, true})
            for (int8_t value : {1, 0}) {
                SCOPED_TRACE(std::string(columns[taken]) + (fromProfile ? " from the profile" : " from a change") +
                             (value ? " on" : " off"));
                // The account and its table hold the other value of every switch.
                const int8_t old = value ? 0 : 1;
                // The table must start at the opposite value, or a write that never happened would
                // go unnoticed. This matters most for switching off, where a skipped zero would
                // otherwise look like a stored one.
                for (const char* column : columns)
                    ASSERT_TRUE(db->executeUpdate(std::string("update setting set ") + column + " = ?",
                                                  {MISSQLValue(int64_t{old})}));
                setting->bAddFriendCheck = setting->bSearchPhoneCheck = setting->bTeacherPhoneShow = old;
                // Only the switch under test changes. For the second switch turned on, old is 0
                // and the array becomes 0, 1, 0, so a value written to a neighbouring column is
                // caught as well.
                int8_t switches[3] = {old, old, old};
                switches[taken] = value;

                if (fromProfile) {
                    // The ask is needed even though the reply is made up here: the account ignores
                    // a profile it has no request out for.
                    setting->getUserInfo();
                    reply(0x1238, 0, bytesOf([&](MISMessagePacket& p) {
                              p.appendLong(kTeacherId);
                              p.appendUTF8String("王老师");
                              p.appendUTF8String("");
                              p.appendUTF8String("");
                              for (int8_t s : switches) p.appendByte(s);
                              p.appendByte(1); // a teacher
                              p.appendInt(0);  // no teaching records
                          }));
                } else {
                    auto body = MISUserPrivacyProtocol::create();
                    body->bAddFriendCheck = switches[0];
                    body->bSearchPhoneCheck = switches[1];
                    body->bTeacherPhoneShow = switches[2];
                    MISRequestWait wait;
                    session->privacySetting(body, wait, {});
                    reply(0x1236, 0, {});
                }
                EXPECT_EQ(setting->bAddFriendCheck, switches[0]);
                EXPECT_EQ(setting->bSearchPhoneCheck, switches[1]);
                EXPECT_EQ(setting->bTeacherPhoneShow, switches[2]);
                // Checks all three columns, not only the changed one, straight after the reply and
                // with no waiting, because the write has to be done by the time the account has
                // the value.
                for (size_t i = 0; i < 3; ++i) EXPECT_EQ(stored(columns[i]), switches[i]) << columns[i];
            }
}

// A privacy refusal is told to the asker that waits (its switches go back to the
// account's at once); a refused topic count announces nothing.
TEST_F(AccountCommandsTest, APrivacyRefusalIsToldItsAskerAndATopicCountOnlyItsSuccess) {
    // Asked first so that the count reply further down answers a request of the account's own and
    // reaches setting as well as the notification.
    setting->getUserPageTopicCount();
    MISRequestWait privacy;
    session->privacySetting(MISUserPrivacyProtocol::create(), privacy, {});
    reply(0x1236, 0, {});
    // The same wait serves a second request once the first has been answered, and it still counts
    // as waiting when the refusal comes.
    session->privacySetting(MISUserPrivacyProtocol::create(), privacy, {});
    reply(0x1236, 5, field("失败"));
    reply(0x1260, 0, hex("00 00 00 00 00 00 00 2A 00 00 00 0C"));
    reply(0x1260, 1, {}); // nothing is read after a refused count
    // The names appear in the order of the replies. The second count reply, refused with status 1,
    // adds no fourth entry.
    EXPECT_EQ(announced(), (std::vector<std::string>{"MISNotifyPrivacy", "MISNotifyPrivacyRefused",
                                                     "MISNotifyGetHomePageTopicCount"}));
    auto count = objectOf<MISHomePageTopicCountProtocol>(MISNotifyGetHomePageTopicCount);
    EXPECT_EQ(count->userId, kTeacherId);
    EXPECT_EQ(count->topicCount, 12);
    // The current user takes its own count.
    EXPECT_EQ(setting->topicCount.get(), 12);
}

TEST_F(AccountCommandsTest, TheAdRecordKeepsTheLowByteOfItsFlag) {
    // The flag travels as four bytes and is cut to a signed eight-bit value. So 00 00 01 00 gives
    // 0 although the whole number is 256, and FF FF FF 80 keeps 0x80, which is -128.
    const std::pair<const char*, int8_t> cases[] = {
        {"00 00 01 00", 0}, {"00 00 00 01", 1}, {"FF FF FF 80", -128}, {"00 00 00 00", 0}};
    for (auto [flag, expected] : cases) {
        reply(0x121D, 0, hex("00 00 00 07") + field("http://img/ad.png") + field("http://ad/page") + hex(flag) +
                             field("开学季"));
        auto ad = objectOf<MISUserGetAdInfoProtocol>(MISUserGetAdInfoSuccessNotify);
        ASSERT_NE(ad, nullptr);
        EXPECT_EQ(ad->isOpen, expected) << flag;
        EXPECT_EQ(ad->id, 7);
        EXPECT_EQ(ad->title, "开学季");
    }
    // This is the object of the last case, whose flag was 0; the isOpen:0 in the expected text
    // depends on that order of the cases.
    auto ad = objectOf<MISUserGetAdInfoProtocol>(MISUserGetAdInfoSuccessNotify);
    // The text includes the object's address, which changes from run to run, so it is matched by a
    // pattern. regex_match has to cover the whole string, leaving no room for extra text before or
    // after.
    EXPECT_TRUE(std::regex_match(ad->description(),
                                 std::regex("\n\\{ 0x[0-9a-f]+:MISUserGetAdInfoProtocol\n iamgeURL:http://img/ad.png\n"
                                            " url:http://ad/page\n isOpen:0\n title:开学季\n\\}")))
        << ad->description();

    reply(0x121D, 3, field("无广告"));
    // A refused ad request posts the server's reason as a plain string rather than a protocol
    // object; any_cast throws if the type differs.
    EXPECT_EQ(std::any_cast<std::string>(lastPosted(MISUserGetAdInfoErrorNotify)->object), "无广告");
}

TEST_F(AccountCommandsTest, ASearchReadsEveryAccountAndCountZeroIsAnEmptySuccess) {
    MISRequestWait search;
    session->searchPubAccountWithPubAccountName("校园", search, {});
    reply(0x1278, 0, hex("00 00 00 00"));
    auto none = objectOf<MISPubAccountSearchProtocol>(MISSearchPubAccountSuccessNotify);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->pubAccounts.empty());

    // One complete account record: an eight-byte id (0x3E9 is 1001), picture address, phone
    // number, name, four-byte role, signature and a one-byte flag read as bExist.
    const auto account = hex("00 00 00 00 00 00 03 E9") + field("http://a/pub.png") + field("10086") +
                         field("校园通知") + hex("00 00 00 04") + field("每日推送") + hex("01");
    // Two accounts, the second cut short after its id.
    session->searchPubAccountWithPubAccountName("校园", search, {});
    // The count promises two records, but the data ends after the second id. The complete first
    // record is kept, the partial one is dropped, and the search is still announced as a success.
    reply(0x1278, 0, hex("00 00 00 02") + account + hex("00 00 00 00 00 00 03 EA"));
    auto found = objectOf<MISPubAccountSearchProtocol>(MISSearchPubAccountSuccessNotify);
    ASSERT_EQ(found->pubAccounts.size(), 1u);
    const auto& pub = *found->pubAccounts[0];
    EXPECT_EQ(pub.pubAccount, 1001);
    EXPECT_EQ(pub.avatarURL, "http://a/pub.png");
    EXPECT_EQ(pub.phoneNumber, "10086");
    EXPECT_EQ(pub.userName, "校园通知");
    EXPECT_EQ(pub.role, 4);
    EXPECT_EQ(pub.signature, "每日推送");
    EXPECT_TRUE(pub.bExist);

    session->searchPubAccountWithPubAccountName("校", search, {});
    reply(0x1278, 1, field("关键字太短"));
    EXPECT_EQ(std::any_cast<std::string>(lastPosted(MISSearchPubAccountErrorNotify)->object), "关键字太短");
}

struct AttentionCase {
    const char* name;
    // The code of the reply to feed in; it also decides whether the test sends the follow or the
    // unfollow request.
    int reply;
    const char* success;
    const char* error;
};
void PrintTo(const AttentionCase& c, std::ostream* os) { *os << c.name; }

class AttentionTest : public AccountCommandsTest, public ::testing::WithParamInterface<AttentionCase> {};

TEST_P(AttentionTest, ASuccessAsksForTheWholeContactListBeforeItIsAnnounced) {
    const AttentionCase& c = GetParam();
    bool syncing = false;
    // The observer samples isManualSynContact at the moment of the announcement. Reading the flag
    // after the reply would show that a sync was started, but not that it came first. The address
    // of syncing serves as the observer's key for the later removal.
    platform::NotificationCenter::defaultCenter().addObserver(&syncing, c.success, [&](auto&) {
        syncing = session->isManualSynContact;
    });
    // The account page asks, and waits.
    MISRequestWait page;
    const auto ask = [&] {
        if (c.reply == 0x127A)
            session->payAttentionToPubAccountWithPubAccountID(1001, page, {});
        else
            session->cancelAttentionPubAccountWithPubAccountID(1001, page, {});
    };
    ask();
    reply(static_cast<int16_t>(c.reply), 0, {});
    // The observer holds a reference to a local variable, so it must be gone before the test
    // returns. No ASSERT stands between adding and removing it, so an early exit cannot skip this.
    platform::NotificationCenter::defaultCenter().removeObserver(&syncing);
    EXPECT_EQ(announced(), std::vector<std::string>{c.success});
    EXPECT_TRUE(lastPosted(c.success)->object.has_value());
    EXPECT_TRUE(syncing);
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1203) == 1; }));
    EXPECT_EQ(toHex(server->requestsWithCode(0x1203)[0].bytes), requestHex(0x1203, hex("02 00")));

    posted.clear();
    ask();
    reply(static_cast<int16_t>(c.reply), 6, field("已关注"));
    EXPECT_EQ(announced(), std::vector<std::string>{c.error});
    EXPECT_EQ(std::any_cast<std::string>(lastPosted(c.error)->object), "已关注");
    // Nothing signals that a request was not sent, so the test gives a wrong one time to arrive.
    // The count must stay at the 1 left by the success above: a refusal starts no contact sync.
    settleIO(0.1);
    EXPECT_EQ(server->requestCount(0x1203), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    PublicAccounts, AttentionTest,
    ::testing::Values(AttentionCase{"Follow", 0x127A, "MISPayAttentionPubAccountSuccessNotify",
                                    "MISPayAttentionPubAccountErrorNotify"},
                      AttentionCase{"Unfollow", 0x121B, "MISCancelAttentionPubAccountSuccessNotify",
                                    "MISCancelAttentionPubAccountErrorNotify"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace accountcommandstest
