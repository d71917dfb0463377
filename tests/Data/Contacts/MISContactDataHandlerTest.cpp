// The contact data handler's memory: lookups, the sorted and classified lists, the
// clearing of the pickers' marks and sign-out.
#include "Data/Contacts/MISContactDataHandler.h"

#include "Data/Contacts/MISContactGroupClass.h"
#include "Data/Contacts/MISContactGroupCustom.h"
#include "Data/Contacts/MISContactParent.h"
#include "Data/Contacts/MISContactPublic.h"
#include "Data/Contacts/MISContactStudent.h"
#include "Data/Contacts/MISContactTeacher.h"

#include "support/AppFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Fills the handler's caches and lists directly, without a database, so each test controls exactly
// which place holds which object. The helpers keep the pairing a rebuild would give: one object in
// the cache and in the list.
class MISContactDataHandlerTest : public testsupport::AppFixture {
protected:
    void SetUp() override {
        // The base set-up comes first, so the handler is asked for only once the application's
        // test environment stands.
        AppFixture::SetUp();
        handler = MISContactDataHandler::handler();
    }

    // A person held as a rebuild holds it: in both caches, and in the list its state picks.
    template <class T>
    std::shared_ptr<T> hold(int64_t id, int32_t state = 1) {
        // The relation id is the user id plus 1000, so the two ids of a person differ and a lookup
        // in the wrong cache finds nothing.
        auto person = T::create();
        person->contactID = id;
        person->contactRelaID = id + 1000;
        person->contactFriendState = state;
        handler->contactCache[id] = person;
        handler->contactCacheWithRelayId[id + 1000] = person;
        // States 0 and 2 are requests and go to applyContacts; any other state makes a friend.
        // Public accounts are not told apart here, so the tests push those into publicAccounts
        // themselves.
        if (state == 0 || state == 2)
            handler->applyContacts.push_back(person);
        else
            handler->contacts.push_back(person);
        return person;
    }

    // A class or custom group held as a rebuild holds it: in its cache and its list.
    template <class T>
    static std::shared_ptr<T> holdIn(std::unordered_map<int64_t, std::shared_ptr<T>>& cache,
                                     std::vector<std::shared_ptr<T>>& list, int64_t id,
                                     std::vector<std::shared_ptr<MISContactUser>> users) {
        auto group = T::create();
        group->groupId = id;
        // The copy must come before the move in the next line; the other way round, users would be
        // filled from an emptied vector. Both arrays start with the same persons, and a test that
        // needs a difference adds it afterwards.
        group->users = users;
        group->allUsers = std::move(users);
        cache[id] = group;
        list.push_back(group);
        return group;
    }
    std::shared_ptr<MISContactGroupClass> holdClass(int64_t id, std::vector<std::shared_ptr<MISContactUser>> users) {
        return holdIn(handler->classCache, handler->classes, id, std::move(users));
    }
    std::shared_ptr<MISContactGroupCustom> holdGroup(int64_t id, std::vector<std::shared_ptr<MISContactUser>> users) {
        return holdIn(handler->groupCache, handler->groups, id, std::move(users));
    }

    // Returned as the base type, since that is what the sorted lists take. The pinyin name is the
    // only field set, so nothing else can influence the order.
    static std::shared_ptr<MISContactBase> named(const std::string& pinyin) {
        auto person = MISContactTeacher::create();
        person->pinyinName = pinyin;
        return person;
    }

    static std::vector<std::string> pinyinNames(const std::vector<std::shared_ptr<MISContactBase>>& list) {
        std::vector<std::string> names;
        for (const auto& item : list) names.push_back(item->pinyinName);
        return names;
    }

    std::shared_ptr<MISContactDataHandler> handler;
};

TEST_F(MISContactDataHandlerTest, PersonsAreFoundByUserIdAndByRelationIdAsTheSameObject) {
    // The id needs more than 32 bits: 5000000001 less 4294967296 is 705032705. The last check
    // looks for that number, which a cache with narrower keys would find.
    auto teacher = hold<MISContactTeacher>(5000000001);
    EXPECT_EQ(handler->getContact(5000000001), teacher);
    EXPECT_EQ(handler->getContactByRelaID(5000001001), teacher);
    EXPECT_TRUE(handler->isExistedContact(5000000001));
    EXPECT_EQ(handler->getContact(5000001001), nullptr) << "a relation id is no user id";
    EXPECT_EQ(handler->getContactByRelaID(5000000001), nullptr);
    EXPECT_FALSE(handler->isExistedContact(705032705)) << "the low 32 bits of the id find nothing";
}

