/*
 * Feeds hand-written bytes to the account and contact records and checks the fields they yield,
 * then checks the text that description() builds. Each decoding test wraps the output of hex() in
 * a packet, creates an empty record and lets clientUnpackImpl read from the packet's cursor, so
 * the cursor position or the bytes left show how far the record reached. Short input goes through
 * readGuarded, which answers false and leaves the record with what was read up to that point. A
 * text on the wire is a two-byte count of bytes, high byte first, followed by those bytes.
 */
#include "Data/Contacts/MISContactClassInfo.h"
#include "Data/Contacts/MISContactParentInfo.h"
#include "Data/Contacts/MISLoginUserInfo.h"
#include "Data/Contacts/MISPubAccountInfo.h"
#include "Data/Contacts/SchoolEcCodeInfo.h"

#include "support/AppFixture.h"
#include "support/Hex.h"

#include "Protocol/MISMessagePacket.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using testsupport::hex;

class AccountRecordsTest : public testsupport::AppFixture {};

TEST_F(AccountRecordsTest, EcCodeRecordsAreReadOneAfterAnother) {
    // "一中", "EC1", then a second record "B", "".
    MISMessagePacket packet(hex("00 06 E4 B8 80 E4 B8 AD 00 03 45 43 31  00 01 42 00 00"));
    auto first = SchoolEcCodeInfo::create();
    auto second = SchoolEcCodeInfo::create();
    first->clientUnpackImpl(packet);
    EXPECT_EQ(first->schoolname, "一中");
    EXPECT_EQ(first->ecCode, "EC1");
    // The first record takes 2 + 6 bytes for the name and 2 + 3 for the code, 13 in all; the count
    // is in bytes, so two Chinese characters count as 6. The second read starts from this
    // position, so an error here would shift it.
    EXPECT_EQ(packet.currentPostion(), 13);
    second->clientUnpackImpl(packet);
    EXPECT_EQ(second->schoolname, "B");
    EXPECT_EQ(second->ecCode, "");
    EXPECT_EQ(packet.remaining(), 0u);
}

