// The read side of the contact data handler: the rebuild of every list and cache
// from the store, with the greeting of friends a push accepted.
#include "Data/Contacts/MISContactDataHandler.h"

#include "Data/Contacts/MISContactGroupClass.h"
#include "Data/Contacts/MISContactGroupCustom.h"
#include "Data/Contacts/MISContactParent.h"
#include "Data/Contacts/MISContactPublic.h"
#include "Data/Contacts/MISContactStudent.h"
#include "Data/Contacts/MISContactTeacher.h"

#include "Core/Utils.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISTopic.h"
#include "Platform/Log.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ui/ImageLoader.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include <exception>
#include <string>
#include <vector>

namespace {

constexpr std::string_view kContactLoadingLogTag = "MISContactDataHandler";

// The message a friend accepted by a push is greeted with, as if the friend wrote it.
constexpr char kGreeting[] = "你好，我通过了你的好友验证请求，现在我们可以开始对话啦。";

std::string text(const MISResultSet& row, std::string_view column) { return row.stringForColumn(column).value_or(""); }

// A stored list: each item is followed by "||". What follows the last "||" is no item,
// so a text without "||" holds none.
std::vector<std::string> listItems(const std::string& stored) {
    std::vector<std::string> items;
    size_t start = 0;
    for (size_t end; (end = stored.find("||", start)) != std::string::npos; start = end + 2)
        items.push_back(stored.substr(start, end - start));
    return items;
}

// A person of the contact row's kind with the row's common fields; nullptr for a row
// of any other kind (stale marks are negative kinds).
std::shared_ptr<MISContactUser> personOfRow(const MISResultSet& row) {
    const auto type = static_cast<int8_t>(row.intForColumn("contact_type"));
    std::shared_ptr<MISContactUser> person;
    switch (static_cast<MISContactType>(type)) {
    case MISContactType::Teacher: person = MISContactTeacher::create(); break;
    case MISContactType::Parent: person = MISContactParent::create(); break;
    case MISContactType::Student: person = MISContactStudent::create(); break;
    case MISContactType::PublicAccount: person = MISContactPublic::create(); break;
    default: return nullptr;
    }
    person->contactType = type;
    person->contactID = row.longLongIntForColumn("contact_id");
    person->contactRelaID = row.longLongIntForColumn("contact_server_id");
    person->contactName = text(row, "contact_name");
    person->pinyinName = text(row, "contact_pinyin_name");
    person->sex = static_cast<int8_t>(row.intForColumn("contact_sex"));
    person->birthday = text(row, "contact_student_birthday");
    person->level = row.intForColumn("contact_level");
    person->signature = text(row, "contact_signature");
    person->alias = text(row, "contact_aliass");
    person->phonenumber = text(row, "contact_phone_number");
    person->avatarAdress = text(row, "contact_avatar");
    person->contactFriendState = row.intForColumn("contact_friend_state");
    person->verifyText = text(row, "contact_verify");
    person->isPreset = row.longLongIntForColumn("contact_preset") != 0;
    person->isLogicDelete = row.boolForColumn("logic_delete") ? 1 : 0;
    return person;
}

// The kind's own fields from its details table; the last of several rows wins.
void fillDetails(MISSQLiteHandler& store, MISContactUser& person) {
    std::shared_ptr<MISResultSet> rows;
    if (auto teacher = dynamic_cast<MISContactTeacher*>(&person)) {
        rows = store.queryTeacherInfoWithContactId(person.contactID);
        while (rows && rows->next()) {
            teacher->honor = text(*rows, "teacher_honor");
            teacher->classInfo = listItems(text(*rows, "teacher_class_info"));
            teacher->isVisiable = rows->boolForColumn("teacher_info_visible");
        }
    } else if (auto parent = dynamic_cast<MISContactParent*>(&person)) {
        rows = store.queryParentInfoWithContactId(person.contactID);
        while (rows && rows->next()) {
            parent->childClassInfo = listItems(text(*rows, "child_class_info"));
            parent->childId = rows->longLongIntForColumn("child_id");
            parent->childAvatarAdress = text(*rows, "child_avatar");
            parent->childName = text(*rows, "child_name");
            parent->childSex = static_cast<int8_t>(rows->intForColumn("child_sex"));
            parent->childBirthday = text(*rows, "child_birthday");
            parent->isVisiable = rows->boolForColumn("child_info_visible");
            // A parent is shown with the child's picture.
            parent->avatarAdress = parent->childAvatarAdress;
        }
    } else if (auto account = dynamic_cast<MISContactPublic*>(&person)) {
        rows = store.queryPublicAccountInfoWithContactId(person.contactID);
        while (rows && rows->next()) account->isVisiable = rows->boolForColumn("pubaccount_info_visible");
    } else if (auto student = dynamic_cast<MISContactStudent*>(&person)) {
        rows = store.queryStudentInfoWithContactId(person.contactID);
        while (rows && rows->next()) {
            student->studentClassInfo = listItems(text(*rows, "student_class_info"));
            student->studentId = rows->longLongIntForColumn("student_id");
            student->studentAvatarAdress = text(*rows, "student_avatar");
            student->studentName = text(*rows, "student_name");
            student->studentSex = static_cast<int8_t>(rows->intForColumn("student_sex"));
            student->studentBirthday = text(*rows, "student_birthday");
            student->isVisiable = rows->boolForColumn("student_info_visible");
            student->honor = text(*rows, "student_honorInfo");
        }
    }
    if (rows) rows->close();
}

// Into the image loader's cache, so lists show the avatar at once; nothing waits for it.
void prefetchAvatar(const MISContactUser& person) {
    const auto url = Utils::smallAvatarURLFromURLString(person.avatarAdress);
    platform::ui::ImageLoader::loadImageWithURL(url.value_or(""), [](const auto&, const auto&) {});
}

// A friend the push accepted: a message from it, unread, in its conversation (made
// when there is none), and then a friend like any other, so it is greeted once.
void greet(MISSQLiteHandler& store, MISContactUser& person) {
    auto chat = MISMessageDataHandler::handler();
    auto topic = chat->getTopicWithContactId(person.contactID, static_cast<int16_t>(MISTopicReceiverType::Contact));
    if (!topic) {
        topic = MISTopic::initWithReceiverId(person.contactID, MISTopicReceiverType::Contact);
        // The name the friend is shown with: a conversation stored without a title
        // would be left out of the next rebuild, and the friend's next message would
        // make another.
        topic->mTopicTilte = person.displayName().value_or("");
        topic->mLatestRecTime = platform::Date::now();
        topic->mTopicId = chat->saveTopic(topic);
    }
    auto message = MISMessage::create();
    message->mRecvTime = platform::Date::now();
    message->mSenderId = person.contactID;
    message->mTopicId = topic->mTopicId;
    message->mType = MISMessageContentType::Text;
    message->mContent = kGreeting;
    chat->addMessage(message, topic, true);
    person.contactFriendState = static_cast<int32_t>(MISContactFriendState::Friend);
    store.updateContactWithFriendState(person.contactFriendState, person.contactID);
}

// The members of a class or custom group: every cached one in `allUsers`, the ones
// whose member row and contact are both live in `users` too.
void fillMembers(const std::shared_ptr<MISResultSet>& rows, std::string_view memberColumn,
                 const std::unordered_map<int64_t, std::shared_ptr<MISContactUser>>& cache, MISContactGroup& group) {
    while (rows && rows->next()) {
        auto found = cache.find(rows->longLongIntForColumn(memberColumn));
        if (found == cache.end() || !found->second) continue;
        const auto& person = found->second;
        if (!rows->boolForColumn("logic_delete") && person->isLogicDelete == 0) group.users.push_back(person);
        group.allUsers.push_back(person);
    }
    if (rows) rows->close();
}

} // namespace

