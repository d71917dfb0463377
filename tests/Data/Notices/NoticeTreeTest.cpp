// The notice recipient tree as the notice-contacts service (JSON) and reply 0x6102
// (packet) give it, and the selection states of schools and groups.
#include "Data/Notices/MISMasterClassGroup.h"
#include "Data/Notices/MISMasterContact.h"
#include "Data/Notices/MISMasterSchoolGroup.h"

#include "Protocol/MISMessagePacket.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace noticetreetest {
namespace {

using nlohmann::json;

// Reads a recipient tree of schools, groups and members from JSON and from packets, then sets
// selection states on it. A school's groups take one of two shapes: a flat list, as both readers
// leave it, or a pair of lists for teacher groups and classes. flatGroups() and sortedGroups()
// return null for the shape that is not held, so callers must check before using the result. A
// selection state travels down from school to group to member, but just for certain values and
// just through the flat list.
const json kSchool = json::parse(R"({
  "groupId": 7001, "groupName": "实验小学", "isMaster": 1, "senderName": "王老师",
  "groups": [
    {"groupId": 31, "groupName": "语文组", "groupType": 0, "members": [
      {"userId": 501, "childrenId": 0, "userName": "李老师", "role": 1, "avatar": "http://a/501.jpg",
       "pinyin": "lilaoshi", "groupId": 31, "classId": 31}]},
    {"groupId": 32, "groupName": "一年级1班", "groupType": 1, "members": [
      {"userId": 601, "childrenId": 901, "userName": "张妈妈", "role": 2, "avatar": "", "pinyin": "zhangmama",
       "groupId": 32, "classId": 32},
      {"userId": 602, "childrenId": 902, "userName": "赵爸爸", "role": 2, "avatar": "x", "pinyin": "zhaobaba",
       "groupId": 32, "classId": 32}]}
  ]})");

TEST(NoticeTreeTest, AJsonSchoolIsReadWithItsGroupsAndMembersAsOneFlatListInOrder) {
    // The JSON uses groupId and groupName at both levels. In the school object they become
    // schoolId and schoolName, in a group classId and className, while groupType becomes
    // classType.
    auto school = MISMasterSchoolGroup::create();
    school->readWithJSONObject(kSchool);
    EXPECT_EQ(school->schoolId, 7001);
    EXPECT_EQ(school->schoolName, "实验小学");
    EXPECT_EQ(school->isMaster, 1);
    EXPECT_EQ(school->senderName, "王老师");
    EXPECT_EQ(school->sortedGroups(), nullptr);
    const auto* groups = school->flatGroups();
    ASSERT_NE(groups, nullptr);
    ASSERT_EQ(groups->size(), 2u);
    const auto& teachers = *(*groups)[0];
    EXPECT_EQ(teachers.classId, 31);
    EXPECT_EQ(teachers.className, "语文组");
    EXPECT_EQ(teachers.classType, 0);
    EXPECT_FALSE(teachers.isClass());
    EXPECT_FALSE(teachers.isExpand);
    EXPECT_EQ(teachers.schoolId, 0) << "set only by the rebuild from the store";
    const auto& parents = *(*groups)[1];
    EXPECT_TRUE(parents.isClass());
    ASSERT_EQ(parents.members.size(), 2u);
    const auto& mother = *parents.members[0];
    EXPECT_EQ(mother.userId, 601);
    EXPECT_EQ(mother.childrenId, 901);
    EXPECT_EQ(mother.userName, "张妈妈");
    EXPECT_EQ(mother.role, 2);
    EXPECT_EQ(mother.avatar, "");
    EXPECT_EQ(mother.pinyin, "zhangmama");
    EXPECT_EQ(mother.groupId, 32);
    EXPECT_EQ(mother.classId, 32);
    EXPECT_FALSE(mother.isChecked);
    EXPECT_EQ(parents.members[1]->userName, "赵爸爸");
    EXPECT_EQ(teachers.members[0]->avatar, "http://a/501.jpg");
}

// One id as the JSON may carry it, and the number it must become. 2147483648 is one more than a
// signed 32-bit integer holds, and 4294967296 is 2^32, which would turn into 0 if cut to 32 bits.
// Values that hold no number give 0 and do not fail the read.
struct IdCase {
    const char* name;
    json value;
    int64_t expected;
};

// Ids are read whole: an id beyond 32 bits must not become another person's.
const IdCase kIds[] = {
    {"Beyond32Bits", json(2147483648LL), 2147483648LL},
    {"TwoToTheForty", json(1LL << 40), 1LL << 40},
    {"NumericText", json("4294967296"), 4294967296LL},
    {"Negative", json(-5), -5},
    {"TextWithoutDigits", json("abc"), 0},
    {"Null", json(nullptr), 0},
    {"Array", json::array({1}), 0},
};