TEST_F(MISContactDataHandlerTest, GroupsAreFoundByIdAndKind) {
    auto cls = holdClass(11, {});
    auto custom = holdGroup(22, {});
    // Classes and custom groups have separate caches, so one id may stand for one of each. The
    // pair under 33 shows which of them each lookup answers.
    auto both = holdClass(33, {});
    auto sameIdGroup = holdGroup(33, {});

    EXPECT_EQ(handler->getClass(11), cls);
    EXPECT_EQ(handler->getClass(22), nullptr);
    EXPECT_EQ(handler->getGroup(22), custom);
    EXPECT_EQ(handler->getGroup(11), nullptr);

    struct Case {
        int64_t id;
        int32_t type;
        std::shared_ptr<MISContactGroup> found;
    };
    // Type 0 looks among the classes and type 1 among the custom groups, with no fallback to the
    // other: {11, 1} gives null although class 11 exists. Any other type, such as 7 or -1, finds
    // nothing.
    const Case cases[] = {
        {11, 0, cls}, {11, 1, nullptr}, {22, 1, custom}, {22, 0, nullptr}, {11, 7, nullptr}, {22, 7, nullptr},
        {33, 0, both}, {33, 1, sameIdGroup}, {33, -1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " type " + std::to_string(c.type));
        EXPECT_EQ(handler->getGroup(c.id, c.type), c.found);
    }

    EXPECT_EQ(handler->getGroupWithGroupId(11), cls);
    EXPECT_EQ(handler->getGroupWithGroupId(22), custom);
    EXPECT_EQ(handler->getGroupWithGroupId(33), both) << "a class wins over a custom group of the same id";
    EXPECT_EQ(handler->getGroupWithGroupId(44), nullptr);
}

TEST_F(MISContactDataHandlerTest, IsAvailableCountsFriendsOnly) {
    EXPECT_FALSE(handler->isAvailable());
    holdClass(1, {});
    holdGroup(2, {});
    // State 0 puts this person among the requests and not the friends, so the handler still counts
    // as empty although its caches hold someone.
    hold<MISContactTeacher>(3, 0);
    handler->publicAccounts.push_back(MISContactPublic::create());
    EXPECT_FALSE(handler->isAvailable()) << "classes, groups, requests and public accounts do not count";
    hold<MISContactParent>(4, 1);
    EXPECT_TRUE(handler->isAvailable());
}

TEST_F(MISContactDataHandlerTest, SortedContactsComeBySectionThenByName) {
    // The first letter is upper-cased to choose the section, so "Li" comes before "wang" under L
    // and W. "#" sorts ahead of the letters, and the person without a name stands between the two.
    auto sorted = handler->GetSortedContacts({named("zhang"), named("Li"), named("#1"), named(""), named("wang")});
    EXPECT_EQ(pinyinNames(sorted), (std::vector<std::string>{"#1", "", "Li", "wang", "zhang"}));
    EXPECT_TRUE(handler->GetSortedContacts({}).empty());
}

TEST_F(MISContactDataHandlerTest, WithinASectionNamesCompareCaseSensitivelyAndEqualNamesKeepTheirOrder) {
    auto first = named("li"), second = named("li");
    // All six names belong to section L, so the comparison inside the section decides. Capitals
    // have the smaller codes, which puts "Lz" before "la".
    auto sorted = handler->GetSortedContacts({named("lu"), first, named("Lz"), named("La"), second, named("la")});
    EXPECT_EQ(pinyinNames(sorted), (std::vector<std::string>{"La", "Lz", "la", "li", "li", "lu"}));
    // The two names are equal, so only the addresses can tell whether the person that came first
    // in the input is still first.
    EXPECT_EQ(sorted[3], first);
    EXPECT_EQ(sorted[4], second);

    // Many equal names among others, past the sizes a plain sort handles by insertion.
    std::vector<std::shared_ptr<MISContactBase>> many;
    // The pattern repeats every three items and gives 34 times "wang", 33 times "li" and 33 empty
    // names, so equal names lie far apart in the input.
    for (int i = 0; i < 100; ++i) many.push_back(named(i % 3 == 0 ? "wang" : i % 3 == 1 ? "li" : ""));
    auto manySorted = handler->GetSortedContacts(many);
    // The expected order is built without sorting: one pass over the input for each name, in
    // section order, picks up equal names in the order they came.
    std::vector<std::shared_ptr<MISContactBase>> expected;
    for (const char* name : {"", "li", "wang"})
        for (const auto& item : many)
            if (item->pinyinName == name) expected.push_back(item);
    EXPECT_TRUE(manySorted == expected) << "equal names keep their input order";
}

