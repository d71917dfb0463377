#include "Data/Notices/MISMasterNoticeHandler.h"

#include "Core/MISHttpEngine.h"
#include "Core/MISJSON.h"
#include "Core/MISSetting.h"
#include "Core/Notifications.h"
#include "Data/Notices/MISMasterClassGroup.h"
#include "Data/Notices/MISMasterContact.h"
#include "Data/Notices/MISMasterSchoolGroup.h"
#include "Data/Notices/MISNHEModel.h"
#include "Data/Notices/MISNoticeCodes.h"
#include "Data/Notices/MISNoticeMessage.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Singletons.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/Notices/MISDeleteNoticeProtocol.h"
#include "Protocol/Notices/MISMasterContactProtocol.h"
#include "Protocol/Notices/MISNoticeMessageListProtocol.h"
#include "Protocol/Notices/MISNoticeMessageProtocol.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include <nlohmann/json.hpp>

#include <any>
#include <string_view>
#include <utility>

namespace {

int64_t currentIdentityId() { return MISSetting::sharedSetting()->currentZuqId(); }

// The members of a stored group, in storage order.
std::vector<std::shared_ptr<MISMasterContact>> membersFromDB(MISSQLiteHandler& store, int64_t classId,
                                                             int64_t zuqId) {
    std::vector<std::shared_ptr<MISMasterContact>> members;
    auto rs = store.queryAllMasterContactsWithClassId(classId, zuqId);
    while (rs && rs->next()) {
        auto member = MISMasterContact::create();
        member->classId = classId;
        member->userId = rs->longLongIntForColumn("contact_id");
        member->childrenId = rs->longLongIntForColumn("children_id");
        member->userName = rs->stringForColumn("contact_name").value_or("");
        member->role = rs->intForColumn("contact_role");
        member->avatar = rs->stringForColumn("contact_avatar").value_or("");
        member->pinyin = rs->stringForColumn("contact_pinyin_name").value_or("");
        members.push_back(std::move(member));
    }
    if (rs) rs->close();
    return members;
}

} // namespace

// ---- Creation ------------------------------------------------------------------------------

std::shared_ptr<MISMasterNoticeHandler> MISMasterNoticeHandler::handler() {
    return platform::Singletons::get<MISMasterNoticeHandler>([] {
        auto made = std::make_shared<MISMasterNoticeHandler>();
        made->listenNotifys();
        made->loadMasterContactFromDB();
        made->loadNHEDMessagesFromDB();
        return made;
    });
}

MISMasterNoticeHandler::~MISMasterNoticeHandler() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

void MISMasterNoticeHandler::listenNotifys() {
    Notifications::observe(shared_from_this(), {
        {MISNoticeContactSuccessNotify, &MISMasterNoticeHandler::noticeContactSuccessNotify},
        {MISReceivedNoHoEvSuccessNotification, &MISMasterNoticeHandler::receivedNoHoEvSuccessNotify},
        {MISReceivedNoHoEvFailedNotification, &MISMasterNoticeHandler::receivedNoHoEvFailedNotify},
        {MISPushedNoHoEvSuccessNotification, &MISMasterNoticeHandler::pushedNoHoEvSuccessNotify},
        {MISDeleteNoHoEvSuccessFinishedNotification, &MISMasterNoticeHandler::deleteNoHoEvSuccessFinishedNotify},
        {MISDeleteNoHoEvSuccessNotification, &MISMasterNoticeHandler::deleteNoHoEvSuccessNotify},
        {MISNotifyLoginSucess, &MISMasterNoticeHandler::loginSucessNotify},
        {MISNotifyRequestLost, &MISMasterNoticeHandler::requestLostNotify},
    });
}

// ---- Requests ------------------------------------------------------------------------------

void MISMasterNoticeHandler::getNoticeContacts() {
    const int64_t zuqId = currentIdentityId();
    std::weak_ptr<MISMasterNoticeHandler> weak = weak_from_this();
    MISHttpEngine::getNoticeContactsWithZuqId(
        zuqId,
        [weak, zuqId](const std::string& data) {
            if (auto self = weak.lock()) self->noticeContactsReplyReceived(data, zuqId);
        },
        [](const platform::net::HTTPError&) {});
}

void MISMasterNoticeHandler::noticeContactsReplyReceived(const std::string& data, int64_t zuqId) {
    // The tree belongs to the identity it was asked for; stored under another one it
    // would offer that identity's recipients to this one.
    if (zuqId != currentIdentityId()) return;
    // Storing replaces the whole tree, so only a reply that is a tree may reach the
    // store: an error page or a cut-off body would erase the stored one.
    const auto reply = MISJSON::JSONObject(data);
    if (!reply || !reply->is_object()) return;
    const auto groups = reply->find("groups");
    if (groups == reply->end() || !groups->is_array()) return;
    auto contacts = MISMasterContactProtocol::create();
    contacts->clientUnpackJSONObject(*reply);
    MISSQLiteHandler::handler()->insertMasterContacts(contacts, zuqId);
    loadMasterContactFromDB();
}