// GoogleTest finds this by the argument's type and prints the case's name in place of its raw
// bytes.
void PrintTo(const IdCase& c, std::ostream* os) { *os << c.name; }

class NoticeTreeIdTest : public ::testing::TestWithParam<IdCase> {};

// The same value stands in all six id fields of the tree, because a single field read at 32 bits
// would be enough to mix up two people.
TEST_P(NoticeTreeIdTest, EveryIdOfTheJsonTreeIsReadAsA64BitNumber) {
    const IdCase& c = GetParam();
    auto school = MISMasterSchoolGroup::create();
    // nlohmann::json makes a braced list an object when each element is a pair that starts with a
    // text, and an array otherwise. The additional braces round the group and round the member
    // therefore make arrays of one object.
    school->readWithJSONObject(json{{"groupId", c.value},
                                    {"groups", {{{"groupId", c.value},
                                                 {"members", {{{"userId", c.value},
                                                               {"childrenId", c.value},
                                                               {"groupId", c.value},
                                                               {"classId", c.value}}}}}}}});
    EXPECT_EQ(school->schoolId, c.expected);
    const auto& group = *school->flatGroups()->at(0);
    EXPECT_EQ(group.classId, c.expected);
    const auto& member = *group.members.at(0);
    EXPECT_EQ(member.userId, c.expected);
    EXPECT_EQ(member.childrenId, c.expected);
    EXPECT_EQ(member.groupId, c.expected);
    EXPECT_EQ(member.classId, c.expected);
}