TEST_F(MISContactDataHandlerTest, TheSectionIsTheLowByteOfTheFirstUnitUpperCasedInAsciiOnly) {
    // "中" is U+4E2D: its low byte is "-", so it goes to "*". "Ł" is U+0141, whose low
    // byte is "A". "á" (U+00E1) stays in "*": it is upper-cased in ASCII only.
    auto sorted = handler->GetSortedContacts({named("bai"), named("中"), named("Ł"), named("á"), named("*x"),
                                              named("#"), named("Ab")});
    // Inside "*" the full characters decide: "*" is U+002A, "á" U+00E1 and "中" U+4E2D. Under A,
    // "Ab" comes before "Ł" for the same reason, and "bai" follows in section B.
    EXPECT_EQ(pinyinNames(sorted), (std::vector<std::string>{"#", "*x", "á", "中", "Ab", "Ł", "bai"}));
}

// Sorting with a comparison that is not a strict weak order is undefined behaviour in C++, so the
// order is tested for its properties and not just for one expected result.
TEST_F(MISContactDataHandlerTest, TheSortOrderIsIrreflexiveAndTransitiveOverMixedNames) {
    // Names of every troublesome kind: empty (no name is kept as the empty text),
    // "#", mixed case, non-ASCII, and a supplementary character.
    const std::vector<std::string> names = {"",  "#",  "#a", "*", "a",   "A",  "ab", "aB", "Ab", "z",
                                            "Z", "中", "Ł",  "á", "😀", "1",  " ", "zz", "Zz", "#Z"};
    // Order the names once; a strict weak order sorts the same from any start.
    std::vector<std::shared_ptr<MISContactBase>> items;
    for (const auto& n : names) items.push_back(named(n));
    auto forward = pinyinNames(handler->GetSortedContacts(items));
    std::vector<std::shared_ptr<MISContactBase>> reversed(items.rbegin(), items.rend());
    // A contradictory comparison would let the result depend on the starting order; the reversed
    // input is the start furthest from the first one.
    EXPECT_EQ(pinyinNames(handler->GetSortedContacts(reversed)), forward);

    // Irreflexive: two elements with the same name keep their order, both ways round.
    for (const auto& n : names) {
        SCOPED_TRACE(n);
        // Two separate objects with one name are needed, because a swap of equal elements can be
        // seen only by address.
        auto x = named(n), y = named(n);
        EXPECT_EQ(handler->GetSortedContacts({x, y}).front(), x);
        EXPECT_EQ(handler->GetSortedContacts({y, x}).front(), y);
    }
    // Transitive over all triples: whenever a sorts before b and b before c, a sorts before c.
    auto before = [&](const std::string& a, const std::string& b) {
        // x goes in behind y, so it can come out in front only if it sorts strictly before y. With
        // {x, y} a tie would count as before too, because equal names keep their order.
        auto x = named(a), y = named(b);
        return handler->GetSortedContacts({y, x}).front() == x;
    };
    // Twenty names make 8000 triples. The third sort runs only for those where both first
    // relations hold.
    for (const auto& a : names)
        for (const auto& b : names)
            for (const auto& c : names)
                if (before(a, b) && before(b, c)) {
                    EXPECT_TRUE(before(a, c)) << a << " < " << b << " < " << c;
                }
}

