// The rebuild of the contact data handler from a real user database: the kinds and
// their details, the lists and counts each friend state goes to, soft deletion, the
// members of classes and custom groups, the greeting of friends a push accepted and
// the avatar prefetch.
#include "Data/Contacts/ContactBookFixture.h"

#include "Data/Chat/MISMessage.h"
#include "Data/Contacts/MISContactGroupClass.h"
#include "Data/Contacts/MISContactGroupCustom.h"
#include "Data/Contacts/MISContactParent.h"
#include "Data/Contacts/MISContactPublic.h"
#include "Data/Contacts/MISContactStudent.h"
#include "Data/Contacts/MISContactTeacher.h"
#include "Platform/ui/ImageLoader.h"

#include <gtest/gtest.h>

#include <ostream>

namespace contactloadingtest {
namespace {

using namespace contactbook;

using ContactLoadingTest = ContactBookTest;

// The tests compare this text with the stored message character by character, so a change to the
// wording the handler sends has to be made here as well.
constexpr char kGreeting[] = "你好，我通过了你的好友验证请求，现在我们可以开始对话啦。";

// One row of each kind goes through a single rebuild. The values differ from column to column, so
// a loader that mixes up two columns fails on the field concerned.
TEST_F(ContactLoadingTest, EachKindIsBuiltFromItsRowAndItsDetailsRow) {
    insert({.id = 1, .type = 1, .name = "王芳", .alias = "王老师", .pinyin = "wanglaoshi", .avatar = "http://a/t.png"});
    db()->executeUpdate("insert into teacher_info_table (contact_id, teacher_honor, teacher_class_info, "
                        "teacher_info_visible) values (1, '优秀教师', '一班||二班||', 1)");
    insert({.id = 2, .type = 2, .name = "李四", .avatar = "http://a/parent.png"});
    // The child id 5000000000 does not fit in 32 bits; cut down to them it would read back as
    // 705032704. The contact row has an avatar of its own, which the loaded parent must not show.
    db()->executeUpdate("insert into parent_info_table (contact_id, child_id, child_avatar, child_name, child_sex, "
                        "child_birthday, child_class_info, child_info_visible) "
                        "values (2, 5000000000, 'http://a/child.png', '小明', 2, '2015', '一班||', 1)");
    insert({.id = 3, .type = 3, .name = "小红"});
    db()->executeUpdate("insert into student_info_table (contact_id, student_id, student_avatar, student_name, "
                        "student_sex, student_birthday, student_class_info, student_info_visible, student_honorInfo) "
                        "values (3, 3, 'http://a/s.png', '小红', 2, '2016', '二班||', 1, '三好学生')");
    // State 0 would make a person a pending request. A public account goes to publicAccounts
    // whatever its state, which is why applyContacts is expected to be empty further down.
    insert({.id = 4, .type = 4, .state = 0, .name = "校园通知"});
    db()->executeUpdate("insert into pubaccount_info_table (contact_id, pubaccount_info_visible) values (4, 1)");
    // Fills the columns of contact 1 that are still unset. It has to run before the rebuild, since
    // the handler's objects are built from the rows as they stand at that moment.
    db()->executeUpdate("update contact_table set contact_sex = 2, contact_level = 7, contact_signature = '签名', "
                        "contact_phone_number = '138', contact_verify = '请加我', contact_student_birthday = '1980' "
                        "where contact_id = 1");

    contacts->reloadContact();

    // The cast checks the class as well as the lookup: it gives null both for a contact that is
    // not found and for one built as another kind. ASSERT stops the test there, before the pointer
    // is used.
    auto t = std::dynamic_pointer_cast<MISContactTeacher>(contacts->getContact(1));
    ASSERT_NE(t, nullptr);
    // Shared pointers compare by address, so this demands one object behind both lookups, not two
    // equal copies. Relation ids in these tests are the contact id plus 1000.
    EXPECT_EQ(contacts->getContactByRelaID(1001), t);
    EXPECT_EQ(t->contactType, 1);
    EXPECT_EQ(t->contactName, "王芳");
    EXPECT_EQ(t->alias, "王老师");
    EXPECT_EQ(t->pinyinName, "wanglaoshi");
    EXPECT_EQ(t->avatarAdress, "http://a/t.png");
    EXPECT_EQ(t->sex, 2);
    EXPECT_EQ(t->level, 7);
    EXPECT_EQ(t->signature, "签名");
    EXPECT_EQ(t->phonenumber, "138");
    EXPECT_EQ(t->verifyText, "请加我");
    EXPECT_EQ(t->birthday, "1980");
    EXPECT_EQ(t->contactFriendState, 1);
    EXPECT_EQ(t->honor, "优秀教师");
    // The stored text ends with a separator and still gives two items, with no empty third one.
    EXPECT_EQ(t->classInfo, (std::vector<std::string>{"一班", "二班"}));
    EXPECT_TRUE(t->isVisiable);

    auto p = std::dynamic_pointer_cast<MISContactParent>(contacts->getContact(2));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->childId, 5000000000);
    EXPECT_EQ(p->childName, "小明");
    EXPECT_EQ(p->childSex, 2);
    EXPECT_EQ(p->childBirthday, "2015");
    EXPECT_EQ(p->childClassInfo, std::vector<std::string>{"一班"});
    EXPECT_TRUE(p->isVisiable);
    // A parent shows the child's picture.
    EXPECT_EQ(p->avatarAdress, "http://a/child.png");