void MISMasterNoticeHandler::fetchReceivedNHEDMessages() {
    for (MISNoticeKindCode kind : {MISNoticeKindCode::Notice, MISNoticeKindCode::Homework, MISNoticeKindCode::Evaluation})
        fetchReceivedList(static_cast<int64_t>(kind));
}

void MISMasterNoticeHandler::fetchReceivedList(int64_t kind) {
    // The server answers only a signed-in connection: until then the kind waits for the
    // sign-in.
    if (!MISMessageHandler::handler()->isSignedIn()) {
        listsAfterSignIn_.insert(kind);
        return;
    }
    listsAfterSignIn_.erase(kind);
    requestNoticeMessageListWithMessageType(kind);
}

void MISMasterNoticeHandler::requestNoticeMessageListWithMessageType(int64_t kind) {
    auto session = MISMessageHandler::handler();
    // Not asked (no connection, the write refused): as after a lost answer, the kind is
    // asked at the next sign-in.
    if (!session->isConnected()) {
        listsAfterSignIn_.insert(kind);
        return;
    }
    auto body = MISNoticeMessageListProtocol::create();
    body->zuqid = currentIdentityId();
    body->msgId = 0;
    body->mode = MISNoticeMessageListProtocol::kModeNewer;
    body->count = kReceivedPageSize;
    body->type = static_cast<int32_t>(kind);
    // One fetch of a kind counts: an earlier one of it is answered by now, or lost.
    std::erase_if(receivedListsAsked_, [&](const auto& asked) { return asked->type == body->type; });
    if (session->getNoticeMessageListWithProtocol(body))
        receivedListsAsked_.push_back(std::move(body));
    else
        listsAfterSignIn_.insert(kind);
}

bool MISMasterNoticeHandler::takeAnsweredList() {
    auto session = MISMessageHandler::handler();
    for (auto asked = receivedListsAsked_.begin(); asked != receivedListsAsked_.end(); ++asked) {
        if (!session->isAnswerTo(*asked)) continue;
        receivedListsAsked_.erase(asked);
        return true;
    }
    return false;
}

// ---- The store -----------------------------------------------------------------------------

void MISMasterNoticeHandler::loadMasterContactFromDB() {
    if (!masterSchools.empty()) return;
    masterSchools.clear();
    masterSchoolsCache.clear();

    auto store = MISSQLiteHandler::handler();
    const int64_t zuqId = currentIdentityId();
    std::vector<std::shared_ptr<MISMasterSchoolGroup>> schools;
    std::map<int64_t, std::shared_ptr<MISMasterSchoolGroup>> cache;

    // The school rows are read whole first: each school's groups are queries of their own.
    struct SchoolRow {
        int64_t schoolId;
        std::string schoolName;
        int32_t isMaster;
        std::string senderName;
    };
    std::vector<SchoolRow> rows;
    auto schoolRows = store->queryAllMasterSchoolsWithZUQId(zuqId);
    while (schoolRows && schoolRows->next()) {
        rows.push_back({schoolRows->longLongIntForColumn("school_id"),
                        schoolRows->stringForColumn("school_name").value_or(""), schoolRows->intForColumn("isMaster"),
                        schoolRows->stringForColumn("senderName").value_or("")});
    }
    if (schoolRows) schoolRows->close();

    for (const auto& row : rows) {
        isMaster = row.isMaster != 0;
        senderName = row.senderName;

        struct GroupRow {
            int64_t classId;
            std::string className;
            int32_t classType;
        };
        std::vector<GroupRow> groupRows;
        auto rs = store->queryAllMasterClassesWithSchoolId(row.schoolId, zuqId);
        while (rs && rs->next())
            groupRows.push_back({rs->longLongIntForColumn("class_id"), rs->stringForColumn("class_name").value_or(""),
                                 rs->intForColumn("class_type")});
        if (rs) rs->close();

        MISMasterSchoolGroup::SortedGroups sorted;
        for (const auto& groupRow : groupRows) {
            auto group = MISMasterClassGroup::create();
            group->classId = groupRow.classId;
            group->schoolId = row.schoolId;
            group->className = groupRow.className;
            group->classType = groupRow.classType;
            group->members = membersFromDB(*store, groupRow.classId, zuqId);
            (group->isClass() ? sorted.classes : sorted.teacherGroups).push_back(std::move(group));
        }

        auto school = MISMasterSchoolGroup::create();
        school->schoolId = row.schoolId;
        school->schoolName = row.schoolName;
        school->isMaster = row.isMaster;
        school->senderName = row.senderName;
        school->groups = std::move(sorted);
        cache[school->schoolId] = school;
        schools.push_back(std::move(school));
    }
    masterSchools = std::move(schools);
    masterSchoolsCache = std::move(cache);
}

