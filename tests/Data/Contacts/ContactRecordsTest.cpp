// The shared object model of persons and groups: display names, defaults, and the
// selection marks that show through every group holding the same person.
#include "Data/Contacts/MISContactApply.h"
#include "Data/Contacts/MISContactExpanded.h"
#include "Data/Contacts/MISContactGroupClass.h"
#include "Data/Contacts/MISContactGroupCustom.h"
#include "Data/Contacts/MISContactNoticeList.h"
#include "Data/Contacts/MISContactParent.h"
#include "Data/Contacts/MISContactPublic.h"
#include "Data/Contacts/MISContactPublicList.h"
#include "Data/Contacts/MISContactStudent.h"
#include "Data/Contacts/MISContactTeacher.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Sets nothing but the id; the other fields keep their defaults, so a new person starts out
// unchecked and not deleted.
std::shared_ptr<MISContactParent> parent(int64_t id) {
    auto p = MISContactParent::create();
    p->contactID = id;
    return p;
}

// The rule in the test's name holds for teachers, parents, students and bare persons. Public
// accounts are the exception in the table: they show their name even when an alias is set.
TEST(ContactRecordsTest, APersonShowsItsAliasWhenItHasOneElseItsName) {
    struct Case {
        const char* name;
        std::shared_ptr<MISContactUser> person;
        const char* alias;
        const char* shown;
    };
    // Each row creates its own person, so that a name or alias set for one case cannot carry over
    // into the next.
    const Case cases[] = {
        {"teacher with an alias", MISContactTeacher::create(), "王老师", "王老师"},
        {"teacher with an empty alias", MISContactTeacher::create(), "", "王芳"},
        {"parent with an alias", MISContactParent::create(), "小明妈妈", "小明妈妈"},
        {"student without an alias", MISContactStudent::create(), "", "王芳"},
        {"bare person with an alias", MISContactUser::create(), "芳", "芳"},
        {"public account with an alias", MISContactPublic::create(), "别名", "王芳"},
        {"public account without an alias", MISContactPublic::create(), "", "王芳"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The name is the same in every case, so the alias and the class alone decide what is
        // shown. An empty alias counts as having none.
        c.person->contactName = "王芳";
        c.person->alias = c.alias;
        EXPECT_EQ(c.person->displayName(), c.shown);
    }
}

TEST(ContactRecordsTest, GroupsAndTheTabsOwnRowsShowTheirNameFieldAndTheRestShowNothing) {
    auto cls = MISContactGroupClass::create();
    cls->groupName = "一年级1班";
    EXPECT_EQ(cls->displayName(), "一年级1班");

    auto custom = MISContactGroupCustom::create();
    custom->groupName = "教研组";
    EXPECT_EQ(custom->displayName(), "教研组");

    // The two list rows are groups: their groupName shows, their name does not.
    auto publicList = MISContactPublicList::create();
    publicList->name = "公众号";
    // The row's groupName is still unset, and that gives an empty text. This differs from the
    // plain base and the expanded record further down, which have no display name at all and
    // answer nullopt.
    EXPECT_EQ(publicList->displayName(), "");
    publicList->groupName = "公众号列表";
    EXPECT_EQ(publicList->displayName(), "公众号列表");
    auto noticeList = MISContactNoticeList::create();
    noticeList->name = "群通知";
    noticeList->groupName = "群通知";
    EXPECT_EQ(noticeList->displayName(), "群通知");

    // This row is the opposite of the two lists above: here the name field is the one that shows.
    auto apply = MISContactApply::create();
    apply->name = "新的联系人";
    EXPECT_EQ(apply->displayName(), "新的联系人");

    EXPECT_EQ(MISContactExpanded::create()->displayName(), std::nullopt);
    EXPECT_EQ(MISContactBase::create()->displayName(), std::nullopt);
}

TEST(ContactRecordsTest, NewRecordsHoldTheirDefaults) {
    auto user = MISContactUser::create();
    EXPECT_TRUE(user->bAddFriendCheck);
    EXPECT_FALSE(user->checked);
    EXPECT_EQ(user->contactID, 0);
    EXPECT_EQ(user->contactFriendState, 0);
    // bAddFriendCheck starts as true, unlike the other flags checked here, so a kind created
    // without the person's initialiser would show up by a false value.
    EXPECT_TRUE(MISContactTeacher::create()->bAddFriendCheck) << "every kind is made by the person's initialiser";

    auto account = MISContactPublic::create();
    EXPECT_FALSE(account->isVisiable);
    EXPECT_FALSE(account->bExist);
    EXPECT_TRUE(account->bAddFriendCheck);

    auto cls = MISContactGroupClass::create();
    auto custom = MISContactGroupCustom::create();
    // Type 0 marks a class and 1 a custom group, the same numbers the handler's getGroup(id, type)
    // selects by. The two list rows carry 1 as well.
    EXPECT_EQ(cls->groupType, 0);
    EXPECT_EQ(custom->groupType, 1);
    EXPECT_EQ(MISContactPublicList::create()->groupType, 1);
    EXPECT_EQ(MISContactNoticeList::create()->groupType, 1);
    EXPECT_TRUE(cls->users.empty());
    EXPECT_TRUE(cls->allUsers.empty());
    // Adding to users does not add to allUsers. Code that fills a group has to put an active
    // member into both.
    cls->users.push_back(parent(1));
    EXPECT_TRUE(cls->allUsers.empty()) << "the two member arrays are distinct";
}

TEST(ContactRecordsTest, GroupStateThreeChecksAndOneUnchecksTheActiveMembersOnly) {
    auto a = parent(1), b = parent(2), softDeleted = parent(3);
    softDeleted->isLogicDelete = 1;
    auto cls = MISContactGroupClass::create();
    // The arrays are filled as a rebuild leaves them: users holds the active members, allUsers the
    // soft-deleted one too. setGroupState works from users alone.
    cls->users = {a, b};
    cls->allUsers = {a, b, softDeleted};

    cls->setGroupState(3);
    EXPECT_EQ(cls->groupState(), 3u);
    EXPECT_TRUE(a->checked);
    EXPECT_TRUE(b->checked);
    EXPECT_FALSE(softDeleted->checked) << "allUsers is never touched";

    // The mark is set by hand, so that the last step can show that state 1 does not clear it.
    // State 3 has already been shown not to set it.
    softDeleted->checked = true;
    // The new state is stored even though no member changes. The members keep the marks state 3
    // gave them, so a state of 2 says nothing about who is checked.
    cls->setGroupState(2);
    EXPECT_EQ(cls->groupState(), 2u);
    EXPECT_TRUE(a->checked) << "any state but 1 and 3 leaves the members as they are";
    EXPECT_TRUE(b->checked);

    cls->setGroupState(1);
    EXPECT_EQ(cls->groupState(), 1u);
    EXPECT_FALSE(a->checked);
    EXPECT_FALSE(b->checked);
    EXPECT_TRUE(softDeleted->checked);
}

TEST(ContactRecordsTest, APersonCheckedInOneGroupShowsCheckedInEveryGroupHoldingIt) {
    auto shared = parent(7);
    auto other = parent(8);
    auto classA = MISContactGroupClass::create();
    auto classB = MISContactGroupClass::create();
    auto custom = MISContactGroupCustom::create();
    classA->users = {shared};
    classB->users = {other, shared};
    custom->users = {shared};

    // A single write is enough, because the groups hold pointers to one person and no copies. The
    // mark belongs to the person and not to the membership.
    classA->users.front()->checked = true;
    EXPECT_TRUE(classB->users[1]->checked);
    EXPECT_TRUE(custom->users.front()->checked);
    EXPECT_FALSE(classB->users[0]->checked);

    // Unchecking through one class also takes the mark away in all the others. Code that clears a
    // single group must expect the selection shown elsewhere to change with it.
    classA->setGroupState(1);
    EXPECT_FALSE(custom->users.front()->checked);
}

} // namespace
