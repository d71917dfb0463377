#include "Protocol/MISOwedChanges.h"

#include "Core/MISJSON.h"
#include "Core/MISSetting.h"
#include "Core/Notifications.h"
#include "Core/Utils.h"
#include "Data/Favorites/MISFavoriteManager.h"
#include "Data/Notices/MISMasterNoticeHandler.h"
#include "Data/Notices/MISNHEModel.h"
#include "Data/Notices/MISNoticeCodes.h"
#include "Data/Notices/MISNoticeMessage.h"
#include "Data/Notices/MISNoticeSendedMessage.h"
#include "Platform/Log.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Platform/Singletons.h"
#include "Protocol/Account/MISUserInfoUpdateNewProtocol.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/Notices/MISDeleteNoticeProtocol.h"
#include "Protocol/Notices/MISNoticeMessageListProtocol.h"
#include "Protocol/Notices/MISNoticeSendedMessageProtocol.h"
#include "Store/MISSQLiteHandler.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

namespace {

constexpr std::string_view kOwedLogTag = "MISOwedChanges";
// The birthday as the profile update sends it.
// Items of a notice list read again: the page from the deleted item down.
constexpr int8_t kOwedReadPageSize = 10;
constexpr int8_t kOwedReadModeOlder = 2;
constexpr std::string_view kNoticePrefix = "notice ";
constexpr std::string_view kSentSide = "sent ";
constexpr std::string_view kReceivedSide = "received ";
constexpr std::string_view kProfilePrefix = "profile ";

using Update = MISUserInfoUpdateNewProtocol;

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

// ---- What is kept of an owed change ------------------------------------------------------------

nlohmann::json updateJSON(const Update& update) {
    nlohmann::json value = {{"type", update.type}};
    switch (update.type) {
    case Update::Avatar:
        value["filename"] = update.filename;
        value["localImageName"] = update.localImageName;
        value["content"] = Utils::base64Encode(
            std::string_view(reinterpret_cast<const char*>(update.content.data()), update.content.size()));
        break;
    case Update::Name:
        value["userName"] = update.userName;
        break;
    case Update::Birthday:
        value["birthday"] = update.birthday;
        break;
    case Update::Sex:
        value["sex"] = update.sex;
        value["forChild"] = update.forChild;
        break;
    case Update::Signature:
        value["signature"] = update.signature;
        break;
    default:
        break;
    }
    return value;
}

// The update kept as updateJSON wrote it; nullptr for anything else.
std::shared_ptr<Update> updateOf(const nlohmann::json& value) {
    if (!value.is_object()) return nullptr;
    const int32_t type = Utils::intValueFromObj(value, "type");
    if (type < Update::Avatar || type > Update::Signature) return nullptr;
    auto update = Update::create();
    update->type = static_cast<int8_t>(type);
    switch (update->type) {
    case Update::Avatar: {
        update->filename = Utils::stringValueFromObj(value, "filename");
        update->localImageName = Utils::stringValueFromObj(value, "localImageName");
        const std::string bytes = Utils::base64Decode(Utils::stringValueFromObj(value, "content"));
        update->content.assign(bytes.begin(), bytes.end());
        break;
    }
    case Update::Name:
        update->userName = Utils::stringValueFromObj(value, "userName");
        break;
    case Update::Birthday:
        update->birthday = Utils::stringValueFromObj(value, "birthday");
        break;
    case Update::Sex:
        update->sex = static_cast<int8_t>(Utils::intValueFromObj(value, "sex"));
        update->forChild = Utils::boolValueFromObj(value, "forChild");
        break;
    case Update::Signature:
        update->signature = Utils::stringValueFromObj(value, "signature");
        break;
    default:
        break;
    }
    return update;
}

std::optional<int64_t> numberOf(std::string_view text) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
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
        {MISNotifyPrivacyChecked, &MISOwedChanges::privacyCheckedNotify},
        {MISNotifyRequestLost, &MISOwedChanges::requestLostNotify},
        {MISNotifyRequestKindReopened, &MISOwedChanges::kindReopenedNotify},
    });
}

std::string MISOwedChanges::noticeKey(bool sent, int64_t id) {
    return std::string(kNoticePrefix) + std::string(sent ? kSentSide : kReceivedSide) + std::to_string(id);
}

