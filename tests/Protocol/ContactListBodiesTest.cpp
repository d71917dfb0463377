// The three contact list bodies read field by field, their optional fields behind the
// visibility bytes, counts of 0 or less, and bodies cut short; the acknowledgement
// body and the two list request bodies.
#include "Protocol/ContactWire.h"
#include "support/Hex.h"

#include "Protocol/Contacts/MISContactParentProtocol.h"
#include "Protocol/Contacts/MISContactParentProtocolParent.h"
#include "Protocol/Contacts/MISContactParentProtocolPubAccount.h"
#include "Protocol/Contacts/MISContactParentProtocolStudent.h"
#include "Protocol/Contacts/MISContactParentProtocolTeacher.h"
#include "Protocol/Contacts/MISContactSignProtocol.h"
#include "Protocol/Contacts/MISContactStudentProtocol.h"
#include "Protocol/Contacts/MISContactStudentProtocolStudent.h"
#include "Protocol/Contacts/MISContactTeacherProtocol.h"
#include "Protocol/Contacts/MISContactTeacherProtocolClass.h"
#include "Protocol/Contacts/MISContactTeacherProtocolGroup.h"
#include "Protocol/Contacts/MISContactTeacherProtocolParent.h"
#include "Protocol/Contacts/MISContactTeacherProtocolPubAccount.h"
#include "Protocol/Contacts/MISContactTeacherProtocolTeacher.h"
#include "Protocol/MISMessagePacket.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace contactlistbodiestest {
namespace {

using namespace contactwire;
using testsupport::hex;
using testsupport::toHex;

// Needs more than 32 bits, so an id narrowed on the way through shows up: 5000000000 cut to 32
// bits would read back as 705032704. Tests add small offsets to it to keep ids within one body
// distinct.
constexpr int64_t kBig = 5000000000; // above 2^32

// A person record with its optional tail present. Nearly every field has its own value, so two
// fields read in swapped order fail a comparison. Tests copy it and change single fields, and it
// doubles as a student once type is set to 3.
Person visibleTeacher() {
    Person t;
    t.type = 7;
    t.relaId = kBig + 1;
    t.userId = kBig + 2;
    t.avatar = "http://a/t.png#http://a/t_s.png";
    t.name = "王芳";
    t.sex = 2;
    t.birthday = "1980-01-02";
    // Beyond the 16-bit range: a level read as two bytes would come back as 4464 instead of 70000.
    t.level = 70000;
    t.signature = "教书";
    t.alias = "王老师";
    t.pinyin = "wanglaoshi";
    t.friendState = 2;
    t.preset = 1;
    t.verify = "你好";
    t.phone = "13800000001";
    // Honor and infos travel only behind a nonzero visible byte, so this has to be set for the two
    // fields below to reach the reader.
    t.visible = 1;
    t.honor = "优秀教师";
    t.infos = {"一年级1班", "二年级2班"};
    return t;
}

// Parent with a visible child. Type and preset are left as Parent initialises them; the wire order
// test expects them to read back as 2 and 0.
Parent visibleParent() {
    Parent p;
    p.relaId = 301;
    p.userId = kBig + 3;
    p.avatar = "http://a/p.png";
    p.name = "李四";
    p.sex = 1;
    p.birthday = "1985";
    p.level = 3;
    p.signature = "s";
    p.alias = "小明妈妈";
    p.pinyin = "xiaomingmama";
    p.friendState = 0;
    p.verify = "v";
    p.phone = "13800000002";
    p.childAvatar = "http://a/child.png";
    // Gates the child's id, name, sex, birthday and infos. The child's avatar is outside the gate
    // and is read either way.
    p.childVisible = 1;
    p.childId = kBig + 4;
    p.childName = "小明";
    p.childSex = 2;
    p.childBirthday = "2015-06-01";
    p.childInfos = {"一年级1班"};
    return p;
}

// Both ids derive from one argument, so a test can tell which was read into which field:
// account(8) has account id 8 and contact id 1008.
PubAccount account(int64_t id) {
    PubAccount a;
    a.relaId = id + 1000;
    a.accountId = id;
    a.avatar = "http://a/pub.png";
    a.name = "校园通知";
    a.pinyin = "xiaoyuantongzhi";
    a.signature = "每日推送";
    a.visible = 1;
    a.preset = 1;
    return a;
}

// Visible, honor and infos are not set here, so the record ends at its visibility byte unless a
// test fills them in. The contact id is the user id plus 100, as in 9 and 109.
Person plainStudent(int64_t id) {
    Person s;
    s.type = 3;
    s.relaId = id + 100;
    s.userId = id;
    s.name = "小红";
    s.pinyin = "xiaohong";
    return s;
}

// Turns finished body bytes into a packet that is read from its first byte. Tests that append to a
// packet themselves skip this and unpack from that same packet.
std::shared_ptr<MISMessagePacket> packetOf(const std::vector<uint8_t>& body) { return MISMessagePacket::initWithData(body); }

// Takes the bytes by value, so the caller's full body stays intact. The length must not exceed the
// body's size, because resize would then pad with zeros instead of cutting.
std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t length) {
    bytes.resize(length);
    return bytes;
}

