#include "Protocol/MISOwedChanges.h"

#include "Core/MISSetting.h"
#include "Core/Notifications.h"
#include "Core/Utils.h"
#include "Data/Favorites/MISFavoriteManager.h"
#include "Data/Notices/MISMasterNoticeHandler.h"
#include "Data/Notices/MISNHEModel.h"
#include "Data/Notices/MISNoticeCodes.h"
#include "Data/Notices/MISNoticeMessage.h"
#include "Data/Notices/MISNoticeSendedMessage.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Singletons.h"
#include "Protocol/Account/MISUserInfoUpdateNewProtocol.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/Notices/MISDeleteNoticeProtocol.h"
#include "Protocol/Notices/MISNoticeMessageListProtocol.h"
#include "Protocol/Notices/MISNoticeSendedMessageProtocol.h"
#include "Shell/Profile/MISAvatarUpdate.h"
#include "Store/MISSQLiteHandler.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// The birthday as the profile update sends it.
constexpr char kOwedBirthdayFormat[] = "yyyy-MM-dd";
// Items of a notice list read again: the page from the deleted item down.
constexpr int8_t kOwedReadPageSize = 10;
constexpr int8_t kOwedReadModeOlder = 2;

std::string owedProfileKey(int8_t type) { return "profile " + std::to_string(type); }

// The kind of the item the store holds under that id for the current identity, or none.
std::optional<int32_t> owedNoticeKind(bool sent, int64_t id) {
    auto store = MISSQLiteHandler::handler();
    const int64_t zuqId = MISSetting::sharedSetting()->currentZuqId();
    for (MISNoticeKindCode kind : {MISNoticeKindCode::Notice, MISNoticeKindCode::Homework, MISNoticeKindCode::Evaluation}) {
        const auto code = static_cast<int8_t>(kind);
        const bool held = sent ? !store->querySendedNoticeMessagesWithMaxId(id, id, code, zuqId).empty()
                               : !store->queryReceivedNoticeMessagesWithMaxId(id, id, code, zuqId).empty();
        if (held) return code;
    }
    return std::nullopt;
}

// The page of a notice list that holds the item, if the server still has it: the items
// of its kind older than the one above it.
template <class Body>
std::shared_ptr<Body> pageFromItemDown(int64_t id, int32_t kind) {
    auto body = Body::create();
    body->zuqid = MISSetting::sharedSetting()->currentZuqId();
    body->mode = kOwedReadModeOlder;
    body->msgId = id + 1;
    body->count = kOwedReadPageSize;
    body->type = kind;
    return body;
}

// A confirmed item of the own profile becomes the account's.
void applyConfirmedProfileUpdate(const MISUserInfoUpdateNewProtocol& asked, const platform::Notification& confirmation) {
    auto setting = MISSetting::sharedSetting();
    switch (asked.type) {
    case MISUserInfoUpdateNewProtocol::Avatar:
        // The confirmation carries the picture's address on the server.
        MISAvatarUpdate::apply(confirmation, "");
        break;
    case MISUserInfoUpdateNewProtocol::Name:
        setting->userName = asked.userName;
        break;
    case MISUserInfoUpdateNewProtocol::Birthday:
        if (auto date = Utils::dateFromString(asked.birthday, kOwedBirthdayFormat)) setting->birthday = date;
        break;
    case MISUserInfoUpdateNewProtocol::Sex:
        setting->sex = asked.sex;
        break;
    case MISUserInfoUpdateNewProtocol::Signature:
        setting->signature = asked.signature;
        break;
    default:
        break;
    }
}

} // namespace

std::shared_ptr<MISOwedChanges> MISOwedChanges::manager() {
    return platform::Singletons::get<MISOwedChanges>([] {
        auto made = std::make_shared<MISOwedChanges>();
        made->observe();
        return made;
    });
}

MISOwedChanges::~MISOwedChanges() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

void MISOwedChanges::observe() {
    Notifications::observe(shared_from_this(), {
        {MISNotifyLoginSucess, &MISOwedChanges::signedInNotify},
        {MISSendedNoHoEvSuccessNotification, &MISOwedChanges::sentListNotify},
        {MISReceivedNoHoEvSuccessNotification, &MISOwedChanges::receivedListNotify},
        {MISSendedNoHoEvFailedNotification, &MISOwedChanges::listFailedNotify},
        {MISReceivedNoHoEvFailedNotification, &MISOwedChanges::listFailedNotify},
        {MISNotifyUserInfoUpdate1, &MISOwedChanges::profileUpdatedNotify},
        {MISNotifyUserInfoUpdate2, &MISOwedChanges::profileUpdatedNotify},
        {MISNotifyUserInfoUpdate3, &MISOwedChanges::profileUpdatedNotify},
        {MISNotifyUserInfoUpdate4, &MISOwedChanges::profileUpdatedNotify},
        {MISNotifyUserInfoUpdate5, &MISOwedChanges::profileUpdatedNotify},
        {MISDeleteNoHoEvSuccessNotification, &MISOwedChanges::noticesDeletedNotify},
        {MISNotifyRequestLost, &MISOwedChanges::requestLostNotify},
    });
}