std::string MISOwedChanges::profileKey(int8_t type) { return std::string(kProfilePrefix) + std::to_string(type); }

// ---- Keeping -------------------------------------------------------------------------------------

namespace {

// The row's text of an owed change: what its key does not say (a profile item's values).
std::optional<std::string> keptValueOf(const MISOwedChanges::ProfileUpdate& newest, bool newestWentOut,
                                       const MISOwedChanges::ProfileUpdate& older) {
    if (!newest) return std::string();
    nlohmann::json value = {{"newest", updateJSON(*newest)}, {"newestWentOut", newestWentOut}};
    if (older) value["older"] = updateJSON(*older);
    return MISJSON::JSONString(value);
}

} // namespace

bool MISOwedChanges::readKept() {
    const int64_t account = MISSetting::sharedSetting()->userId;
    if (account == readFor_) return account != 0;
    // What another account owed is not this one's to settle.
    owed_.clear();
    askedThisSignIn_.clear();
    readFor_ = account;
    if (account == 0) return false;
    for (const auto& [key, text] : MISSQLiteHandler::handler()->queryOwedChanges(kMaxKept, kMaxKeptBytes)) {
        Owed owed;
        owed.key = key;
        bool read = true;
        if (key == kContactsKey) {
            owed.kind = Kind::Contacts;
        } else if (key == kPrivacyKey) {
            owed.kind = Kind::Privacy;
        } else if (key == kFavouritesKey) {
            owed.kind = Kind::Favourites;
        } else if (std::string_view rest = key; rest.starts_with(kNoticePrefix)) {
            rest.remove_prefix(kNoticePrefix.size());
            owed.kind = Kind::Notice;
            owed.sent = rest.starts_with(kSentSide);
            rest.remove_prefix(owed.sent ? kSentSide.size() : std::min(rest.size(), kReceivedSide.size()));
            const auto id = numberOf(rest);
            read = id && key == noticeKey(owed.sent, *id);
            owed.id = id.value_or(0);
        } else if (key.starts_with(kProfilePrefix)) {
            owed.kind = Kind::Profile;
            const auto value = MISJSON::JSONObject(text);
            if (value && value->is_object()) {
                owed.newest = updateOf(value->contains("newest") ? (*value)["newest"] : nlohmann::json());
                owed.older = updateOf(value->contains("older") ? (*value)["older"] : nlohmann::json());
                owed.newestWentOut = Utils::boolValueFromObj(*value, "newestWentOut");
            }
            read = owed.newest && key == profileKey(owed.newest->type) &&
                   (!owed.older || owed.older->type == owed.newest->type);
        } else {
            read = false;
        }
        if (!read || find(key)) {
            platform::log::error(kOwedLogTag, "an owed change kept as \"" + key + "\" cannot be read: passed over");
            continue;
        }
        owed_.push_back(std::move(owed));
    }
    return true;
}

MISOwedChanges::Owed* MISOwedChanges::find(std::string_view key) {
    auto found = std::find_if(owed_.begin(), owed_.end(), [&](const Owed& owed) { return owed.key == key; });
    return found == owed_.end() ? nullptr : &*found;
}

MISOwedChanges::Owed* MISOwedChanges::profileItem(int8_t type) { return find(profileKey(type)); }

namespace {

// The row's text of a change kept; nullopt when it cannot be written.
std::optional<std::string> rowTextOf(bool profile, const MISOwedChanges::ProfileUpdate& newest, bool newestWentOut,
                                     const MISOwedChanges::ProfileUpdate& older) {
    return profile ? keptValueOf(newest, newestWentOut, older) : std::optional<std::string>(std::string());
}

} // namespace

void MISOwedChanges::keep(Owed owed) {
    std::erase_if(owed_, [&](const Owed& held) { return held.key == owed.key; });
    owed_.push_back(std::move(owed));
    const Owed& kept = owed_.back();
    const auto text = rowTextOf(kept.kind == Kind::Profile, kept.newest, kept.newestWentOut, kept.older);
    if (!text) {
        platform::log::error(kOwedLogTag, "\"" + kept.key + "\" is owed but cannot be kept");
        return;
    }
    // A new row: the last place in the order.
    MISSQLiteHandler::handler()->replaceOwedChangeWithKey(kept.key, *text);
}