// One record in each of the seven lists, so a reader that consumes too many or too few bytes
// anywhere spoils every later list as well as its own.
TEST(ContactTeacherProtocolTest, ReadsEveryFieldOfEveryListInWireOrder) {
    ContactList list;
    list.classes = {{kBig + 10, 5, "一年级1班", {kBig + 2, 7}}};
    list.groups = {{kBig + 20, 6, "家委会", {kBig + 3}}};
    list.teachers = {visibleTeacher()};
    list.parents = {visibleParent()};
    list.pubAccounts = {account(kBig + 5)};
    // The same person values as the teacher, with only the type changed, which shows that both
    // record classes read one layout.
    list.students = {visibleTeacher()};
    list.students[0].type = 3;
    // The negative id checks that deletion ids are read as signed 64-bit values and that only the
    // count, not an id, gives a negative number special meaning.
    list.deleted = {kBig + 30, -1};
    auto packet = packetOf(list.teacherBody());

    MISContactTeacherProtocol body;
    EXPECT_TRUE(body.unpackFrom(*packet));
    // Success alone would not reveal bytes left over at the end; zero remaining shows the reader
    // used up exactly what was written.
    EXPECT_EQ(packet->remaining(), 0u);

    // ASSERT rather than EXPECT on each size, since the element access that follows would be out
    // of range on an empty list.
    ASSERT_EQ(body.classes.size(), 1u);
    EXPECT_EQ(body.classes[0]->classID, kBig + 10);
    EXPECT_EQ(body.classes[0]->classType, 5);
    EXPECT_EQ(body.classes[0]->className, "一年级1班");
    EXPECT_EQ(body.classes[0]->classUserIDs, (std::vector<int64_t>{kBig + 2, 7}));
    ASSERT_EQ(body.groups.size(), 1u);
    EXPECT_EQ(body.groups[0]->groupID, kBig + 20);
    EXPECT_EQ(body.groups[0]->groupType, 6);
    EXPECT_EQ(body.groups[0]->groupName, "家委会");
    EXPECT_EQ(body.groups[0]->groupUserIDs, (std::vector<int64_t>{kBig + 3}));

    ASSERT_EQ(body.teachers.size(), 1u);
    const auto& t = *body.teachers[0];
    EXPECT_EQ(t.teacherType, 7);
    EXPECT_EQ(t.teacherContactID, kBig + 1);
    EXPECT_EQ(t.teacherID, kBig + 2);
    EXPECT_EQ(t.teacherAvatarURL, "http://a/t.png#http://a/t_s.png");
    EXPECT_EQ(t.teacherName, "王芳");
    EXPECT_EQ(t.teacherSex, 2);
    EXPECT_EQ(t.teacherBirthday, "1980-01-02");
    EXPECT_EQ(t.teacherLevel, 70000);
    EXPECT_EQ(t.teacherSignature, "教书");
    EXPECT_EQ(t.teacherAliase, "王老师");
    EXPECT_EQ(t.teacherAliasesPY, "wanglaoshi");
    EXPECT_EQ(t.teacherFriendState, 2);
    EXPECT_EQ(t.teacherPreset, 1);
    EXPECT_EQ(t.teacherVerifyText, "你好");
    EXPECT_EQ(t.teacherPhone, "13800000001");
    EXPECT_TRUE(t.teacherVisible);
    EXPECT_EQ(t.teacherHonorInfo, "优秀教师");
    EXPECT_EQ(t.teacherClassInfos, (std::vector<std::string>{"一年级1班", "二年级2班"}));

    ASSERT_EQ(body.parents.size(), 1u);
    const auto& p = *body.parents[0];
    EXPECT_EQ(p.parentType, 2);
    EXPECT_EQ(p.parentContactID, 301);
    EXPECT_EQ(p.parentID, kBig + 3);
    EXPECT_EQ(p.parentAvatarURL, "http://a/p.png");
    EXPECT_EQ(p.parentName, "李四");
    EXPECT_EQ(p.parentSex, 1);
    EXPECT_EQ(p.parentBirthday, "1985");
    EXPECT_EQ(p.parentLevel, 3);
    EXPECT_EQ(p.parentSignature, "s");
    EXPECT_EQ(p.parentAliase, "小明妈妈");
    EXPECT_EQ(p.parentAliasesPY, "xiaomingmama");
    EXPECT_EQ(p.parentFriendState, 0);
    EXPECT_EQ(p.parentPreset, 0);
    EXPECT_EQ(p.parentVerifyText, "v");
    EXPECT_EQ(p.parentPhone, "13800000002");
    EXPECT_EQ(p.childAvatarURL, "http://a/child.png");
    EXPECT_TRUE(p.childVisible);
    EXPECT_EQ(p.childID, kBig + 4);
    EXPECT_EQ(p.childName, "小明");
    EXPECT_EQ(p.childSex, 2);
    EXPECT_EQ(p.childBirthday, "2015-06-01");
    EXPECT_EQ(p.childClassInfos, std::vector<std::string>{"一年级1班"});
    // Stays unset even after a complete record with a visible child, so a caller has to test it
    // before use.
    EXPECT_FALSE(p.childSignatures);

    ASSERT_EQ(body.pubAccounts.size(), 1u);
    const auto& a = *body.pubAccounts[0];
    EXPECT_EQ(a.pubAccountType, 4);
    EXPECT_EQ(a.pubAccountContactID, kBig + 1005);
    EXPECT_EQ(a.pubAccountID, kBig + 5);
    EXPECT_EQ(a.pubAccountAvatarURL, "http://a/pub.png");
    EXPECT_EQ(a.pubAccountName, "校园通知");
    EXPECT_EQ(a.pubAccountNamePY, "xiaoyuantongzhi");
    EXPECT_EQ(a.pubAccountSignature, "每日推送");
    EXPECT_TRUE(a.pubAccountVisible);
    EXPECT_EQ(a.pubAccountPreset, 1);

    // The student list takes the family-side student class.
    ASSERT_EQ(body.students.size(), 1u);
    const MISContactParentProtocolStudent& s = *body.students[0];
    EXPECT_EQ(s.studentType, 3);
    EXPECT_EQ(s.studentContactID, kBig + 1);
    EXPECT_EQ(s.studentID, kBig + 2);
    EXPECT_EQ(s.studentName, "王芳");
    EXPECT_EQ(s.studentLevel, 70000);
    EXPECT_EQ(s.studentFriendState, 2);
    EXPECT_EQ(s.studentPreset, 1);
    EXPECT_TRUE(s.studentVisible);
    EXPECT_EQ(s.studentHonorInfo, "优秀教师");
    EXPECT_EQ(s.studentClassInfos, (std::vector<std::string>{"一年级1班", "二年级2班"}));
    EXPECT_EQ(body.delContactIds, (std::vector<int64_t>{kBig + 30, -1}));
}