    auto s = std::dynamic_pointer_cast<MISContactStudent>(contacts->getContact(3));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->studentId, 3);
    EXPECT_EQ(s->studentAvatarAdress, "http://a/s.png");
    EXPECT_EQ(s->studentName, "小红");
    EXPECT_EQ(s->studentSex, 2);
    EXPECT_EQ(s->studentBirthday, "2016");
    EXPECT_EQ(s->studentClassInfo, std::vector<std::string>{"二班"});
    EXPECT_EQ(s->honor, "三好学生");
    EXPECT_TRUE(s->isVisiable);

    auto a = std::dynamic_pointer_cast<MISContactPublic>(contacts->getContact(4));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isVisiable);

    // Again a comparison by address: the lists hold the cached objects themselves, in the order
    // the rows were inserted. The public account is missing here because it has a list of its own.
    EXPECT_EQ(contacts->contacts, (std::vector<std::shared_ptr<MISContactUser>>{t, p, s}));
    EXPECT_EQ(contacts->publicAccounts, std::vector<std::shared_ptr<MISContactPublic>>{a});
    EXPECT_EQ(contacts->publicAccountsCount.get(), 1);
    EXPECT_TRUE(contacts->applyContacts.empty());
    EXPECT_TRUE(contacts->isAvailable());
    // Four contacts were loaded, yet observers hear of it once: the notification belongs to the
    // rebuild and not to the single row.
    EXPECT_EQ(postedCount(MISNotifyContactUpdate), 1u);
}

// Rows of any kind but 1 to 4 are not loaded at all.
struct KindCase {
    // Becomes the last part of the test's name, so it has to be unique within the suite and made
    // of ASCII letters and digits.
    const char* name;
    int kind;
    bool loaded;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// KindCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class ContactKindTest : public ContactBookTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(ContactKindTest, OnlyKindsOneToFourAreLoaded) {
    insert({.id = 7, .type = GetParam().kind});
    contacts->reloadContact();
    // A kind that is not loaded must be missing from both caches and from both lists. If one place
    // still held it, the contact could be reached by one way and not by another.
    EXPECT_EQ(contacts->getContact(7) != nullptr, GetParam().loaded);
    EXPECT_EQ(contacts->getContactByRelaID(1007) != nullptr, GetParam().loaded);
    // The two sizes are added because the kind decides the list: kind 1 lands in contacts and kind
    // 4 in publicAccounts, and either way the sum is 1.
    EXPECT_EQ(contacts->contacts.size() + contacts->publicAccounts.size(), GetParam().loaded ? 1u : 0u);
}