void MISContactDataHandler::loadContact() {
    if (!isAvailable()) reloadContact();
}

void MISContactDataHandler::reloadContact() {
    auto post = [] { platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyContactUpdate); };
    try {
        rebuildFromStore();
    } catch (const std::exception& e) {
        // What was loaded so far stays; the lists not yet set keep their content.
        platform::log::error(kContactLoadingLogTag, std::string("contact rebuild stopped: ") + e.what());
    } catch (...) {
        post();
        throw;
    }
    post();
}

void MISContactDataHandler::rebuildFromStore() {
    // Lookups made while rebuilding see only what is loaded already.
    contactCache = {};
    contactCacheWithRelayId = {};
    groupCache = {};
    classCache = {};
    auto store = MISSQLiteHandler::handler();

    // The contact rows are read whole first: greeting writes to the table being read.
    std::vector<std::shared_ptr<MISContactUser>> persons;
    if (auto rows = store->queryAllContact()) {
        while (rows->next())
            if (auto person = personOfRow(*rows)) persons.push_back(std::move(person));
        rows->close();
    }

    std::vector<std::shared_ptr<MISContactUser>> friends, requests;
    std::vector<std::shared_ptr<MISContactPublic>> accounts;
    for (const auto& person : persons) {
        contactCache[person->contactID] = person;
        contactCacheWithRelayId[person->contactRelaID] = person;
        fillDetails(*store, *person);
        prefetchAvatar(*person);
        const bool live = person->isLogicDelete == 0;
        const auto state = static_cast<MISContactFriendState>(person->contactFriendState);
        if (auto account = std::dynamic_pointer_cast<MISContactPublic>(person)) {
            if (live) accounts.push_back(account);
        } else if (state == MISContactFriendState::Pending || state == MISContactFriendState::Handled) {
            if (live) requests.push_back(person);
            if (live && state == MISContactFriendState::Pending) ++newFriendReqCount;
        } else {
            if (live) friends.push_back(person);
            if (state == MISContactFriendState::PushAccepted && !person->isPreset) greet(*store, *person);
        }
    }
    contacts = std::move(friends);
    publicAccounts = std::move(accounts);
    publicAccountsCount = static_cast<int64_t>(publicAccounts.size());
    applyContacts = std::move(requests);
    applyContactsCount = static_cast<int64_t>(applyContacts.size());

    std::vector<std::shared_ptr<MISContactGroupClass>> newClasses;
    if (auto rows = store->queryAllClass()) {
        while (rows->next()) {
            auto group = MISContactGroupClass::create();
            group->groupId = rows->longLongIntForColumn("class_id");
            group->groupName = text(*rows, "class_name");
            const bool deleted = rows->boolForColumn("logic_delete");
            fillMembers(store->queryClassMembersWithClassId(group->groupId), "class_member_id", contactCache, *group);
            if (!deleted) newClasses.push_back(group);
            classCache[group->groupId] = group;
        }
        rows->close();
    }
    classes = std::move(newClasses);
    hasClassList_ = true;

    std::vector<std::shared_ptr<MISContactGroupCustom>> newGroups;
    if (auto rows = store->queryAllGroups()) {
        while (rows->next()) {
            auto group = MISContactGroupCustom::create();
            group->groupId = rows->longLongIntForColumn("group_id");
            group->groupName = text(*rows, "group_name");
            const bool deleted = rows->boolForColumn("logic_delete");
            fillMembers(store->queryGroupMembersWithGroupId(group->groupId), "group_member_id", contactCache, *group);
            if (!deleted) newGroups.push_back(group);
            groupCache[group->groupId] = group;
        }
        rows->close();
    }
    groups = std::move(newGroups);
}