std::string MISOwedChanges::noticeKey(bool sent, int64_t id) {
    return std::string("notice ") + (sent ? "sent " : "received ") + std::to_string(id);
}

// ---- Owing ----------------------------------------------------------------------------------

void MISOwedChanges::owe(std::string key, std::function<void()> settle, std::shared_ptr<MISProtocol> request) {
    forgive(key);
    owed_.push_back({std::move(key), std::move(settle), std::move(request)});
}

void MISOwedChanges::forgive(std::string_view key) {
    std::erase_if(owed_, [&](const Owed& owed) { return owed.key == key; });
}

void MISOwedChanges::oweNoticeDeletion(const std::shared_ptr<MISDeleteNoticeProtocol>& deletion) {
    if (!deletion) return;
    for (bool sent : {true, false})
        for (int64_t id : sent ? deletion->originateMessageIDs : deletion->terminateMessageIDs)
            oweNotice(sent, id, deletion);
}

void MISOwedChanges::oweNotice(bool sent, int64_t id, std::shared_ptr<MISProtocol> deletion) {
    std::weak_ptr<MISOwedChanges> weak = weak_from_this();
    owe(
        noticeKey(sent, id),
        [weak, sent, id] {
            if (auto self = weak.lock()) self->settleNotice(sent, id);
        },
        std::move(deletion));
}

void MISOwedChanges::oweContactList() {
    owe(std::string(kContactsKey), [] { MISMessageHandler::handler()->reloadContacts(); });
}

void MISOwedChanges::oweProfileUpdate(const std::shared_ptr<MISUserInfoUpdateNewProtocol>& update) {
    if (!update) return;
    std::erase(resentProfileUpdates_, update);
    // Sent again, its confirmation is applied here; its loss is owed again by the
    // session, as every lost update is.
    std::weak_ptr<MISOwedChanges> weak = weak_from_this();
    owe(
        owedProfileKey(update->type),
        [weak, update] {
            auto self = weak.lock();
            if (!self) return;
            if (MISMessageHandler::handler()->userInfoUpdate(update))
                self->resentProfileUpdates_.push_back(update);
            else
                self->oweProfileUpdate(update);
        },
        update);
}

void MISOwedChanges::forgiveProfileUpdate(int8_t type) {
    forgive(owedProfileKey(type));
    // Nor does the confirmation of an earlier value, should it still come, stand for the item.
    std::erase_if(resentProfileUpdates_, [&](const auto& update) { return update->type == type; });
}

void MISOwedChanges::owePrivacyCheck() {
    owe(std::string(kPrivacyKey), [] { MISSetting::sharedSetting()->confirmPrivacy(nullptr); });
}

void MISOwedChanges::forgivePrivacyCheck() { forgive(kPrivacyKey); }

void MISOwedChanges::oweFavouritesReplay() {
    owe(std::string(kFavouritesKey), [] { MISFavoriteManager::manager()->synFavortieOpear(); });
}

std::vector<std::string> MISOwedChanges::owed() const {
    std::vector<std::string> keys;
    for (const auto& owed : owed_) keys.push_back(owed.key);
    return keys;
}

bool MISOwedChanges::owes(std::string_view key) const {
    return std::any_of(owed_.begin(), owed_.end(), [&](const Owed& owed) { return owed.key == key; });
}

// ---- Settling ---------------------------------------------------------------------------------

void MISOwedChanges::signedInNotify(const platform::Notification&) { settle(); }

void MISOwedChanges::settle() {
    // What a settling owes again goes to the next sign-in, not round again now.
    auto owed = std::move(owed_);
    owed_.clear();
    for (const auto& change : owed)
        if (change.settle) change.settle();
}

void MISOwedChanges::logout() {
    owed_.clear();
    reads_.clear();
    resentProfileUpdates_.clear();
}