// The values sit at the edges of the accepted range: 0 and 5 lie just outside it, 1 and 4 are its
// ends, and -1 shows that a negative kind is not taken for its positive counterpart.
INSTANTIATE_TEST_SUITE_P(ContactKinds, ContactKindTest,
                         ::testing::Values(KindCase{"Zero", 0, false}, KindCase{"Teacher", 1, true},
                                           KindCase{"PublicAccount", 4, true}, KindCase{"Five", 5, false},
                                           KindCase{"StaleTeacher", -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stored list: each item followed by "||"; what follows the last one is dropped.
struct ListCase {
    const char* name;
    const char* stored;
    std::vector<std::string> items;
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class ContactListTextTest : public ContactBookTest, public ::testing::WithParamInterface<ListCase> {};

// The text is stored in a teacher's class list and read back through a full rebuild, so the
// splitting is tested where the loader uses it.
TEST_P(ContactListTextTest, AStoredListIsSplitAtEachSeparator) {
    insert({.id = 1});
    db()->executeUpdate("insert into teacher_info_table (contact_id, teacher_class_info) values (1, ?)",
                        {std::string(GetParam().stored)});
    contacts->reloadContact();
    auto t = std::dynamic_pointer_cast<MISContactTeacher>(contacts->getContact(1));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->classInfo, GetParam().items);
}

// In "a||b" only "a" is closed by a separator, so "b" is lost. "||" closes one item of no length
// and gives a single empty string, whereas the empty text closes nothing and gives no item at all.
INSTANTIATE_TEST_SUITE_P(
    StoredLists, ContactListTextTest,
    ::testing::Values(ListCase{"TwoItems", "a||b||", {"a", "b"}}, ListCase{"NoFinalSeparator", "a||b", {"a"}},
                      ListCase{"NoSeparator", "ab", {}}, ListCase{"Empty", "", {}},
                      ListCase{"EmptyItem", "||", {""}}),
    [](const auto& info) { return std::string(info.param.name); });

// Two details rows for one contact do not fail the load. Each row read overwrites the field, so
// the honor of the row inserted second is what remains.
TEST_F(ContactLoadingTest, TheLastOfSeveralDetailsRowsWins) {
    insert({.id = 1});
    db()->executeUpdate("insert into teacher_info_table (contact_id, teacher_honor) values (1, '旧')");
    db()->executeUpdate("insert into teacher_info_table (contact_id, teacher_honor) values (1, '新')");
    contacts->reloadContact();
    EXPECT_EQ(std::dynamic_pointer_cast<MISContactTeacher>(contacts->getContact(1))->honor, "新");
}

// The four rows separate three questions: whether a request is listed (states 0 and 2), whether it
// counts as new (state 0 only), and whether soft deletion keeps it out of both.
TEST_F(ContactLoadingTest, RequestsAreListedAndOnlyPendingOnesAreCountedAsNew) {
    insert({.id = 1, .state = 0});                // pending
    insert({.id = 2, .state = 2});                // handled
    insert({.id = 3, .state = 0, .deleted = 1}); // pending, soft-deleted
    insert({.id = 4, .state = 1});

    contacts->reloadContact();
    ASSERT_EQ(contacts->applyContacts.size(), 2u);
    EXPECT_EQ(contacts->applyContacts[0]->contactID, 1);
    EXPECT_EQ(contacts->applyContacts[1]->contactID, 2);
    EXPECT_EQ(contacts->applyContactsCount.get(), 2);
    // Only contact 1 counts: 2 has been handled, 3 is soft-deleted and 4 is a friend already.
    EXPECT_EQ(contacts->newFriendReqCount, 1);
    ASSERT_EQ(contacts->contacts.size(), 1u);
    EXPECT_EQ(contacts->contacts[0]->contactID, 4);
    // Soft-deleted ones stay findable.
    EXPECT_NE(contacts->getContact(3), nullptr);

    // Every rebuild counts the pending request again.
    contacts->reloadContact();
    // newFriendReqCount is added to and not reset: 1 from the first rebuild and 1 from the second
    // make 2. applyContactsCount follows the list, which is built anew and again holds two.
    EXPECT_EQ(contacts->newFriendReqCount, 2);
    EXPECT_EQ(contacts->applyContactsCount.get(), 2);
}

// State 3 is a passing state. The rebuild that meets it finds or makes the conversation, stores
// the greeting and then moves the contact to state 1, in memory and in the table, so that the
// greeting is not repeated.
TEST_F(ContactLoadingTest, AFriendAcceptedByAPushIsGreetedOnceInItsOwnConversation) {
    insert({.id = 1, .state = 3, .alias = "王老师"});
    insert({.id = 2, .state = 3, .preset = 1});
    insert({.id = 3, .state = 3, .deleted = 1});

    contacts->reloadContact();
    auto topic = chat->getTopicWithContactId(1, static_cast<int16_t>(MISTopicReceiverType::Contact));
    ASSERT_NE(topic, nullptr);
    EXPECT_GT(topic->mTopicId, 0);
    EXPECT_EQ(topic->mTopicTilte, "王老师");
    // Comparing with now() needs a clock that stands still during the test; with a running one the
    // two readings could differ.
    EXPECT_EQ(topic->mLatestRecTime, platform::Date::now());
    ASSERT_EQ(topic->mMsgs.size(), 1u);
    const auto& greeting = *topic->mMsgs[0];
    EXPECT_EQ(greeting.mContent, kGreeting);
    EXPECT_EQ(greeting.mType, MISMessageContentType::Text);
    // The greeting is written as if the friend had sent it, which is why it counts as one unread
    // message below.
    EXPECT_EQ(greeting.mSenderId, 1);
    EXPECT_EQ(greeting.mTopicId, topic->mTopicId);
    EXPECT_EQ(greeting.mRecvTime, platform::Date::now());
    EXPECT_EQ(topic->unReadMsg(), 1);
    // The message must also be in the table under the same conversation id, or it would be gone
    // once the conversations are loaded from the store again.
    EXPECT_EQ(count("select count(*) from message_table where message_topic_id = ?", {topic->mTopicId}), 1);
    EXPECT_EQ(contacts->getContact(1)->contactFriendState, 1);
    // The stored state matters as much as the one in memory: a rebuild reads the table, and a 3
    // left there would bring a second greeting.
    EXPECT_EQ(storedFriendState(1), 1);

    // A preset one is a friend without a greeting and keeps its state.
    EXPECT_EQ(chat->getTopicWithContactId(2, static_cast<int16_t>(MISTopicReceiverType::Contact)), nullptr);
    EXPECT_EQ(storedFriendState(2), 3);
    // A soft-deleted one is greeted but not listed.
    EXPECT_EQ(count("select count(*) from message_table join topic_table on message_topic_id = topic_id "
                    "where topic_receiver_id = 3 and message_sender_id = 3"),
              1);
    EXPECT_EQ(storedFriendState(3), 1);
    // Contact 2 is listed although its state is still 3, so the contacts list is not limited to
    // state 1. Contact 3 is in state 1 by now and stays out because it is soft-deleted.
    std::vector<int64_t> listed;
    for (const auto& c : contacts->contacts) listed.push_back(c->contactID);
    EXPECT_EQ(listed, (std::vector<int64_t>{1, 2}));

    // The next rebuild sees state 1 and greets no more.
    contacts->reloadContact();
    // The two messages are the greetings of contacts 1 and 3. Contact 2 is met in state 3 a second
    // time and again gets none.
    EXPECT_EQ(count("select count(*) from message_table"), 2);
}

TEST_F(ContactLoadingTest, AFriendWithoutAliasIsGreetedInAConversationTitledByNameThatOutlivesAReload) {
    insert({.id = 1, .state = 3, .name = "王芳"});
    contacts->reloadContact();
    auto topic = chat->getTopicWithContactId(1, static_cast<int16_t>(MISTopicReceiverType::Contact));
    ASSERT_NE(topic, nullptr);
    EXPECT_EQ(topic->mTopicTilte, "王芳");

    // Rebuilt from the store, the friend's next message goes into the same conversation.
    chat->loadTopics();
    // From here on only the id of the earlier topic object is used, because the conversations have
    // just been loaded afresh. The sender id 1 is what leads the message to the conversation with
    // contact 1.
    auto message = MISMessage::create();
    message->setMOriginateMessageID(11);
    message->mSenderId = 1;
    message->mType = MISMessageContentType::Text;
    message->mContent = "老师好";
    chat->processReceiverMessage(message);
    // A second topic row would mean that the stored conversation was not recognised as the one
    // with this contact. The two messages counted next are the greeting and the one just received.
    EXPECT_EQ(count("select count(*) from topic_table"), 1);
    EXPECT_EQ(count("select count(*) from message_table where message_topic_id = ?", {topic->mTopicId}), 2);
}

TEST_F(ContactLoadingTest, AGreetingGoesIntoTheConversationThatIsThere) {
    auto existing = MISTopic::initWithReceiverId(1, MISTopicReceiverType::Contact);
    existing->mTopicTilte = "旧对话";
    // The conversation is saved before the rebuild runs, so the greeting has one to go into. The
    // checks read the very object created here, which shows that it was extended and not replaced.
    chat->saveTopic(existing);
    insert({.id = 1, .state = 3, .alias = "王老师"});
    contacts->reloadContact();
    EXPECT_EQ(count("select count(*) from topic_table"), 1);
    ASSERT_EQ(existing->mMsgs.size(), 1u);
    EXPECT_EQ(existing->mMsgs[0]->mContent, kGreeting);
    // The alias would title a new conversation; one that exists keeps the title it has.
    EXPECT_EQ(existing->mTopicTilte, "旧对话");
}

TEST_F(ContactLoadingTest, ClassesAndGroupsHoldTheCachedPersonsAmongTheirMembers) {
    insert({.id = 1});
    insert({.id = 2});
    insert({.id = 3, .deleted = 1});
    insertClass(10, "一班");
    // The members are inserted in the order 2, 1, 3, 99 and not by id, so that the order of
    // allUsers can be told from that of the contacts list.
    insertClassMember(10, 2);
    insertClassMember(10, 1, /*deleted*/ 1);
    insertClassMember(10, 3);
    insertClassMember(10, 99); // not a contact
    insertClass(11, "旧班", /*deleted*/ 1);
    insertGroup(20, "家委会");
    insertGroupMember(20, 1);
    insertGroupMember(20, 2, /*deleted*/ 1);
    insertGroup(21, "已删组", /*deleted*/ 1);

    contacts->reloadContact();
    auto cls = contacts->getClass(10);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->groupName, "一班");
    // Only contact 2 is left as an active member: for 1 the membership is deleted, for 3 the
    // contact itself, and 99 has no contact row. allUsers takes in both deleted cases, but 99 is
    // in neither array.
    EXPECT_EQ(cls->users, std::vector<std::shared_ptr<MISContactUser>>{contacts->getContact(2)});
    EXPECT_EQ(cls->allUsers, (std::vector<std::shared_ptr<MISContactUser>>{contacts->getContact(2), contacts->getContact(1),
                                                                            contacts->getContact(3)}));
    // The members are the very persons of the caches.
    EXPECT_EQ(cls->users[0], contacts->contacts[1]);
    // A soft-deleted class stays in the cache and can be looked up by id, but it is kept out of
    // the list. Groups follow the same rule below.
    EXPECT_NE(contacts->getClass(11), nullptr);
    EXPECT_EQ(contacts->classes, std::vector<std::shared_ptr<MISContactGroupClass>>{cls});

    auto group = contacts->getGroup(20);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->groupName, "家委会");
    EXPECT_EQ(group->users, std::vector<std::shared_ptr<MISContactUser>>{contacts->getContact(1)});
    EXPECT_EQ(group->allUsers.size(), 2u);
    EXPECT_NE(contacts->getGroup(21), nullptr);
    EXPECT_EQ(contacts->groups, std::vector<std::shared_ptr<MISContactGroupCustom>>{group});
}

TEST_F(ContactLoadingTest, EveryPersonsSmallAvatarIsFetchedIntoTheImageCache) {
    // Held loads stay pending, so the requested addresses can be read back in order and none is
    // dropped by finishing early.
    platform::ui::ImageLoader::setHoldsLoads(true);
    // An avatar field may hold two addresses joined by "#", and then the second is fetched.
    // Without a "#" the whole text is the address, as for contacts 2 and 3.
    insert({.id = 1, .avatar = "http://a/big1.png#http://a/small1.png"});
    insert({.id = 2, .type = 4, .avatar = "http://a/pub.png"});
    insert({.id = 3, .state = 0, .avatar = "http://a/small3.png", .deleted = 1});
    contacts->reloadContact();
    EXPECT_EQ(platform::ui::ImageLoader::pendingURLs(),
              (std::vector<std::string>{"http://a/small1.png", "http://a/pub.png", "http://a/small3.png"}));
}

TEST_F(ContactLoadingTest, ARebuildStartsFromEmptyCachesAndLoadContactOnlyFillsEmptyOnes) {
    insert({.id = 1});
    insert({.id = 2});
    // With no contacts held, loadContact does the full rebuild, including its one notification.
    contacts->loadContact();
    EXPECT_EQ(contacts->contacts.size(), 2u);
    EXPECT_EQ(postedCount(MISNotifyContactUpdate), 1u);

    // The row is removed behind the handler's back, so the list and the table now differ. That
    // makes it visible whether a later call reads the table at all.
    db()->executeUpdate("delete from contact_table where contact_id = 2");
    // Contacts are held: loading changes nothing.
    contacts->loadContact();
    EXPECT_EQ(contacts->contacts.size(), 2u);
    EXPECT_EQ(postedCount(MISNotifyContactUpdate), 1u);

    contacts->reloadContact();
    EXPECT_EQ(contacts->contacts.size(), 1u);
    // Contact 2 must be gone from both caches and not just from the list; a rebuild that only
    // added to the caches would still find it here.
    EXPECT_EQ(contacts->getContact(2), nullptr);
    EXPECT_EQ(contacts->getContactByRelaID(1002), nullptr);
    // One notification came from the first load and one from the rebuild. The loadContact call in
    // between did nothing and posted none.
    EXPECT_EQ(postedCount(MISNotifyContactUpdate), 2u);
}

TEST_F(ContactLoadingTest, AnEmptyStoreGivesEmptyListsAndStillAnnouncesTheRebuild) {
    // Without a user database there are no rows to read. The rebuild must still run to its end, so
    // that observers learn that the lists are empty.
    store->releaseUserDB();
    contacts->reloadContact();
    EXPECT_FALSE(contacts->isAvailable());
    EXPECT_TRUE(contacts->classes.empty() && contacts->groups.empty() && contacts->publicAccounts.empty());
    EXPECT_EQ(postedCount(MISNotifyContactUpdate), 1u);
}

} // namespace
} // namespace contactloadingtest