// A count of 0 or less is the four count bytes alone; the next list follows at once.
struct CountCase {
    const char* name;
    int32_t count;
};
// GoogleTest finds this overload through the namespace of CountCase and prints the case name in
// failure messages instead of the raw bytes of the struct.
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class ContactListCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(ContactListCountTest, ACountOfZeroOrLessIsAnEmptyListOfFourBytes) {
    // Every list of the teacher-side body announced with the count, then one class
    // behind them all whose bytes are read as the next list's.
    for (int list = 0; list < 7; ++list) {
        // A fresh packet and body for each position, so no list can pass thanks to leftovers from
        // the previous round.
        MISMessagePacket p;
        for (int i = 0; i < 7; ++i) {
            // Tested before the i == 6 branch so that the tested count can replace the deletion
            // list too. For list 2 the packet holds 0, 0, count, 0, 0, 0 and then one deletion id;
            // for list 6 it holds six zeros and the count, 28 bytes in all.
            if (i == list) {
                p.appendInt(GetParam().count);
            } else if (i == 6) {
                // Acts as a marker behind the tested count: if the reader took anything beyond the
                // four count bytes, kBig would no longer come out as the single deletion id.
                writeIds(p, {kBig});
            } else {
                p.appendInt(0);
            }
        }
        MISContactTeacherProtocol body;
        EXPECT_TRUE(body.unpackFrom(p)) << "list " << list;
        EXPECT_EQ(p.remaining(), 0u) << "list " << list;
        EXPECT_TRUE(body.classes.empty() && body.groups.empty() && body.teachers.empty() && body.parents.empty() &&
                    body.pubAccounts.empty() && body.students.empty());
        // When the deletion list itself carries the tested count there is no marker, so it has to
        // be empty; in the other six rounds the marker must arrive whole.
        EXPECT_EQ(body.delContactIds, list == 6 ? std::vector<int64_t>{} : std::vector<int64_t>{kBig}) << "list " << list;
    }
}