void MISOwedChanges::rewrite(const Owed& owed) {
    const auto text = rowTextOf(owed.kind == Kind::Profile, owed.newest, owed.newestWentOut, owed.older);
    if (!text) {
        platform::log::error(kOwedLogTag, "\"" + owed.key + "\" is owed but cannot be kept");
        return;
    }
    MISSQLiteHandler::handler()->updateOwedChangeWithKey(owed.key, *text);
}

void MISOwedChanges::settled(std::string key) {
    if (Owed* owed = find(key); owed && !owed->out.empty()) {
        // A change of it asked since is still out: its row stays for that one's answer.
        owed->owed = false;
        owed->late = nullptr;
        owed->asking = nullptr;
        owed->checking = false;
        return;
    }
    std::erase_if(owed_, [&](const Owed& owed) { return owed.key == key; });
    MISSQLiteHandler::handler()->deleteOwedChangeWithKey(key);
}

void MISOwedChanges::changeAsked(Owed owed, const std::shared_ptr<MISProtocol>& change) {
    if (!change) return;
    if (Owed* held = find(owed.key)) {
        held->out.push_back(change);
        return;
    }
    owed.owed = false;
    owed.out = {change};
    keep(std::move(owed));
}

MISOwedChanges::Owed& MISOwedChanges::owe(Owed owed, const std::shared_ptr<MISProtocol>& lost) {
    Owed* held = find(owed.key);
    if (!held) {
        keep(std::move(owed));
        return owed_.back();
    }
    if (lost) std::erase(held->out, lost);
    held->owed = true;
    held->asking = nullptr;
    held->checking = false;
    rewrite(*held);
    return *held;
}

// ---- Owing ----------------------------------------------------------------------------------

MISOwedChanges::Owed MISOwedChanges::ofKey(std::string_view key, Kind kind) {
    Owed owed;
    owed.key = std::string(key);
    owed.kind = kind;
    return owed;
}

void MISOwedChanges::noticeDeletionAsked(const std::shared_ptr<MISDeleteNoticeProtocol>& deletion) {
    if (!deletion || !readKept()) return;
    for (bool sent : {true, false})
        for (int64_t id : sent ? deletion->originateMessageIDs : deletion->terminateMessageIDs) {
            Owed owed;
            owed.key = noticeKey(sent, id);
            owed.kind = Kind::Notice;
            owed.sent = sent;
            owed.id = id;
            changeAsked(std::move(owed), deletion);
        }
}

void MISOwedChanges::contactsChangeAsked(const std::shared_ptr<MISProtocol>& change) {
    if (!readKept()) return;
    changeAsked(ofKey(kContactsKey, Kind::Contacts), change);
}

void MISOwedChanges::privacyChangeAsked(const std::shared_ptr<MISProtocol>& change) {
    if (!readKept()) return;
    changeAsked(ofKey(kPrivacyKey, Kind::Privacy), change);
}

void MISOwedChanges::favouritesChangeAsked(const std::shared_ptr<MISProtocol>& change) {
    if (!readKept()) return;
    changeAsked(ofKey(kFavouritesKey, Kind::Favourites), change);
}

void MISOwedChanges::oweNoticeDeletion(const std::shared_ptr<MISDeleteNoticeProtocol>& deletion) {
    if (!deletion || !readKept()) return;
    for (bool sent : {true, false})
        for (int64_t id : sent ? deletion->originateMessageIDs : deletion->terminateMessageIDs)
            oweNotice(sent, id, deletion);
    settleSoon();
}

void MISOwedChanges::oweNotice(bool sent, int64_t id, std::shared_ptr<MISProtocol> deletion) {
    Owed owed;
    owed.key = noticeKey(sent, id);
    owed.kind = Kind::Notice;
    owed.sent = sent;
    owed.id = id;
    // A read still out for it may have been asked before this deletion: the list is read
    // once more.
    owe(std::move(owed), deletion).late = std::move(deletion);
}

void MISOwedChanges::oweContactList(const std::shared_ptr<MISProtocol>& lostChange) {
    if (!readKept()) return;
    Owed owed;
    owed.key = std::string(kContactsKey);
    owed.kind = Kind::Contacts;
    // A reload still out may have been asked before this change was made: the contacts
    // are read once more (its answer, when it comes, is still taken by the contacts).
    owe(std::move(owed), lostChange);
    settleSoon();
}