// An EC code record ends after its two texts, whatever they hold.
struct EcCodeCase {
    const char* name;
    const char* bytes;
    const char* schoolname;
    const char* ecCode;
    // Cursor position expected after the read, which may lie before the end of the bytes: the
    // first case has 5 bytes and ends at 4, leaving the 7F unread.
    int32_t end;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name on a
// failure instead of the raw bytes of the struct.
void PrintTo(const EcCodeCase& c, std::ostream* os) { *os << c.name; }

class EcCodeRecordTest : public AccountRecordsTest, public ::testing::WithParamInterface<EcCodeCase> {};

TEST_P(EcCodeRecordTest, ReadsBothTextsAndEndsAfterThem) {
    const EcCodeCase& c = GetParam();
    MISMessagePacket packet(hex(c.bytes));
    auto info = SchoolEcCodeInfo::create();
    info->clientUnpackImpl(packet);
    EXPECT_EQ(info->schoolname, c.schoolname);
    EXPECT_EQ(info->ecCode, c.ecCode);
    EXPECT_EQ(packet.currentPostion(), c.end);
}

// In the second case C3 opens a two-byte UTF-8 sequence that 28 cannot continue, so C3 alone
// becomes U+FFFD and 28 stays as "(". The cursor moves by the counted bytes, not by the length of
// the repaired text: 2 + 2 + 2 + 1 = 7.
INSTANTIATE_TEST_SUITE_P(
    Records, EcCodeRecordTest,
    ::testing::Values(EcCodeCase{"TwoEmptyTextsTakeFourBytes", "00 00 00 00 7F", "", "", 4},
                      EcCodeCase{"TextThatIsNotUtf8IsReplacedAndTheCursorStillMovesPastIt", "00 02 C3 28 00 01 41",
                                 "\uFFFD(", "A", 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccountRecordsTest, ARecordCutShortKeepsTheFieldsReadBeforeTheEnd) {
    // The school name is whole; the EC code's count says 5 bytes but 2 follow.
    MISMessagePacket packet(hex("00 01 41 00 05 45 43"));
    auto info = SchoolEcCodeInfo::create();
    EXPECT_FALSE(MISMessagePacket::readGuarded([&] { info->clientUnpackImpl(packet); }));
    EXPECT_EQ(info->schoolname, "A");
    // The two bytes that did arrive are not kept as a partial text.
    EXPECT_EQ(info->ecCode, "");

    // The id, the empty avatar, the name and the sex byte take 8 + 2 + 4 + 1 bytes and use up the
    // packet, so the read stops at the phone's count and the later fields keep their initial
    // values.
    MISMessagePacket parent(hex("00 00 00 00 00 00 00 2A  00 00  00 02 E7 8E  01"));
    auto p = MISContactParentInfo::create();
    EXPECT_FALSE(MISMessagePacket::readGuarded([&] { p->clientUnpackImpl(parent); }));
    EXPECT_EQ(p->parentID, 42);
    EXPECT_EQ(p->parentAvatarURL, "");
    EXPECT_EQ(p->parentName, "\uFFFD") << "two bytes of a cut character are one broken piece";
    EXPECT_EQ(p->parentSex, 1);
    EXPECT_EQ(p->parentPhone, "");
    EXPECT_EQ(p->contactID, 0);
}

TEST_F(AccountRecordsTest, AClassRecordIsAnIdAndAName) {
    MISMessagePacket whole(hex("FF FF FF FF FF FF FF FE  00 02 33 42"));
    auto info = MISContactClassInfo::create();
    info->clientUnpackImpl(whole);
    EXPECT_EQ(info->classID, -2);
    EXPECT_EQ(info->className, "3B");
    EXPECT_EQ(whole.remaining(), 0u);

    // The id bytes 02 54 0B E4 01 make 10000000001, which does not fit in 32 bits. The name then
    // claims 5 bytes where only one follows.
    MISMessagePacket cut(hex("00 00 00 02 54 0B E4 01  00 05 32"));
    auto other = MISContactClassInfo::create();
    EXPECT_FALSE(MISMessagePacket::readGuarded([&] { other->clientUnpackImpl(cut); }))
        << "a name count past the end stops the record";
    EXPECT_EQ(other->classID, 10000000001);
    EXPECT_EQ(other->className, "");
}

TEST_F(AccountRecordsTest, AParentRecordIsReadFieldByFieldInWireOrder) {
    MISMessagePacket packet(hex("00 00 00 00 00 00 00 07"   // parentID
                                "00 03 75 72 6C"            // parentAvatarURL "url"
                                "00 03 E5 BC A0"            // parentName "张"
                                "02"                        // parentSex
                                "00 02 31 33"               // parentPhone "13"
                                "00 05 7A 68 61 6E 67"      // pinyin "zhang"
                                "FF"                        // parentFriendState -1
                                "01"                        // friendCheckFlag
                                "00 00 00 00 00 00 01 00")); // contactID
    auto info = MISContactParentInfo::create();
    info->clientUnpackImpl(packet);
    EXPECT_EQ(info->parentID, 7);
    EXPECT_EQ(info->parentAvatarURL, "url");
    EXPECT_EQ(info->parentName, "张");
    EXPECT_EQ(info->parentSex, 2);
    EXPECT_EQ(info->parentPhone, "13");
    EXPECT_EQ(info->pinyin, "zhang");
    // The byte FF is read as a signed value, so it gives -1 and not 255.
    EXPECT_EQ(info->parentFriendState, -1);
    EXPECT_EQ(info->friendCheckFlag, 1);
    EXPECT_EQ(info->contactID, 256);
    EXPECT_EQ(packet.remaining(), 0u);
}

TEST_F(AccountRecordsTest, DescriptionsNameTheClassAndEveryField) {
    auto ec = SchoolEcCodeInfo::create();
    ec->schoolname = "一中";
    ec->ecCode = "EC1";
    auto login = MISLoginUserInfo::create();
    login->phoneNumber = "13800000000";
    login->userId = 9000000000;
    login->role = 1;
    login->lastLoginDate = platform::Date{1700000000};
    auto pub = MISPubAccountInfo::create();
    pub->pubAccount = 55;
    pub->userName = "校园号";
    pub->phoneNumber = "400";
    pub->avatarURL = "http://a";
    pub->role = 4;
    pub->signature = "hi";
    pub->bExist = true;

    // description() runs while this array is built, so the fields must be set before it. The parts
    // are searched for as substrings because the address after 0x changes from run to run.
    struct Case {
        std::string text;
        std::vector<std::string> parts;
    } cases[] = {
        {ec->description(), {"SchoolEcCodeInfo: 0x", "schoolname: 一中", "ecCode: EC1"}},
        {login->description(),
         {"MISLoginUserInfo: 0x", "phoneNumber: 13800000000", "userId: 9000000000", "role: 1",
          "lastLoginDate: 1700000000", "password: "}},
        {pub->description(),
         {"MISPubAccountInfo: 0x", "pubAccount: 55", "userName: 校园号", "phoneNumber: 400", "avatarURL: http://a",
          "role: 4", "signature: hi", "bExist: 1"}},
    };
    for (const auto& c : cases)
        for (const auto& part : c.parts) EXPECT_NE(c.text.find(part), std::string::npos) << part << " in " << c.text;
    // A login record whose date was never set prints (null) in its place.
    EXPECT_NE(MISLoginUserInfo::create()->description().find("lastLoginDate: (null)"), std::string::npos);
}

} // namespace