// The negative cases catch a count handled as unsigned, where -1 would become 4294967295. The
// names become test name suffixes, which GoogleTest restricts to letters, digits and underscores,
// hence MinusOne.
INSTANTIATE_TEST_SUITE_P(ListCounts, ContactListCountTest,
                         ::testing::Values(CountCase{"Zero", 0}, CountCase{"MinusOne", -1},
                                           CountCase{"Smallest", INT32_MIN}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each hidden record is followed by more data, so a reader that looked for optional fields after a
// zero byte would eat into the next record or list and fail further on.
TEST(ContactTeacherProtocolTest, AVisibilityByteOfZeroEndsTheRecordAndAnyOtherCountsAsSet) {
    Person hidden = visibleTeacher();
    hidden.visible = 0;
    Person high = visibleTeacher();
    // As a signed byte this is -128, so a reader testing for greater than zero would wrongly treat
    // the record as hidden and leave its honor and info count unread.
    high.visible = static_cast<int8_t>(0x80);
    high.infos = {};
    Parent hiddenChild = visibleParent();
    hiddenChild.childVisible = 0;
    Person hiddenStudent = plainStudent(9);
    Person highStudent = plainStudent(10);
    highStudent.visible = static_cast<int8_t>(0x80);
    highStudent.honor = "三好学生";
    highStudent.infos = {"一年级1班"};
    ContactList list;
    list.teachers = {hidden, high};
    list.parents = {hiddenChild};
    list.students = {hiddenStudent, highStudent};
    list.deleted = {77};
    auto packet = packetOf(list.teacherBody());

    MISContactTeacherProtocol body;
    EXPECT_TRUE(body.unpackFrom(*packet));
    ASSERT_EQ(body.teachers.size(), 2u);
    EXPECT_FALSE(body.teachers[0]->teacherVisible);
    EXPECT_FALSE(body.teachers[0]->teacherHonorInfo);
    EXPECT_FALSE(body.teachers[0]->teacherClassInfos);
    // 0x80 is set; a visible record with no info leaves the info list unset.
    EXPECT_TRUE(body.teachers[1]->teacherVisible);
    EXPECT_EQ(body.teachers[1]->teacherHonorInfo, "优秀教师");
    EXPECT_FALSE(body.teachers[1]->teacherClassInfos);
    // The child's picture comes before its visibility byte, whatever that says.
    ASSERT_EQ(body.parents.size(), 1u);
    EXPECT_EQ(body.parents[0]->childAvatarURL, "http://a/child.png");
    EXPECT_FALSE(body.parents[0]->childVisible);
    // The id is a plain number and falls back to 0, while the name, birthday and infos are left
    // unset. childVisible is what tells a hidden child from a visible one.
    EXPECT_EQ(body.parents[0]->childID, 0);
    EXPECT_FALSE(body.parents[0]->childName);
    EXPECT_FALSE(body.parents[0]->childBirthday);
    EXPECT_FALSE(body.parents[0]->childClassInfos);
    ASSERT_EQ(body.students.size(), 2u);
    EXPECT_FALSE(body.students[0]->studentVisible);
    EXPECT_FALSE(body.students[0]->studentHonorInfo);
    EXPECT_FALSE(body.students[0]->studentClassInfos);
    // A student's 0x80 is set as well: its info follows.
    EXPECT_TRUE(body.students[1]->studentVisible);
    EXPECT_EQ(body.students[1]->studentHonorInfo, "三好学生");
    EXPECT_EQ(body.students[1]->studentClassInfos, std::vector<std::string>{"一年级1班"});
    // The last list in the body: reading 77 intact shows that the hidden and visible records
    // before it were each consumed to their exact length.
    EXPECT_EQ(body.delContactIds, std::vector<int64_t>{77});
}

// The empty class comes first, so the second class also proves that a zero member count takes no
// bytes beyond itself. Unset differs from an empty vector here, so callers must check before
// iterating.
TEST(ContactTeacherProtocolTest, AMemberCountOfZeroLeavesTheMemberListUnset) {
    ContactList list;
    list.classes = {{1, 0, "空班", {}}, {2, 0, "一班", {5}}};
    list.groups = {{3, 1, "空组", {}}};
    auto packet = packetOf(list.teacherBody());
    MISContactTeacherProtocol body;
    EXPECT_TRUE(body.unpackFrom(*packet));
    ASSERT_EQ(body.classes.size(), 2u);
    EXPECT_FALSE(body.classes[0]->classUserIDs);
    EXPECT_EQ(body.classes[1]->classUserIDs, std::vector<int64_t>{5});
    ASSERT_EQ(body.groups.size(), 1u);
    EXPECT_FALSE(body.groups[0]->groupUserIDs);
}

// A false return does not roll back: complete records stay in the body, the broken one is dropped,
// and the lists after it are never started.
TEST(ContactTeacherProtocolTest, ABodyCutShortKeepsTheRecordsReadWholeBeforeTheCut) {
    ContactList list;
    list.classes = {{1, 0, "一班", {11, 12}}};
    list.teachers = {visibleTeacher(), visibleTeacher()};
    // Sets the second teacher apart from the first, so the contact id check below can tell which
    // of the two survived.
    list.teachers[1].relaId = 99;
    list.parents = {visibleParent()};
    const auto whole = list.teacherBody();
    // The cut falls inside the second teacher (in its birthday).
    MISMessagePacket firstTeacherEnd;
    // Rebuilds the start of the body purely to measure it: classes, the empty group list, the
    // teacher count and the first teacher. The order has to match teacherBody or the cut lands
    // elsewhere.
    writeList(firstTeacherEnd, list.classes);
    writeList(firstTeacherEnd, list.groups);
    firstTeacherEnd.appendInt(2);
    list.teachers[0].write(firstTeacherEnd);
    // The 60 bytes count from the start of the second teacher, so changing the length of the early
    // fields in visibleTeacher moves the spot where the body breaks off.
    const size_t cutAt = firstTeacherEnd.length() + 60;
    auto packet = packetOf(cut(whole, cutAt));

    MISContactTeacherProtocol body;
    EXPECT_FALSE(body.unpackFrom(*packet));
    ASSERT_EQ(body.classes.size(), 1u);
    EXPECT_EQ(body.classes[0]->classUserIDs, (std::vector<int64_t>{11, 12}));
    ASSERT_EQ(body.teachers.size(), 1u);
    EXPECT_EQ(body.teachers[0]->teacherContactID, kBig + 1);
    EXPECT_TRUE(body.parents.empty());
    EXPECT_TRUE(body.pubAccounts.empty());
    EXPECT_TRUE(body.students.empty());
    EXPECT_TRUE(body.delContactIds.empty());
}

TEST(ContactTeacherProtocolTest, AHugeCountReadsOnlyWhatThePacketHolds) {
    // Two billion classes announced, one sent: nothing is reserved by the count.
    MISMessagePacket p;
    p.appendInt(INT32_MAX);
    Group{1, 0, "一班", {2}}.write(p);
    // Enough for the second class's id and nothing after it, so that record fails part way and
    // only the first class is kept.
    p.appendLong(3); // the start of a second class
    MISContactTeacherProtocol body;
    EXPECT_FALSE(body.unpackFrom(p));
    ASSERT_EQ(body.classes.size(), 1u);
    EXPECT_EQ(body.classes[0]->classID, 1);
    EXPECT_TRUE(body.groups.empty());
    // Even after the failed read the position must not lie past the bytes actually written.
    EXPECT_LE(p.currentPostion(), static_cast<int32_t>(p.length()));
}

// Here visibility is stored as the signed byte itself, so 2 stays 2 and 0xFF becomes -1. Code
// using these records must compare with zero, not with 1, since both values still bring the
// optional fields along.
TEST(ContactParentProtocolTest, ReadsTheFiveListsAndKeepsVisibilityBytesAsRead) {
    ContactList list;
    list.teachers = {visibleTeacher()};
    list.teachers[0].visible = 2;
    list.parents = {visibleParent()};
    list.parents[0].childVisible = static_cast<int8_t>(0xFF);
    list.pubAccounts = {account(8)};
    list.students = {plainStudent(9)};
    list.deleted = {};
    auto packet = packetOf(list.familyBody());

    MISContactParentProtocol body;
    EXPECT_TRUE(body.unpackFrom(*packet));
    EXPECT_EQ(packet->remaining(), 0u);
    ASSERT_EQ(body.teachers.size(), 1u);
    EXPECT_EQ(body.teachers[0]->teacherVisible, 2);
    EXPECT_EQ(body.teachers[0]->teacherHonorInfo, "优秀教师");
    EXPECT_EQ(body.teachers[0]->teacherClassInfos, (std::vector<std::string>{"一年级1班", "二年级2班"}));
    EXPECT_EQ(body.teachers[0]->teacherID, kBig + 2);
    ASSERT_EQ(body.parents.size(), 1u);
    EXPECT_EQ(body.parents[0]->childVisible, -1);
    EXPECT_EQ(body.parents[0]->childID, kBig + 4);
    EXPECT_EQ(body.parents[0]->childClassInfos, std::vector<std::string>{"一年级1班"});
    ASSERT_EQ(body.pubAccounts.size(), 1u);
    EXPECT_EQ(body.pubAccounts[0]->pubAccountID, 8);
    EXPECT_EQ(body.pubAccounts[0]->pubAccountContactID, 1008);
    ASSERT_EQ(body.students.size(), 1u);
    EXPECT_EQ(body.students[0]->studentID, 9);
    // A deletion count of 0 gives an empty list here.
    EXPECT_TRUE(body.delContactIds.empty());
}

// Feeds on the same familyBody layout as the parent protocol: teachers, parents, public accounts,
// students, deletions, without the classes and groups of the teacher body.
TEST(ContactStudentProtocolTest, ReadsTheFiveListsIntoItsOwnRecordClasses) {
    ContactList list;
    list.teachers = {visibleTeacher()};
    list.parents = {visibleParent()};
    list.pubAccounts = {account(8)};
    list.students = {plainStudent(9)};
    // Without this the student record would stop at its visibility byte, and the honor and infos
    // set below would not be read.
    list.students[0].visible = 1;
    list.students[0].honor = "三好学生";
    list.students[0].infos = {"一年级1班"};
    list.deleted = {kBig};
    auto packet = packetOf(list.familyBody());

    MISContactStudentProtocol body;
    EXPECT_TRUE(body.unpackFrom(*packet));
    ASSERT_EQ(body.teachers.size(), 1u);
    EXPECT_TRUE(body.teachers[0]->teacherVisible);
    EXPECT_EQ(body.teachers[0]->teacherContactID, kBig + 1);
    ASSERT_EQ(body.parents.size(), 1u);
    EXPECT_EQ(body.parents[0]->childName, "小明");
    ASSERT_EQ(body.pubAccounts.size(), 1u);
    EXPECT_EQ(body.pubAccounts[0]->pubAccountName, "校园通知");
    ASSERT_EQ(body.students.size(), 1u);
    EXPECT_EQ(body.students[0]->studentContactID, 109);
    EXPECT_EQ(body.students[0]->studentHonorInfo, "三好学生");
    EXPECT_EQ(body.students[0]->studentClassInfos, std::vector<std::string>{"一年级1班"});
    EXPECT_EQ(body.delContactIds, std::vector<int64_t>{kBig});
}

// Differs from the parent protocol, where the same zero count gives an empty vector. Here the list
// has no value, so it must be checked before use.
TEST(ContactStudentProtocolTest, ADeletionCountOfZeroLeavesTheDeletionListUnset) {
    ContactList list;
    list.students = {plainStudent(9)};
    auto packet = packetOf(list.familyBody());
    MISContactStudentProtocol body;
    EXPECT_TRUE(body.unpackFrom(*packet));
    EXPECT_EQ(body.students.size(), 1u);
    EXPECT_FALSE(body.delContactIds);
}

TEST(ContactStudentProtocolTest, ABodyEndingInItsThirdListKeepsWhatCameBefore) {
    ContactList list;
    list.teachers = {visibleTeacher()};
    list.parents = {visibleParent(), visibleParent()};
    list.pubAccounts = {account(8), account(9), account(10)};
    list.students = {plainStudent(11)};
    list.deleted = {5};
    // Up to the second account whole, then half of the third.
    MISMessagePacket head;
    // Only the length of head is used; its bytes never reach the reader. The count of 3 is written
    // to mirror the real body, whose third account is then cut 12 bytes in.
    writeList(head, list.teachers);
    writeList(head, list.parents);
    head.appendInt(3);
    list.pubAccounts[0].write(head);
    list.pubAccounts[1].write(head);
    auto packet = packetOf(cut(list.familyBody(), head.length() + 12));

    MISContactStudentProtocol body;
    EXPECT_FALSE(body.unpackFrom(*packet));
    EXPECT_EQ(body.teachers.size(), 1u);
    EXPECT_EQ(body.parents.size(), 2u);
    ASSERT_EQ(body.pubAccounts.size(), 2u);
    EXPECT_EQ(body.pubAccounts[1]->pubAccountID, 9);
    EXPECT_TRUE(body.students.empty());
    // Unset here because reading stopped earlier, which looks the same as a deletion count of 0.
    // Only the result of unpackFrom tells the two apart.
    EXPECT_FALSE(body.delContactIds);
}

// Each field takes one byte and there is no count or padding. The two values differ within each
// body, so writing them in the other order would give 01 02 or 00 01 and fail.
TEST(ContactListRequestBodyTest, TheFamilyAndStudentBodiesWriteSynTypeThenPush) {
    MISContactParentProtocol family;
    family.synType = 2;
    family.bPush = 1;
    MISMessagePacket a;
    family.clientPackImpl(a);
    EXPECT_EQ(toHex(a.data()), "02 01");
    MISContactStudentProtocol student;
    student.synType = 1;
    student.bPush = false;
    MISMessagePacket b;
    student.clientPackImpl(b);
    EXPECT_EQ(toHex(b.data()), "01 00");
}

// Twenty bytes, high byte first: a four-byte count of 2, then eight bytes per id. 5000000000 is
// hex 12A05F200, padded to 00 00 00 01 2A 05 F2 00, and -2 is written in two's complement as seven
// FF bytes and FE.
TEST(ContactSignProtocolTest, WritesTheCountThenEachIdInOrder) {
    MISContactSignProtocol sign;
    sign.contactIds = {kBig, -2};
    MISMessagePacket p;
    sign.clientPackImpl(p);
    EXPECT_EQ(toHex(p.data()), "00 00 00 02 00 00 00 01 2A 05 F2 00 FF FF FF FF FF FF FF FE");
    MISContactSignProtocol none;
    MISMessagePacket q;
    none.clientPackImpl(q);
    // With no ids the count is still written, so the body is four zero bytes and not empty.
    EXPECT_EQ(toHex(q.data()), "00 00 00 00");
}

} // namespace
} // namespace contactlistbodiestest