void MISOwedChanges::oweProfileUpdate(const ProfileUpdate& update) {
    if (!update || !readKept()) return;
    Owed* item = profileItem(update->type);
    if (!item) {
        Owed owed;
        owed.key = profileKey(update->type);
        owed.kind = Kind::Profile;
        owed.newest = update;
        owed.newestWentOut = true;
        keep(std::move(owed));
    } else if (item->newest == update) {
        // Sent again once the session may ask.
        item->asking = nullptr;
        item->owed = true;
        rewrite(*item);
    } else if (item->older == update) {
        // Its outcome stays unknown while the newer one is out: should the server refuse
        // that, the server may hold this one.
        item->owed = true;
        rewrite(*item);
    }
    // An update older still has given way to two newer ones that went out.
    settleSoon();
}

void MISOwedChanges::profileUpdateAsked(const ProfileUpdate& update, bool sent) {
    if (!update || !readKept()) return;
    Owed* item = profileItem(update->type);
    if (item && item->newest == update) {
        // The owed value sent again: its row stays until it is answered.
        if (!sent) return;
        item->asking = update;
        if (!item->newestWentOut) {
            item->newestWentOut = true;
            rewrite(*item);
        }
        return;
    }
    if (!item) {
        Owed owed;
        owed.key = profileKey(update->type);
        owed.kind = Kind::Profile;
        owed.newest = update;
        owed.newestWentOut = sent;
        owed.asking = sent ? update : nullptr;
        // Waiting for its answer, it owes nothing yet (but is kept: the app may end before
        // the answer comes); one that could not go out is owed.
        owed.owed = !sent;
        keep(std::move(owed));
        return;
    }
    // A newer value of the item: it takes the place of what is owed of it, and the value
    // it replaces is kept as the older one only when it went out (the server may hold it).
    if (item->newestWentOut) item->older = item->newest;
    item->newest = update;
    item->newestWentOut = sent;
    item->asking = sent ? update : nullptr;
    if (!sent) item->owed = true;
    rewrite(*item);
}

void MISOwedChanges::owePrivacyCheck(const std::shared_ptr<MISProtocol>& lostChange) {
    if (!readKept()) return;
    owe(ofKey(kPrivacyKey, Kind::Privacy), lostChange);
    settleSoon();
}

void MISOwedChanges::forgivePrivacyCheck() {
    if (!readKept()) return;
    // Asked now: settled once its answer was taken, owed again when it is lost. A change of
    // the switches merely out is settled by its own answer, not by a check.
    if (Owed* check = find(kPrivacyKey); check && check->owed) check->checking = true;
}

void MISOwedChanges::oweFavouritesReplay(const std::shared_ptr<MISProtocol>& lostChange) {
    if (!readKept()) return;
    owe(ofKey(kFavouritesKey, Kind::Favourites), lostChange);
    settleSoon();
}

std::vector<std::string> MISOwedChanges::owed() {
    std::vector<std::string> keys;
    if (!readKept()) return keys;
    for (const auto& owed : owed_)
        if (owed.owed) keys.push_back(owed.key);
    return keys;
}

bool MISOwedChanges::owes(std::string_view key) {
    if (!readKept()) return false;
    const Owed* owed = find(key);
    return owed && owed->owed;
}

size_t MISOwedChanges::readsAwaited() const {
    return static_cast<size_t>(std::count_if(owed_.begin(), owed_.end(), [](const Owed& owed) {
        return owed.kind == Kind::Notice && owed.asking;
    }));
}

MISOwedChanges::ProfileUpdate MISOwedChanges::owedProfileUpdate(int8_t type) {
    if (!readKept()) return nullptr;
    const Owed* item = profileItem(type);
    return item && item->owed ? item->newest : nullptr;
}

// ---- Settling ---------------------------------------------------------------------------------

void MISOwedChanges::settle() {
    // A new connection: every change may be asked on it once.
    askedThisSignIn_.clear();
    settleWhatMayGo();
}