// GoogleTest accepts letters, digits and underscores in these names and wants them unique, which
// is why the case names have no spaces.
INSTANTIATE_TEST_SUITE_P(Ids, NoticeTreeIdTest, ::testing::ValuesIn(kIds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NoticeTreeTest, FlagsAndCodesStay32BitAndMissingValuesReadZeroOrEmpty) {
    auto group = MISMasterClassGroup::create();
    // 1 << 40 is held at the largest 32-bit value; cutting off its upper half would give 0. The
    // second member is a text, not an object, and still yields a contact with empty fields, so the
    // list keeps its length of 2.
    group->readWithJSONObject(json{{"groupType", "1x"},
                                   {"members", {{{"role", 1LL << 40}, {"userName", 12}}, json("not an object")}}});
    EXPECT_EQ(group->classId, 0);
    EXPECT_EQ(group->className, "");
    EXPECT_EQ(group->classType, 1) << "a text's leading number";
    ASSERT_EQ(group->members.size(), 2u);
    EXPECT_EQ(group->members[0]->role, 2147483647) << "the tolerant 32-bit reading";
    EXPECT_EQ(group->members[0]->userName, "12") << "a number where a text is wanted reads as its digits";
    EXPECT_EQ(group->members[1]->userId, 0);
    EXPECT_EQ(group->members[1]->avatar, "");

    auto school = MISMasterSchoolGroup::create();
    // 4294967297 is 2^32 + 1. Cut to 32 bits it would read as 1, the value an ordinary flag has,
    // so the limit of 2147483647 tells the two readings apart.
    school->readWithJSONObject(json{{"isMaster", 4294967297LL}});
    EXPECT_EQ(school->isMaster, 2147483647);
    EXPECT_EQ(school->senderName, "");
}

// Where a case has lists it carries both keys, so one object can be given to the school reader and
// to the group reader alike.
struct ListCase {
    const char* name;
    json object; // a school whose "groups", or a group whose "members", is this value
};

const ListCase kNoLists[] = {
    {"Missing", json::object()},
    {"Empty", json{{"groups", json::array()}, {"members", json::array()}}},
    {"NotAnArray", json{{"groups", json::object()}, {"members", "a"}}},
    {"Null", json{{"groups", nullptr}, {"members", nullptr}}},
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class NoticeTreeNoListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(NoticeTreeNoListTest, AJsonSchoolOrGroupWithoutElementsHasNoChildren) {
    auto school = MISMasterSchoolGroup::create();
    school->readWithJSONObject(GetParam().object);
    // A school without groups holds an empty flat list, not null. ASSERT stops the test here,
    // since the next line dereferences the pointer.
    ASSERT_NE(school->flatGroups(), nullptr);
    EXPECT_TRUE(school->flatGroups()->empty());
    auto group = MISMasterClassGroup::create();
    group->readWithJSONObject(GetParam().object);
    EXPECT_TRUE(group->members.empty());
}

INSTANTIATE_TEST_SUITE_P(Lists, NoticeTreeNoListTest, ::testing::ValuesIn(kNoLists),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Packet form ----------------------------------------------------------------------------

void appendMember(MISMessagePacket& p, int64_t userId, const std::string& name) {
    // Members in a packet have no groupId or classId, unlike those in the JSON. The child's id is
    // the user's plus 1000, so swapping the two shows: user 6 has child 1006.
    p.appendLong(userId);
    p.appendLong(userId + 1000);
    p.appendUTF8String(name);
    p.appendInt(2);
    p.appendUTF8String("http://a/" + name);
    p.appendUTF8String("py" + name);
}

TEST(NoticeTreeTest, APacketSchoolIsReadFieldByFieldWithItsGroupsAndMembers) {
    MISMessagePacket p;
    // The two halves of this id differ, 1 above and 2 below, so an id read with its halves swapped
    // or with one of them lost does not match.
    p.appendLong(0x0000000100000002LL);
    p.appendUTF8String("一中");
    p.appendInt(0);
    p.appendUTF8String("陈老师");
    // A count stands before its elements, and the reader trusts it to know where a list ends. Here
    // 2 groups follow, the first with 2 members and the second with 0, so the second group ends
    // right at its count.
    p.appendInt(2); // groups
    p.appendLong(11);
    p.appendUTF8String("三班");
    p.appendInt(1);
    p.appendInt(2); // members
    appendMember(p, 1LL << 35, "a");
    appendMember(p, 6, "b");
    p.appendLong(12);
    p.appendUTF8String("教研组");
    p.appendInt(5);
    p.appendInt(0); // no members
    p.appendByte(0x55); // what follows the school stays unread

    auto school = MISMasterSchoolGroup::create();
    school->readWithPacket(p);
    EXPECT_EQ(school->schoolId, 0x0000000100000002LL);
    EXPECT_EQ(school->schoolName, "一中");
    EXPECT_EQ(school->isMaster, 0);
    EXPECT_EQ(school->senderName, "陈老师");
    const auto& groups = *school->flatGroups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]->classId, 11);
    EXPECT_EQ(groups[0]->className, "三班");
    EXPECT_EQ(groups[0]->classType, 1);
    ASSERT_EQ(groups[0]->members.size(), 2u);
    const auto& first = *groups[0]->members[0];
    EXPECT_EQ(first.userId, 1LL << 35);
    EXPECT_EQ(first.childrenId, (1LL << 35) + 1000);
    EXPECT_EQ(first.userName, "a");
    EXPECT_EQ(first.role, 2);
    EXPECT_EQ(first.avatar, "http://a/a");
    EXPECT_EQ(first.pinyin, "pya");
    EXPECT_EQ(groups[0]->members[1]->userId, 6);
    EXPECT_EQ(groups[1]->className, "教研组");
    EXPECT_EQ(groups[1]->classType, 5);
    EXPECT_TRUE(groups[1]->members.empty());
    EXPECT_EQ(p.remaining(), 1u);
}

TEST(NoticeTreeTest, ANegativeCountInAPacketGivesNoChildrenAndReadsNothingMore) {
    MISMessagePacket p;
    p.appendLong(1);
    p.appendUTF8String("g");
    p.appendInt(1);
    // A negative count is taken as no members. The 99 behind it must then come out whole in the
    // readLong() below; had even one byte been read for a member, that number would be wrong.
    p.appendInt(-3);
    p.appendLong(99);
    auto group = MISMasterClassGroup::create();
    group->readWithPacket(p);
    EXPECT_TRUE(group->members.empty());
    EXPECT_EQ(p.readLong(), 99);
}

TEST(NoticeTreeTest, AMemberCutShortByTheEndOfThePacketIsNotAdded) {
    MISMessagePacket p;
    p.appendLong(1);
    p.appendUTF8String("g");
    p.appendInt(1);
    // The count promises two members, but the packet holds one and the first eight bytes of
    // another.
    p.appendInt(2);
    appendMember(p, 5, "whole");
    p.appendLong(6); // the second member ends here
    auto group = MISMasterClassGroup::create();
    // readGuarded() returns false when a read runs past the end of the packet. The group keeps
    // what was read before that point, and a member joins the list after all its fields are in, so
    // no half-filled contact is left behind.
    EXPECT_FALSE(MISMessagePacket::readGuarded([&] { group->readWithPacket(p); }));
    ASSERT_EQ(group->members.size(), 1u);
    EXPECT_EQ(group->members[0]->userName, "whole");
}

// ---- Selection states ---------------------------------------------------------------------

std::shared_ptr<MISMasterClassGroup> groupOfTwo() {
    // One member is checked and one is not, so checking all, unchecking all and changing nothing
    // each give a different result.
    auto group = MISMasterClassGroup::create();
    for (int i = 0; i < 2; ++i) group->members.push_back(MISMasterContact::create());
    group->members[0]->isChecked = true;
    return group;
}

std::vector<bool> checks(const MISMasterClassGroup& group) {
    std::vector<bool> marks;
    for (const auto& m : group.members) marks.push_back(m->isChecked);
    return marks;
}

TEST(NoticeTreeTest, AGroupStateOf3ChecksEveryMember1UnchecksThemAndOthersAreOnlyStored) {
    auto group = groupOfTwo();
    // State 2 comes first, while the marks are still mixed: after 3 or 1 they would be alike, and
    // the check that 2 leaves them alone would show less.
    group->setClassState(2);
    EXPECT_EQ(group->classState(), 2u);
    EXPECT_EQ(checks(*group), (std::vector<bool>{true, false}));
    group->setClassState(3);
    EXPECT_EQ(group->classState(), 3u);
    EXPECT_EQ(checks(*group), (std::vector<bool>{true, true}));
    group->setClassState(1);
    EXPECT_EQ(group->classState(), 1u);
    EXPECT_EQ(checks(*group), (std::vector<bool>{false, false}));
}

TEST(NoticeTreeTest, ASchoolPassesTheWholeGroupStatesToEveryGroupOfAFlatList) {
    auto school = MISMasterSchoolGroup::create();
    school->groups = MISMasterClassGroupList{groupOfTwo(), groupOfTwo()};
    school->setSchoolState(3);
    EXPECT_EQ(school->schoolState(), 3u);
    for (const auto& g : *school->flatGroups()) {
        EXPECT_EQ(g->classState(), 3u);
        EXPECT_EQ(checks(*g), (std::vector<bool>{true, true}));
    }
    // The groups were set to 3 above and stay there, so a school and its groups can hold different
    // states. Setting 1 afterwards does reach the groups again and clears their marks.
    school->setSchoolState(2);
    EXPECT_EQ(school->schoolState(), 2u);
    for (const auto& g : *school->flatGroups()) EXPECT_EQ(g->classState(), 3u) << "2 is only stored";
    school->setSchoolState(1);
    for (const auto& g : *school->flatGroups()) EXPECT_EQ(checks(*g), (std::vector<bool>{false, false}));
}

TEST(NoticeTreeTest, ARebuiltSchoolHoldsTwoListsAndItsStateReachesNoGroup) {
    auto school = MISMasterSchoolGroup::create();
    auto teacherGroup = groupOfTwo();
    auto parentClass = groupOfTwo();
    // The order of the two lists matters: teacher groups first, classes second.
    school->groups = MISMasterSchoolGroup::SortedGroups{{teacherGroup}, {parentClass}};
    EXPECT_EQ(school->flatGroups(), nullptr);
    ASSERT_NE(school->sortedGroups(), nullptr);
    EXPECT_EQ(school->sortedGroups()->teacherGroups.at(0), teacherGroup);
    EXPECT_EQ(school->sortedGroups()->classes.at(0), parentClass);
    school->setSchoolState(3);
    EXPECT_EQ(school->schoolState(), 3u);
    // 0 is the state of a group that was never set. The school stores its 3, but with the sorted
    // shape it passes nothing on, and the mixed marks stay as groupOfTwo() made them.
    EXPECT_EQ(teacherGroup->classState(), 0u);
    EXPECT_EQ(checks(*parentClass), (std::vector<bool>{true, false}));
}

TEST(NoticeTreeTest, DescriptionsNameTheClassAndTheMainFields) {
    auto school = MISMasterSchoolGroup::create();
    school->readWithJSONObject(kSchool);
    const auto& group = *school->flatGroups()->at(1);
    const auto& member = *group.members.at(0);
    // The texts are searched for parts and not compared whole, because the number after "0x"
    // differs from run to run.
    for (auto [text, parts] : {std::pair{school->description(),
                                         std::vector<std::string>{"<MISMasterSchoolGroup: 0x", "schoolId: 7001",
                                                                  "schoolName: 实验小学", "senderName: 王老师",
                                                                  "2 groups"}},
                               std::pair{group.description(),
                                         std::vector<std::string>{"<MISMasterClassGroup: 0x", "classId: 32",
                                                                  "className: 一年级1班", "classType: 1"}},
                               std::pair{member.description(),
                                         std::vector<std::string>{"<MISMasterContact: 0x", "userId: 601",
                                                                  "childrenId: 901", "userName: 张妈妈"}}})
        for (const auto& part : parts) EXPECT_NE(text.find(part), std::string::npos) << text << " lacks " << part;
}

} // namespace
} // namespace noticetreetest