TEST_F(MISContactDataHandlerTest, ClassifiedRowsAreTeachersThenParentsByChildThenStudents) {
    auto t = MISContactTeacher::create();
    // The two parents of child 7 are kept apart in the input by a student and a public account, so
    // they have to be brought together by child id and not by being neighbours.
    auto p1 = MISContactParent::create();
    p1->childId = 7;
    auto s = MISContactStudent::create();
    auto p2 = MISContactParent::create();
    p2->childId = 7;
    auto p3 = MISContactParent::create();
    auto account = MISContactPublic::create();
    auto bare = MISContactUser::create();
    // The field says teacher, but the object is a bare person. It is dropped from the rows, so the
    // sorting into kinds goes by the object's class and not by contactType.
    bare->contactType = 1;

    auto rows = handler->contactsClassifyWithContacts({t, p1, s, account, p2, p3, bare});
    using Row = std::vector<std::shared_ptr<MISContactUser>>;
    // Seven persons go in. The account and the bare person drop out and two parents share a row,
    // which leaves four rows.
    ASSERT_EQ(rows.size(), 4u) << "public accounts and bare persons are dropped";
    EXPECT_EQ(rows[0], (Row{t}));
    EXPECT_EQ(rows[1], (Row{p1, p2})) << "parents of one child share a row";
    EXPECT_EQ(rows[2], (Row{p3})) << "child id 0 stands alone";
    EXPECT_EQ(rows[3], (Row{s}));

    auto lone = MISContactParent::create();
    // Child id 0 means that no child is known. Grouping by it would put unrelated parents into one
    // row.
    auto rowsOfTwoAlone = handler->contactsClassifyWithContacts({p3, lone});
    EXPECT_EQ(rowsOfTwoAlone.size(), 2u) << "two parents without a child id are two rows";
    EXPECT_TRUE(handler->contactsClassifyWithContacts({}).empty());
}

TEST_F(MISContactDataHandlerTest, ClearCheckedAllClearsFriendsClassesAndGroupsOnly) {
    auto friendA = hold<MISContactTeacher>(1);
    auto friendB = hold<MISContactParent>(2);
    auto request = hold<MISContactStudent>(3, 0);
    // hold also lists this person as a friend, which a soft-deleted one is not; the pop_back
    // further down undoes that.
    auto softDeletedMember = hold<MISContactParent>(4);
    softDeletedMember->isLogicDelete = 1;
    auto account = MISContactPublic::create();
    handler->publicAccounts.push_back(account);
    auto cls = holdClass(10, {friendA});
    // Added to allUsers alone, as a rebuild does with a soft-deleted member. Clearing goes through
    // users and therefore never reaches it.
    cls->allUsers.push_back(softDeletedMember);
    auto group = holdGroup(20, {friendB, request});

    friendA->checked = friendB->checked = true;
    request->checked = true;
    account->checked = true;
    cls->checked = group->checked = true;
    cls->isExpand = group->isExpand = true;
    softDeletedMember->checked = true;
    // Takes off the last element, which is the soft-deleted member only because no other friend
    // was held after it. The request held before it went to applyContacts.
    handler->contacts.pop_back(); // the soft-deleted one is in no list

    handler->clearCheckedAll();

    EXPECT_FALSE(friendA->checked);
    EXPECT_FALSE(friendB->checked);
    EXPECT_FALSE(cls->checked);
    EXPECT_FALSE(cls->isExpand) << "classes collapse";
    EXPECT_EQ(cls->groupState(), 1u);
    EXPECT_FALSE(group->checked);
    EXPECT_TRUE(group->isExpand) << "custom groups keep isExpand";
    EXPECT_EQ(group->groupState(), 1u);
    // Requests are not cleared by themselves. This one loses its mark because setting the group's
    // state to 1 unchecks its users, and it is one of them.
    EXPECT_FALSE(request->checked) << "a request inside a custom group is unchecked through the group";
    EXPECT_TRUE(account->checked) << "a checked public account stays checked";
    EXPECT_TRUE(softDeletedMember->checked) << "a member only in allUsers keeps its mark";
}

TEST_F(MISContactDataHandlerTest, ARequestOutsideEveryGroupKeepsItsMark) {
    // State 2 places the person in applyContacts, and no class or group holds it. So none of the
    // ways by which clearCheckedAll reaches a person leads here.
    auto request = hold<MISContactTeacher>(3, 2);
    request->checked = true;
    handler->clearCheckedAll();
    EXPECT_TRUE(request->checked);
}

TEST_F(MISContactDataHandlerTest, APersonCheckedInOneClassShowsCheckedInAnother) {
    auto shared = hold<MISContactParent>(1);
    auto classA = holdClass(10, {shared});
    auto classB = holdClass(11, {hold<MISContactParent>(2), shared});
    classA->setGroupState(3);
    EXPECT_TRUE(classB->users[1]->checked);
    EXPECT_FALSE(classB->users[0]->checked);
    // The shared person is checked and a member of both classes. Adding up the classes one by one
    // would give 2, so the count has to be taken over distinct persons.
    EXPECT_EQ(handler->getAllCheckedUserCountWithArray({classA, classB}), 1) << "one person, counted once";
}