void MISOwedChanges::settleSoon(bool reopened) {
    settleReopened_ = settleReopened_ || reopened;
    if (settleScheduled_) return;
    settleScheduled_ = true;
    std::weak_ptr<MISOwedChanges> weak = weak_from_this();
    platform::RunLoop::main().post([weak] {
        auto self = weak.lock();
        if (!self) return;
        self->settleScheduled_ = false;
        if (std::exchange(self->settleReopened_, false)) self->askedThisSignIn_.clear();
        self->settleWhatMayGo();
    });
}

void MISOwedChanges::settleWhatMayGo() {
    auto session = MISMessageHandler::handler();
    if (!readKept() || !session->isSignedIn()) return;
    std::vector<std::string> keys;
    for (const auto& owed : owed_)
        if (owed.owed && !owed.awaited() && !askedThisSignIn_.contains(owed.key)) keys.push_back(owed.key);
    for (const auto& key : keys) {
        const Owed* owed = find(key);
        // Settled or asked meanwhile, by what an earlier one asked.
        if (!owed || owed->awaited() || !session->mayAskNow(settlingMethod(*owed))) continue;
        askedThisSignIn_.insert(key);
        ask(key);
    }
}

std::string_view MISOwedChanges::settlingMethod(const Owed& owed) {
    switch (owed.kind) {
    case Kind::Notice:
        return owed.sent ? "getNoticeSendedMessageWithProtocol" : "getNoticeMessageListWithProtocol";
    case Kind::Contacts:
        return "getContactTeacher";
    case Kind::Profile:
        return "userInfoUpdate";
    case Kind::Privacy:
        return "getUserInfo";
    case Kind::Favourites:
        return "operateFavoriteWithProtocol";
    }
    return {};
}

void MISOwedChanges::ask(const std::string& key) {
    Owed* owed = find(key);
    if (!owed) return;
    auto session = MISMessageHandler::handler();
    switch (owed->kind) {
    case Kind::Notice:
        return askNotice(key);
    case Kind::Contacts:
        // Not asked (the connection went meanwhile): still owed.
        owed->asking = session->reloadContacts();
        return;
    case Kind::Profile: {
        // Its confirmation, or its loss, comes back here (profileUpdateAsked).
        const ProfileUpdate newest = owed->newest;
        session->userInfoUpdate(newest);
        return;
    }
    case Kind::Privacy:
        // Asked at once while signed in (forgivePrivacyCheck), else owed again.
        MISSetting::sharedSetting()->confirmPrivacy(nullptr);
        return;
    case Kind::Favourites:
        // Each pending change goes out with its mark kept in the store, and is owed again
        // when it is lost or cannot go out.
        settled(key);
        MISFavoriteManager::manager()->synFavortieOpear();
        return;
    }
}

void MISOwedChanges::askNotice(const std::string& key) {
    Owed* owed = find(key);
    if (!owed) return;
    const bool sent = owed->sent;
    const int64_t id = owed->id;
    // An item the store no longer holds has nothing to settle; nor has one whose page
    // below it cannot be named.
    const auto kind = owedNoticeKind(sent, id);
    if (!kind || id == std::numeric_limits<int64_t>::max()) return settled(key);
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
    if (asked) owed->asking = std::move(request);
}

void MISOwedChanges::logout() {
    putAway();
    MISSQLiteHandler::handler()->deleteAllOwedChanges();
}

void MISOwedChanges::putAway() {
    owed_.clear();
    askedThisSignIn_.clear();
    readFor_ = 0;
}

// ---- Answers ----------------------------------------------------------------------------------

void MISOwedChanges::readAnswered(const std::string& key, const std::vector<int64_t>& listed) {
    Owed* owed = find(key);
    if (!owed) return;
    const bool sent = owed->sent;
    const int64_t id = owed->id;
    settled(key);
    if (std::find(listed.begin(), listed.end(), id) != listed.end()) return;
    // The server lists it no more: the deletion was made.
    auto store = MISSQLiteHandler::handler();
    const int64_t zuqId = MISSetting::sharedSetting()->currentZuqId();
    if (sent) {
        store->deleteSendedNoticeMessageWithSendedMessageId(id, false, zuqId);
    } else {
        store->deleteReceivedNoticeMessageWithReceivedId(id, zuqId);
        MISMasterNoticeHandler::handler()->loadNHEDMessagesFromDB();
    }
    Notifications::post(MISNoticesDeletedNotification);
}