void MISOwedChanges::settleNotice(bool sent, int64_t id) {
    // An item the store no longer holds has nothing to settle; nor has one whose page
    // below it cannot be named.
    const auto kind = owedNoticeKind(sent, id);
    if (!kind || id == std::numeric_limits<int64_t>::max()) return;
    auto session = MISMessageHandler::handler();
    std::shared_ptr<MISProtocol> request;
    bool asked = false;
    if (sent) {
        auto body = pageFromItemDown<MISNoticeSendedMessageProtocol>(id, *kind);
        asked = session->getNoticeSendedMessageWithProtocol(body);
        request = body;
    } else {
        auto body = pageFromItemDown<MISNoticeMessageListProtocol>(id, *kind);
        asked = session->getNoticeMessageListWithProtocol(body);
        request = body;
    }
    // Not asked at all (the connection went meanwhile): still owed.
    if (!asked) return oweNotice(sent, id, nullptr);
    reads_.push_back({std::move(request), id, sent});
}

void MISOwedChanges::readAnswered(const Read& read, const std::vector<int64_t>& listed) {
    if (std::find(listed.begin(), listed.end(), read.id) != listed.end()) return;
    // The server lists it no more: the deletion was made.
    auto store = MISSQLiteHandler::handler();
    const int64_t zuqId = MISSetting::sharedSetting()->currentZuqId();
    if (read.sent) {
        store->deleteSendedNoticeMessageWithSendedMessageId(read.id, false, zuqId);
    } else {
        store->deleteReceivedNoticeMessageWithReceivedId(read.id, zuqId);
        MISMasterNoticeHandler::handler()->loadNHEDMessagesFromDB();
    }
    Notifications::post(MISNoticesDeletedNotification);
}

void MISOwedChanges::listAnswered(const std::vector<int64_t>& listed) {
    auto session = MISMessageHandler::handler();
    auto read = std::find_if(reads_.begin(), reads_.end(), [&](const Read& r) { return session->isAnswerTo(r.request); });
    if (read == reads_.end()) return;
    const Read answered = *read;
    reads_.erase(read);
    readAnswered(answered, listed);
}

void MISOwedChanges::sentListNotify(const platform::Notification& notification) {
    auto reply = Notifications::replyOf<MISNoticeSendedMessageProtocol>(notification);
    if (!reply) return;
    std::vector<int64_t> listed;
    for (const auto& item : reply->messages)
        if (item) listed.push_back(item->sendMessageID);
    listAnswered(listed);
}

void MISOwedChanges::receivedListNotify(const platform::Notification& notification) {
    auto reply = Notifications::replyOf<MISNoticeMessageListProtocol>(notification);
    if (!reply) return;
    std::vector<int64_t> listed;
    for (const auto& item : reply->messages)
        if (item) listed.push_back(item->receiveMessageID);
    listAnswered(listed);
}

// A read the server refused settles nothing it could tell: the item stays as stored.
void MISOwedChanges::listFailedNotify(const platform::Notification&) {
    auto session = MISMessageHandler::handler();
    std::erase_if(reads_, [&](const Read& r) { return session->isAnswerTo(r.request); });
}

void MISOwedChanges::profileUpdatedNotify(const platform::Notification& notification) {
    // The late confirmation of a lost update, or the confirmation of its sending again:
    // the item is the server's now, whatever page still waits for it.
    auto session = MISMessageHandler::handler();
    for (auto owed = owed_.begin(); owed != owed_.end(); ++owed) {
        auto update = std::dynamic_pointer_cast<MISUserInfoUpdateNewProtocol>(owed->request);
        if (!update || !session->isAnswerTo(owed->request)) continue;
        owed_.erase(owed);
        applyConfirmedProfileUpdate(*update, notification);
        return;
    }
    for (auto resent = resentProfileUpdates_.begin(); resent != resentProfileUpdates_.end(); ++resent) {
        if (!session->isAnswerTo(*resent)) continue;
        const auto update = *resent;
        resentProfileUpdates_.erase(resent);
        applyConfirmedProfileUpdate(*update, notification);
        return;
    }
}

void MISOwedChanges::noticesDeletedNotify(const platform::Notification&) {
    // The late answer of a lost deletion: the notice handler took what it says into the
    // store; nothing of it is owed any more.
    auto session = MISMessageHandler::handler();
    std::erase_if(owed_, [&](const Owed& owed) {
        return std::dynamic_pointer_cast<MISDeleteNoticeProtocol>(owed.request) && session->isAnswerTo(owed.request);
    });
}

void MISOwedChanges::requestLostNotify(const platform::Notification& notification) {
    // A profile update sent again and lost is owed again by the session.
    std::erase_if(resentProfileUpdates_, [&](const auto& update) { return Notifications::isLossOf(notification, update); });
    for (auto read = reads_.begin(); read != reads_.end(); ++read) {
        if (!Notifications::isLossOf(notification, read->request)) continue;
        const bool sent = read->sent;
        const int64_t id = read->id;
        reads_.erase(read);
        return oweNotice(sent, id, nullptr);
    }
}