void MISMasterNoticeHandler::loadNHEDMessagesFromDB() {
    ReceivedMessages notices;
    ReceivedMessages homeworks;
    ReceivedMessages evaluations;
    for (auto& message : MISSQLiteHandler::handler()->queryAllReceivedMasterMessages(currentIdentityId())) {
        if (!message) continue;
        switch (static_cast<MISNoticeKindCode>(message->type)) {
        case MISNoticeKindCode::Notice:
            notices.push_back(std::move(message));
            break;
        case MISNoticeKindCode::Homework:
            homeworks.push_back(std::move(message));
            break;
        case MISNoticeKindCode::Evaluation:
            evaluations.push_back(std::move(message));
            break;
        default: // kept in the store, shown in no list
            break;
        }
    }
    receivedNotices = std::move(notices);
    receivedHomeworks = std::move(homeworks);
    receivedEvaluations = std::move(evaluations);
    receiveNoticeCount.set(static_cast<int64_t>(receivedNotices.size()));
    receiveHomeworkCount.set(static_cast<int64_t>(receivedHomeworks.size()));
    receiveEvaluationCount.set(static_cast<int64_t>(receivedEvaluations.size()));
}

void MISMasterNoticeHandler::logout() {
    masterSchools.clear();
    masterSchoolsCache.clear();
    receivedNotices.clear();
    receivedHomeworks.clear();
    receivedEvaluations.clear();
    receiveNoticeCount.setSilently(0);
    receiveHomeworkCount.setSilently(0);
    receiveEvaluationCount.setSilently(0);
    senderName.clear();
    isMaster = false;
    listsAfterSignIn_.clear();
    receivedListsAsked_.clear();

    auto store = MISSQLiteHandler::handler();
    store->deleteNoticeContactsTable();
    store->deleteMasterReceivedMessageTable(currentIdentityId());
}

// ---- Replies and pushes ----------------------------------------------------------------------

void MISMasterNoticeHandler::noticeContactSuccessNotify(const platform::Notification& notification) {
    auto contacts = Notifications::replyOf<MISMasterContactProtocol>(notification);
    if (!contacts) return;
    MISSQLiteHandler::handler()->insertMasterContacts(contacts, currentIdentityId());
    loadMasterContactFromDB();
}

// A list that a notice page asked for is that page's to store (it reloads the lists
// here then): only the answers to this handler's own requests are its.
void MISMasterNoticeHandler::receivedNoHoEvSuccessNotify(const platform::Notification& notification) {
    auto list = Notifications::replyOf<MISNoticeMessageListProtocol>(notification);
    if (!list || !takeAnsweredList()) return;
    MISSQLiteHandler::handler()->insertReceivedMasterMessageWithMessages(list->messages, currentIdentityId());
    loadNHEDMessagesFromDB();
}

void MISMasterNoticeHandler::receivedNoHoEvFailedNotify(const platform::Notification&) { takeAnsweredList(); }

// What waits on the server would be neither stored nor shown: the list is asked again,
// on this connection (or, its kind lost on it, on the next once signed in), or at the
// next sign-in when there is none.
void MISMasterNoticeHandler::requestLostNotify(const platform::Notification& notification) {
    auto lost = std::find_if(receivedListsAsked_.begin(), receivedListsAsked_.end(),
                             [&](const auto& asked) { return Notifications::isLossOf(notification, asked); });
    if (lost == receivedListsAsked_.end()) return;
    const int64_t kind = (*lost)->type;
    receivedListsAsked_.erase(lost);
    fetchReceivedList(kind);
}

void MISMasterNoticeHandler::pushedNoHoEvSuccessNotify(const platform::Notification& notification) {
    auto pushed = Notifications::replyOf<MISNoticeMessageProtocol>(notification);
    if (!pushed) return;
    MISSQLiteHandler::handler()->insertReceivedMasterMessageWithProtocol(pushed, currentIdentityId());
    loadNHEDMessagesFromDB();
}

void MISMasterNoticeHandler::deleteNoHoEvSuccessFinishedNotify(const platform::Notification&) {
    loadNHEDMessagesFromDB();
}

// What the server deleted is deleted here whoever asked, and whether or not its list still
// waits for it (its page closed, or the answer came after its loss): the list that waits
// does the same and reloads; no list waits for a late one, so every list is told.
void MISMasterNoticeHandler::deleteNoHoEvSuccessNotify(const platform::Notification& notification) {
    auto reply = Notifications::replyOf<MISDeleteNoticeProtocol>(notification);
    const auto& answered = MISMessageHandler::handler()->answeredRequest();
    if (!reply || !std::dynamic_pointer_cast<MISDeleteNoticeProtocol>(answered.request)) return;
    const bool late = !answered.asked;
    auto store = MISSQLiteHandler::handler();
    const int64_t zuqId = currentIdentityId();
    store->deleteSendedNoticeMessageWithSendedIds(reply->originateResults, zuqId);
    store->deleteReceivedNoticeMessageWithReceivedIds(reply->terminateResults, zuqId);
    loadNHEDMessagesFromDB();
    if (late) Notifications::post(MISNoticesDeletedNotification);
}

void MISMasterNoticeHandler::loginSucessNotify(const platform::Notification&) {
    const auto kinds = std::move(listsAfterSignIn_);
    listsAfterSignIn_.clear();
    for (int64_t kind : kinds) fetchReceivedList(kind);
}