void MISOwedChanges::listAnswered(const std::vector<int64_t>& listed) {
    auto session = MISMessageHandler::handler();
    auto read = std::find_if(owed_.begin(), owed_.end(), [&](const Owed& owed) {
        return owed.kind == Kind::Notice && session->isAnswerTo(owed.asking);
    });
    if (read != owed_.end()) readAnswered(std::string(read->key), listed);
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
    auto read = std::find_if(owed_.begin(), owed_.end(), [&](const Owed& owed) {
        return owed.kind == Kind::Notice && session->isAnswerTo(owed.asking);
    });
    if (read != owed_.end()) settled(std::string(read->key));
}

void MISOwedChanges::profileUpdatedNotify(const platform::Notification& notification) {
    // The confirmation of an owed update (late, or of its sending again), or of a newer
    // one that took its place: the item is the server's now, whatever page waits for it.
    auto session = MISMessageHandler::handler();
    for (const auto& owed : owed_) {
        if (owed.kind != Kind::Profile) continue;
        for (const auto& update : {owed.newest, owed.older})
            if (update && session->isAnswerTo(update)) return profileAnswered(update->type, update, &notification);
    }
}

void MISOwedChanges::profileAnswered(int8_t type, const ProfileUpdate& update, const platform::Notification* confirmation) {
    Owed* item = profileItem(type);
    if (!item) return;
    // The account took a confirmed value already (MISSetting::profileUpdateConfirmed),
    // whoever asked for it.
    if (update == item->older) {
        // Its outcome is known now (the newer one is still out).
        item->older = nullptr;
        rewrite(*item);
        return;
    }
    if (confirmation || !item->older) return settled(item->key);
    // The newer value was refused: the server may hold the older one, which is sent again,
    // on this connection too (it is not the value asked here already).
    item->newest = std::exchange(item->older, nullptr);
    item->newestWentOut = true;
    item->asking = nullptr;
    item->owed = true;
    askedThisSignIn_.erase(item->key);
    rewrite(*item);
    settleSoon();
}

void MISOwedChanges::noticesDeletedNotify(const platform::Notification&) {
    // The late answer of a lost deletion: the notice handler took what it says into the
    // store; nothing of it is owed any more.
    auto session = MISMessageHandler::handler();
    std::vector<std::string> keys;
    for (const auto& owed : owed_)
        if (owed.kind == Kind::Notice && owed.late && session->isAnswerTo(owed.late)) keys.push_back(owed.key);
    for (const auto& key : keys) settled(key);
}

void MISOwedChanges::privacyCheckedNotify(const platform::Notification&) {
    if (const Owed* check = find(kPrivacyKey); check && check->checking) settled(std::string(kPrivacyKey));
}

void MISOwedChanges::requestAnswered(const std::shared_ptr<MISProtocol>& request) {
    if (!request) return;
    // A change asked is no longer out (one deletion may name several notices): its key is
    // kept while something of it is still owed or out, else settled (the server has
    // spoken).
    std::vector<std::string> answered;
    for (auto& owed : owed_)
        if (std::erase(owed.out, request) != 0 && !owed.owed && !owed.awaited() && owed.out.empty())
            answered.push_back(owed.key);
    for (const auto& key : answered) settled(key);
    // An answer the notifications above did not settle: the server has spoken on it all the
    // same.
    for (const auto& owed : owed_) {
        if (owed.kind == Kind::Contacts && owed.asking == request) return settled(owed.key);
        if (owed.kind != Kind::Profile) continue;
        // A refused update.
        for (const auto& update : {owed.newest, owed.older})
            if (update && update == request) return profileAnswered(update->type, update, nullptr);
    }
}

void MISOwedChanges::requestLostNotify(const platform::Notification& notification) {
    // A settling lost is owed again (a profile update's loss comes by oweProfileUpdate).
    for (auto& owed : owed_) {
        if ((owed.kind != Kind::Notice && owed.kind != Kind::Contacts) || !Notifications::isLossOf(notification, owed.asking))
            continue;
        // Owed where it stands: its row is unchanged.
        owed.asking = nullptr;
        return settleSoon();
    }
}

void MISOwedChanges::kindReopenedNotify(const platform::Notification&) { settleSoon(true); }