TEST_F(MISContactDataHandlerTest, CheckedCountsAndCheckGroup) {
    auto a = hold<MISContactTeacher>(1);
    auto b = hold<MISContactParent>(2);
    auto c = hold<MISContactStudent>(3);
    auto outsider = MISContactParent::create(); // a member of a group, not a friend
    auto full = holdClass(10, {a, b});
    auto partial = holdClass(11, {b, c});
    auto empty = holdClass(12, {});
    auto custom = holdGroup(20, {c, outsider});
    // The marks are chosen so that each count differs in its source: b is in two classes, outsider
    // is in a group but no friend, and c stays unchecked.
    a->checked = b->checked = outsider->checked = true;
    custom->checked = true;

    // Counts a and b. The outsider is checked as well, but this count looks through the friends
    // only.
    EXPECT_EQ(handler->getCheckedUserCount(), 2);
    EXPECT_EQ(handler->getAllCheckedUserCountWithArray({partial}), 1);
    EXPECT_EQ(handler->getAllCheckedUserCountWithArray({custom}), 1);
    // An empty array stands for every class and group and not for none. The three are a, b and
    // outsider, with b counted once although two classes hold it.
    EXPECT_EQ(handler->getAllCheckedUserCountWithArray({}), 3) << "all classes and groups, each person once";

    // A class becomes checked when no member is unchecked: full has a and b, while partial fails
    // on c. The empty class has no member that could fail it.
    handler->checkGroup();
    EXPECT_TRUE(full->checked);
    EXPECT_FALSE(partial->checked);
    EXPECT_TRUE(empty->checked) << "an empty class becomes checked";
    EXPECT_TRUE(custom->checked) << "custom groups are left alone";
    // The second run starts from the opposite mark. Together the two show that checkGroup neither
    // clears a custom group nor sets it.
    custom->checked = false;
    handler->checkGroup();
    EXPECT_FALSE(custom->checked);
}

TEST_F(MISContactDataHandlerTest, AfterLogoutLookupsAnswerNothingAndTheCountsKeepTheirValues) {
    auto teacher = hold<MISContactTeacher>(1);
    hold<MISContactParent>(2, 0);
    holdClass(10, {teacher});
    holdGroup(20, {teacher});
    handler->publicAccounts.push_back(MISContactPublic::create());
    handler->newFriendReqCount = 4;
    handler->applyContactsCount = 1;
    handler->publicAccountsCount = 1;
    handler->currentContact = teacher;
    handler->contactName = "王芳";
    int64_t notified = 0;
    // Registered after the counts were given their values, so those assignments are not recorded
    // and anything counted must come from logout.
    handler->applyContactsCount.addObserver(this, [&](int64_t, int64_t) { ++notified; });

    handler->logout();

    EXPECT_EQ(handler->getContact(1), nullptr);
    EXPECT_EQ(handler->getContactByRelaID(1001), nullptr);
    EXPECT_EQ(handler->getClass(10), nullptr);
    EXPECT_EQ(handler->getGroup(20), nullptr);
    EXPECT_EQ(handler->getGroupWithGroupId(10), nullptr);
    EXPECT_FALSE(handler->isAvailable());
    EXPECT_TRUE(handler->classes.empty());
    EXPECT_TRUE(handler->groups.empty());
    EXPECT_TRUE(handler->contacts.empty());
    EXPECT_TRUE(handler->publicAccounts.empty());
    EXPECT_TRUE(handler->applyContacts.empty());
    EXPECT_EQ(handler->currentContact, nullptr);
    EXPECT_EQ(handler->contactName, "");
    // This counter is reset, unlike the two observable counts below, which still say 1 although
    // their lists are empty. Code that shows those counts after sign-out cannot rely on them
    // matching the lists.
    EXPECT_EQ(handler->newFriendReqCount, 0);
    EXPECT_EQ(handler->applyContactsCount.get(), 1);
    EXPECT_EQ(handler->publicAccountsCount.get(), 1);
    EXPECT_EQ(notified, 0) << "the counts are not set by sign-out";
    // The handler held this person eight times: in two caches, in contacts, in both arrays of the
    // class and of the group, and as currentContact. One reference left over anywhere would raise
    // the count above the test's own.
    EXPECT_EQ(teacher.use_count(), 1) << "nothing of the signed-out user is held any more";
}

} // namespace
