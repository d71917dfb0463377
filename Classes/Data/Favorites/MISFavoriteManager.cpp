/*
 * Keeps the favourites folders and their saved messages in memory beside the user's store, and
 * passes changes on to the server. A message change is written to the store with an upload mark,
 * then made in memory, then sent through upload(); synFavortieOpear turns marks still in the store
 * into requests again. In the other direction, checkFavorite notes which folders lack something
 * the server has, and synFavorite merges a fetched reply. One message object per id sits in
 * favoriteMessages and is shared by the folder lists, while link rows in the store say which
 * folder holds which message.
 */
#include "Data/Favorites/MISFavoriteManager.h"

#include "Core/MISSetting.h"
#include "Core/Notifications.h"
#include "Core/Utils.h"
#include "Protocol/MISOwedChanges.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageRecevier.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactUser.h"
#include "Data/Favorites/MISFavorite.h"
#include "Data/Favorites/MISFavoriteMessage.h"
#include "Platform/OwnFile.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Singletons.h"
#include "Protocol/Account/MISUserFavoriteProtocol.h"
#include "Protocol/MISData.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/MISRequestWait.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

namespace {

// Gives a mark the int8_t form in which the store calls take it and in which row marks are
// compared.
constexpr int8_t mark(MISFavoriteUploadAction action) { return static_cast<int8_t>(action); }

// Whether the query found a row; the set is closed either way.
bool hasRow(const std::shared_ptr<MISResultSet>& rs) {
    // A null set counts as no row. The answer is taken before close(), because the set cannot be
    // stepped afterwards.
    const bool found = rs && rs->next();
    if (rs) rs->close();
    return found;
}

// The mark of the folder's link to the message, or none when there is no link.
std::optional<int8_t> linkMark(MISSQLiteHandler& store, int64_t favoriteId, int64_t messageId) {
    // A link marked None still gives a value, so a caller can tell a settled link from a missing
    // one.
    std::optional<int8_t> found;
    if (auto rs = store.queryFavoriteDetailWithFavoriteId(favoriteId, messageId)) {
        if (rs->next()) found = static_cast<int8_t>(rs->intForColumn("favorite_detail_upload_action"));
        rs->close();
    }
    return found;
}

// Marks of a link that is gone on the device while the server is told (the listing
// queries leave these out; 3 was written by earlier versions for a removal).
bool isGoneMark(int8_t action) {
    // reAllotFavoriteMsg uses this to choose between leaving a destination link alone and marking
    // it as added again.
    return action == 3 || action == 5 || action == mark(MISFavoriteUploadAction::RemoveMessage);
}

// Adding names one message in messageID, and messageType carries the owner flag: 0 for the user's
// own message, 1 for somebody else's, as addMessage sets it.
std::shared_ptr<MISUserFavoriteProtocol> addMessageBody(int64_t favoriteId, int64_t messageId, int8_t ownerFlag) {
    auto body = MISUserFavoriteProtocol::create();
    body->operaType = static_cast<int8_t>(MISFavoriteOperaType::AddMessage);
    body->favoriteID = favoriteId;
    body->messageID = messageId;
    body->messageType = ownerFlag;
    return body;
}

// Removal takes a list of ids, unlike adding. The list built here holds a single id, so one
// request settles one link.
std::shared_ptr<MISUserFavoriteProtocol> removeMessageBody(int64_t favoriteId, int64_t messageId) {
    auto body = MISUserFavoriteProtocol::create();
    body->operaType = static_cast<int8_t>(MISFavoriteOperaType::RemoveMessages);
    body->favoriteID = favoriteId;
    body->messageDelIDs = {messageId};
    return body;
}

// The contact the user knows under that id, or nullptr (none for id 0).
std::shared_ptr<MISContactUser> knownContact(int64_t contactId) {
    if (contactId == 0) return nullptr;
    return MISContactDataHandler::handler()->getContact(contactId);
}

// Element j of folder i of a reply list; `fallback` where the list is shorter.
template <class T>
T elementAt(const std::vector<std::vector<T>>& lists, size_t i, size_t j, T fallback) {
    // Both indexes are checked before use. With a list for one folder and i = 1, the first test is
    // already true and lists[1] is never touched; with two entries in folder 0, j = 2 gives the
    // fallback as well.
    if (i >= lists.size() || j >= lists[i].size()) return fallback;
    return lists[i][j];
}

// Saved content arrives as bytes, read as every text of a reply is.
std::string textOf(const std::vector<uint8_t>& bytes) {
    // The view only borrows the bytes for the length of this call; the returned string is a
    // separate object.
    return MISData::decodeUTF8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace

// The folders are loaded inside the factory, so the first caller already sees them. The loss
// observer is added once the shared pointer exists, since it is the manager itself that is
// registered.
std::shared_ptr<MISFavoriteManager> MISFavoriteManager::manager() {
    return platform::Singletons::get<MISFavoriteManager>([] {
        auto manager = std::make_shared<MISFavoriteManager>();
        manager->loadFavorite();
        Notifications::observe(manager, {
            {MISNotifyRequestLost, &MISFavoriteManager::uploadLostNotify},
        });
        return manager;
    });
}

// Undoes the registration made in manager(), so that no notification is delivered to a destroyed
// object.
MISFavoriteManager::~MISFavoriteManager() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

// Sends one change and follows it until it is settled. The change is recorded as owed before the
// send, and a send that fails at once is turned into an owed replay. The caller must have written
// the change's mark to the store beforehand, because the replay is built from the marks and not
// from this body.
void MISFavoriteManager::upload(const std::shared_ptr<MISUserFavoriteProtocol>& body) {
    // The session holds a request until its answer or loss: one no longer held is settled.
    std::erase_if(uploads_, [](const auto& sent) { return sent.expired(); });
    // Kept from now until its answer comes: the app may end before it does.
    auto owed = MISOwedChanges::manager();
    owed->favouritesChangeAsked(body);
    // Not sent (no connection): the change's mark stays, and the next sign-in sends it.
    if (!MISMessageHandler::handler()->operateFavoriteWithProtocol(body)) {
        // Returning here keeps the body out of uploads_, which lists only requests the session
        // accepted.
        owed->oweFavouritesReplay(body);
        return;
    }
    // Held as a weak pointer: the list must not keep a request alive, or the expiry test at the
    // top would never find it settled.
    uploads_.push_back(body);
}

// The server may have made the change or not: its mark stays in the store, and it is sent
// again with every pending change once the session signs in again (asking twice does no
// harm: a change the server made already is acknowledged, or refused and shown).
void MISFavoriteManager::uploadLostNotify(const platform::Notification& notification) {
    // The notification is compared with the requests sent through upload(). Adding a folder and
    // checking go straight to the session with their own `lost` callback, so they are not in this
    // list.
    const auto lost = std::find_if(uploads_.begin(), uploads_.end(), [&](const auto& sent) {
        return Notifications::isLossOf(notification, sent.lock());
    });
    // No match means the lost request was not one of these uploads, and nothing is owed for it.
    if (lost == uploads_.end()) return;
    // A strong reference is taken before the erase, which invalidates the iterator; the
    // owed-changes record still needs the body afterwards.
    const auto change = lost->lock();
    uploads_.erase(lost);
    MISOwedChanges::manager()->oweFavouritesReplay(change);
}

// No flag is kept here: the answer comes from the same record that upload() and uploadLostNotify
// write to.
bool MISFavoriteManager::isReplayOwed() const { return MISOwedChanges::manager()->owes(MISOwedChanges::kFavouritesKey); }

// Remembers one step back. With A current, setting B leaves lastFavorite = A and curFavorite_ = B;
// setting C then drops A. The old value must be copied first, as the second line overwrites it.
void MISFavoriteManager::setCurFavorite(std::shared_ptr<MISFavorite> favorite) {
    lastFavorite = curFavorite_;
    curFavorite_ = std::move(favorite);
}

// ---- Loading and synchronisation -----------------------------------------------------------

bool MISFavoriteManager::loadFavorite() {
    // Both containers are emptied first, so a repeated load replaces the contents instead of
    // doubling the folders. The three passes below must stay in this order: the link pass looks up
    // folders and messages that the first two have put in memory.
    favorites.clear();
    favoriteMessages.clear();
    auto store = MISSQLiteHandler::handler();

    if (auto rs = store->queryFavorite()) {
        while (rs->next()) {
            auto favorite = MISFavorite::create();
            favorite->favoriteId = rs->longLongIntForColumn("favorite_id");
            favorite->favoriteName = rs->stringForColumn("favorite_name").value_or("");
            favorite->preset = rs->intForColumn("favorite_prsete") != 0;
            favorite->synAction = static_cast<int8_t>(rs->intForColumn("favorite_detail_upload_action"));
            favorites.push_back(std::move(favorite));
        }
        rs->close();
    }

    if (auto rs = store->queryFavoriteMessage()) {
        while (rs->next()) {
            auto message = MISFavoriteMessage::create();
            message->favoriteMsgId = rs->longLongIntForColumn("favorite_msg_id");
            message->favoriteMsgUserIdentity = static_cast<int8_t>(rs->intForColumn("favorite_msg_user_flag"));
            message->favoriteMsgContactId = rs->longLongIntForColumn("favorite_msg_contact_id");
            message->favoriteMsgContentType = static_cast<int16_t>(rs->intForColumn("favorite_msg_content_type"));
            message->favoriteMsgContent = rs->stringForColumn("favorite_msg_content").value_or("");
            message->favoriteMsgTime = rs->dateForColumn("favorite_msg_time");
            message->favoriteMsgLength = rs->intForColumn("favorite_msg_audio_len");
            // The contact as the user knows them now; else what was kept when saved.
            if (auto contact = knownContact(message->favoriteMsgContactId)) {
                message->favoriteMsgContactAvatar = contact->avatarAdress;
                message->favoriteMsgContactAlas = contact->alias;
            } else {
                message->favoriteMsgContactAvatar = rs->stringForColumn("favorite_msg_avatar").value_or("");
                message->favoriteMsgContactAlas = rs->stringForColumn("favorite_msg_alias").value_or("");
            }
            // std::move is only a cast here. The key is read from the message before the map's
            // assignment takes the pointer over, so the id is still valid when it is used.
            favoriteMessages[message->favoriteMsgId] = std::move(message);
        }
        rs->close();
    }

    if (auto rs = store->queryFavoriteDetail()) {
        while (rs->next()) {
            // A link whose folder was not loaded gives nullptr here and is skipped below, just
            // like one without its message.
            auto favorite = getFavoriteById(rs->longLongIntForColumn("favorite_id"));
            // A removal deletes the saved message at once while its link waits for the
            // server: such a link shows nothing.
            auto message = getFavoriteMsgById(rs->longLongIntForColumn("favorite_msg_id"));
            if (favorite && message) favorite->favoriteMessages.push_back(std::move(message));
        }
        rs->close();
    }
    // The result is true even when a query gave no set, so it does not tell a caller whether
    // anything was loaded.
    return true;
}

// Rebuilds the requests from the marks in the store, folder changes first and then message links.
// It clears no mark itself, so calling it again while marks are still there sends the same changes
// again.
void MISFavoriteManager::synFavortieOpear() {
    auto store = MISSQLiteHandler::handler();

    if (auto rs = store->queryFavoriteSYN()) {
        while (rs->next()) {
            const auto action = static_cast<int8_t>(rs->intForColumn("favorite_detail_upload_action"));
            auto body = MISUserFavoriteProtocol::create();
            body->favoriteID = rs->longLongIntForColumn("favorite_id");
            if (action == mark(MISFavoriteUploadAction::RenameFolder)) {
                body->operaType = static_cast<int8_t>(MISFavoriteOperaType::RenameFolder);
                // The name is taken from the row, so after several renames without a connection
                // one request goes out with the name stored last.
                body->favoriteName = rs->stringForColumn("favorite_name").value_or("");
            } else if (action == mark(MISFavoriteUploadAction::DeleteFolder)) {
                body->operaType = static_cast<int8_t>(MISFavoriteOperaType::DeleteFolder);
            } else {
                // Any other mark on a folder row is no change to send, and the body made above is
                // dropped.
                continue;
            }
            upload(body);
        }
        rs->close();
    }

    // A link row becomes a request by its mark: folder 7 and message 42 marked AddMessage give
    // addMessageBody(7, 42, flag), and marked RemoveMessage give removeMessageBody(7, 42). A row
    // with another mark sends nothing.
    if (auto rs = store->queryFavoriteDetailSYN()) {
        while (rs->next()) {
            const auto action = static_cast<int8_t>(rs->intForColumn("favorite_detail_upload_action"));
            const int64_t favoriteId = rs->longLongIntForColumn("favorite_id");
            const int64_t messageId = rs->longLongIntForColumn("favorite_msg_id");
            if (action == mark(MISFavoriteUploadAction::AddMessage)) {
                // Stays 0, the value for the user's own message, when neither memory nor the store
                // holds the saved message.
                int8_t ownerFlag = 0;
                if (auto message = getFavoriteMsgById(messageId)) {
                    ownerFlag = message->favoriteMsgUserIdentity;
                } else if (auto saved = store->queryFavoriteMessageWithMsgId(messageId)) {
                    // Memory may not hold it (not loaded since a change of user).
                    if (saved->next()) ownerFlag = static_cast<int8_t>(saved->intForColumn("favorite_msg_user_flag"));
                    saved->close();
                }
                upload(addMessageBody(favoriteId, messageId, ownerFlag));
            } else if (action == mark(MISFavoriteUploadAction::RemoveMessage)) {
                upload(removeMessageBody(favoriteId, messageId));
            }
        }
        rs->close();
    }
}

// Compares the server's listing with memory, in one direction only. If the server names messages
// 1, 2 and 3 for folder 5 and memory holds 1 and 3, then 2 is missing and 5 goes into
// unExitFavoriteId. Messages held here that the server does not name leave the folder complete.
void MISFavoriteManager::checkFavorite(const std::vector<int64_t>& favoriteIds,
                                       const std::vector<std::vector<int64_t>>& messages) {
    // Sets the flag that checkFavorites cleared when it sent the question.
    canSynFavorite = true;
    unExitFavoriteId.clear();
    for (size_t i = 0; i < favoriteIds.size(); ++i) {
        const int64_t favoriteId = favoriteIds[i];
        // Keeps an id the server repeats from being listed twice. Only folders already found
        // incomplete are skipped; a complete one is simply compared again.
        if (isArray(unExitFavoriteId, favoriteId)) continue;
        auto local = getFavoriteById(favoriteId);
        // An unknown folder is incomplete at once, without looking at its messages. A known folder
        // for which the reply has no message list counts as complete.
        bool complete = local != nullptr;
        if (complete && i < messages.size()) {
            for (const int64_t messageId : messages[i]) {
                const bool held =
                    std::any_of(local->favoriteMessages.begin(), local->favoriteMessages.end(),
                                [&](const auto& m) { return m && m->favoriteMsgId == messageId; });
                if (!held) {
                    complete = false;
                    break;
                }
            }
        }
        if (!complete) unExitFavoriteId.push_back(favoriteId);
    }
    // Posted after each check, also when no folder was incomplete, so an observer learns of the
    // end either way.
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyFavoriteChecked);
}

// Merges a fetched listing by adding what is absent; it deletes nothing and leaves a folder
// already in memory with its present name. The reply holds parallel lists: index i picks the
// folder and j the message within it.
void MISFavoriteManager::synFavorite(const std::shared_ptr<MISUserFavoriteProtocol>& reply) {
    if (reply && reply->operaType == static_cast<int8_t>(MISFavoriteOperaType::Fetch)) {
        auto store = MISSQLiteHandler::handler();
        for (size_t i = 0; i < reply->favoriteIDs.size(); ++i) {
            const int64_t favoriteId = reply->favoriteIDs[i];
            auto favorite = getFavoriteById(favoriteId);
            if (!favorite) {
                favorite = MISFavorite::create();
                favorite->favoriteId = favoriteId;
                // The name and preset lists may be shorter than the id list; the folder then gets
                // an empty name or counts as not preset.
                if (i < reply->favoriteNames.size()) favorite->favoriteName = reply->favoriteNames[i];
                favorite->preset = i < reply->favoritePreset.size() && reply->favoritePreset[i] != 0;
                // Marked None because the folder came from the server, so there is no change to
                // send back.
                store->insertFavoriteInfoWithFavoriteId(favoriteId, favorite->favoriteName, favorite->preset,
                                                        mark(MISFavoriteUploadAction::None));
                favorites.push_back(favorite);
            }

            // A folder without a message list counts as having none; the folder row itself is
            // still added above.
            const size_t count = i < reply->messageIDs.size() ? reply->messageIDs[i].size() : 0;
            for (size_t j = 0; j < count; ++j) {
                const int64_t messageId = reply->messageIDs[i][j];
                // The store decides whether the message is saved already. If message 42 comes in
                // folders 5 and 7, the first pass writes the message and a link, and the second
                // finds the message and writes only the other link.
                if (!hasRow(store->queryFavoriteMessageWithMsgId(messageId))) {
                    auto message = MISFavoriteMessage::create();
                    message->favoriteMsgId = messageId;
                    message->favoriteMsgUserIdentity = elementAt<int8_t>(reply->messageUserIdentitys, i, j, 0);
                    message->favoriteMsgContactId = elementAt<int64_t>(reply->contactUserIDs, i, j, 0);
                    message->favoriteMsgContentType = elementAt<int8_t>(reply->types, i, j, 0);
                    message->favoriteMsgContent = textOf(elementAt<std::vector<uint8_t>>(reply->contents, i, j, {}));
                    message->favoriteMsgTime = elementAt<platform::Date>(reply->dateTimes, i, j, platform::Date{});
                    message->favoriteMsgLength = elementAt<int32_t>(reply->contentLengths, i, j, 0);
                    std::string avatar;
                    if (message->favoriteMsgContactId != 0) {
                        if (auto contact = knownContact(message->favoriteMsgContactId)) {
                            avatar = contact->avatarAdress;
                            message->favoriteMsgContactAlas = contact->alias;
                        } else {
                            // For a sender the user does not know, the alias sent with the reply
                            // is kept, so that a later load can still show a name.
                            message->favoriteMsgContactAlas =
                                elementAt<std::string>(reply->contactUserAlias, i, j, std::string());
                        }
                    }
                    store->insertFavoriteMessageWithMsgId(
                        messageId, message->favoriteMsgUserIdentity, message->favoriteMsgContactId, avatar,
                        message->favoriteMsgContactAlas, message->favoriteMsgContentType, message->favoriteMsgContent,
                        message->favoriteMsgTime, message->favoriteMsgLength);
                    favoriteMessages[messageId] = std::move(message);
                }
                // Checked apart from the message, since a saved message may lack a link to this
                // folder. A row that exists is left as it is, with the mark it carries.
                if (!hasRow(store->queryFavoriteDetailWithFavoriteId(favoriteId, messageId))) {
                    store->insertFavoriteDetailWithFavoriteId(favoriteId, messageId,
                                                              mark(MISFavoriteUploadAction::None));
                    // The folder list takes the object from the map rather than a new one, so
                    // folders holding the same message share it.
                    if (auto message = getFavoriteMsgById(messageId)) favorite->favoriteMessages.push_back(message);
                }
            }
        }
    }
    // Posted for a null reply or another operation too, with nothing merged in that case.
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyFavoriteSync);
}

// ---- Changes ----------------------------------------------------------------------------------

void MISFavoriteManager::addFavoriteWithName(const std::string& name, MISRequestWait& wait,
                                             std::function<void()> lost) {
    // Nothing is stored yet, because the folder has no id until the server gives one;
    // favoriteAdded makes the row and the object. The request bypasses upload(), so a lost one is
    // not replayed but reported through `lost`.
    auto session = MISMessageHandler::handler();
    auto body = MISUserFavoriteProtocol::create();
    body->operaType = static_cast<int8_t>(MISFavoriteOperaType::AddFolder);
    body->favoriteName = name;
    session->operateFavoriteWithProtocol(body, wait, std::move(lost));
}

void MISFavoriteManager::checkFavorites(MISRequestWait& wait, std::function<void()> lost) {
    // Cleared before the request leaves, so that an answer handled by checkFavorite can set it
    // again afterwards.
    canSynFavorite = false;
    auto check = MISUserFavoriteProtocol::create();
    check->operaType = static_cast<int8_t>(MISFavoriteOperaType::Check);
    MISMessageHandler::handler()->operateFavoriteWithProtocol(check, wait, std::move(lost));
}

// Takes in a folder the server has created. A folder already in the store is answered from memory,
// which leaves the current folder unchanged; a new one is stored, listed and made current, and the
// former current one moves to lastFavorite.
std::shared_ptr<MISFavorite> MISFavoriteManager::favoriteAdded(int64_t favoriteId,
                                                               const std::optional<std::string>& name) {
    auto store = MISSQLiteHandler::handler();
    // The folder table has no key: a repeated reply must not add a second row.
    if (hasRow(store->queryFavoriteWithFavoriteId(favoriteId))) return getFavoriteById(favoriteId);
    // Without a name no row can be written, and the caller gets nullptr.
    if (!name) return nullptr;
    // Marked None: the server made this folder, so the change is already known there.
    store->insertFavoriteInfoWithFavoriteId(favoriteId, *name, false, mark(MISFavoriteUploadAction::None));
    auto favorite = MISFavorite::create();
    favorite->favoriteId = favoriteId;
    favorite->favoriteName = *name;
    favorite->preset = false;
    addFavorite(favorite);
    setCurFavorite(favorite);
    return favorite;
}

// Saves a chat message into a folder. The result is true only when the message was saved before;
// false covers a new save as well as the refusals for null arguments or a missing id, so it must
// not be read as success or failure.
bool MISFavoriteManager::addMessage(const std::shared_ptr<MISMessage>& message,
                                    const std::shared_ptr<MISFavorite>& favorite) {
    if (!message || !favorite) return false;
    const int64_t messageId = message->mOriginateMessageID();
    // Until the server acknowledges the message there is no id the server could
    // match, and every such message would share the one key 0.
    if (messageId <= 0) return false;
    // The map covers the messages of all folders. A message saved in folder A is therefore
    // reported as present when B is asked for, and no link to B is made.
    if (favoriteMessages.count(messageId)) {
        myFavoriteMsg = nullptr;
        return true;
    }

    // The contact is the other side of the chat: the sender of a received message, or the single
    // receiver of an own one. An own message sent to three receivers keeps contact 0, and with it
    // an empty avatar and alias.
    const bool own = message->mSenderId == MISSetting::sharedSetting()->userId;
    int64_t contactId = 0;
    if (!own) {
        contactId = message->mSenderId;
    } else if (message->mReceivers.size() == 1 && message->mReceivers.front()) {
        contactId = message->mReceivers.front()->receiverId;
    }
    std::string avatar;
    std::string alias;
    if (auto contact = knownContact(contactId)) {
        avatar = contact->avatarAdress;
        alias = contact->alias;
    }
    const int8_t ownerFlag = own ? 0 : 1;
    const auto type = static_cast<int16_t>(message->mType);
    auto store = MISSQLiteHandler::handler();
    store->insertFavoriteMessageWithMsgId(messageId, ownerFlag, contactId, avatar, alias, type, message->mContent,
                                          message->mRecvTime, message->length);

    auto saved = MISFavoriteMessage::create();
    saved->favoriteMsgId = messageId;
    saved->favoriteMsgUserIdentity = ownerFlag;
    saved->favoriteMsgContactId = contactId;
    saved->favoriteMsgContactAlas = alias;
    saved->favoriteMsgContentType = type;
    saved->favoriteMsgContent = message->mContent;
    saved->favoriteMsgTime = message->mRecvTime;
    saved->favoriteMsgLength = message->length;
    favoriteMessages[messageId] = saved;

    // The link waits as AddMessage. It must be written before the upload below, since a failed
    // send leaves this mark as the only source for the replay.
    store->insertFavoriteDetailWithFavoriteId(favorite->favoriteId, messageId,
                                              mark(MISFavoriteUploadAction::AddMessage));
    favorite->favoriteMessages.push_back(saved);
    upload(addMessageBody(favorite->favoriteId, messageId, ownerFlag));

    myFavoriteMsg = nullptr;
    // Set only when something was really added; the early returns above leave it unchanged.
    needRefresh = true;
    return false;
}

// Moves a message as two link changes, a removal from `from` and an addition to `to`. The saved
// message row and its media file stay untouched, as the message is still held.
void MISFavoriteManager::reAllotFavoriteMsg(const std::shared_ptr<MISFavoriteMessage>& message,
                                            const std::shared_ptr<MISFavorite>& from,
                                            const std::shared_ptr<MISFavorite>& to) {
    if (!message || !from || !to) return;
    // Within one folder the removal's acknowledgement would delete the new link too.
    if (from->favoriteId == to->favoriteId) return;
    const int64_t messageId = message->favoriteMsgId;
    auto store = MISSQLiteHandler::handler();
    // The old link is marked, not deleted, so that the removal can be sent again if this request
    // does not get through.
    store->updateFavoriteDetailWithFavoriteId(from->favoriteId, messageId,
                                              mark(MISFavoriteUploadAction::RemoveMessage));
    // The destination may hold a link already: one whose removal waits for the server
    // (the message is moved back before the server answered) is marked added again, so
    // that the removal's acknowledgement leaves it; one that is shown holds the message
    // there already, and nothing needs adding.
    const auto existing = linkMark(*store, to->favoriteId, messageId);
    // Three cases: with no link, add is true and a row is inserted; with a link marked
    // RemoveMessage, add is true and that row is updated; with a link still shown, add is false
    // and the store and server are left alone for `to`.
    const bool add = !existing || isGoneMark(*existing);
    if (existing && add)
        store->updateFavoriteDetailWithFavoriteId(to->favoriteId, messageId, mark(MISFavoriteUploadAction::AddMessage));
    else if (add)
        store->insertFavoriteDetailWithFavoriteId(to->favoriteId, messageId, mark(MISFavoriteUploadAction::AddMessage));

    // Compares pointers, not ids, so the caller must pass the object the folder list holds;
    // another object with the same id would stay listed.
    std::erase(from->favoriteMessages, message);
    // Keeps the message from being listed twice when the destination shows it already.
    if (std::find(to->favoriteMessages.begin(), to->favoriteMessages.end(), message) == to->favoriteMessages.end())
        to->favoriteMessages.push_back(message);

    // Sent once both marks are stored, so an end of the app between the two sends loses neither
    // half of the move.
    upload(removeMessageBody(from->favoriteId, messageId));
    if (add) upload(addMessageBody(to->favoriteId, messageId, message->favoriteMsgUserIdentity));
    curFavoriteMsg = nullptr;
}

// Removes a message from one folder: the link is marked, the folder's list is shortened, the saved
// copy goes if no other folder needs it, and the server is told last.
void MISFavoriteManager::delFavoriteMsg(const std::shared_ptr<MISFavoriteMessage>& message,
                                        const std::shared_ptr<MISFavorite>& from) {
    if (!message || !from) return;
    const int64_t messageId = message->favoriteMsgId;
    auto store = MISSQLiteHandler::handler();
    // The link row outlives the saved message. It holds the two ids the removal request needs, so
    // a replay works even after the copy is deleted.
    store->updateFavoriteDetailWithFavoriteId(from->favoriteId, messageId,
                                              mark(MISFavoriteUploadAction::RemoveMessage));
    std::erase(from->favoriteMessages, message);

    // Another folder may hold the same saved message (a fetch can put it into several):
    // it keeps the saved copy and its file.
    if (!isFavoriteMsgInOtherFolder(messageId, from->favoriteId)) deleteSavedCopy(message);

    // Sent even if another folder keeps the copy, because the request concerns only this folder's
    // link.
    upload(removeMessageBody(from->favoriteId, messageId));
    curFavoriteMsg = nullptr;
}

// Stores the presets that are missing, then rebuilds memory from the store. The reload replaces
// whatever insertPresetFavorite added to the list, so afterwards memory matches the store's
// folders.
void MISFavoriteManager::insertPresetFavorites(const std::vector<std::shared_ptr<MISFavorite>>& presets) {
    for (const auto& favorite : presets) insertPresetFavorite(favorite);
    // Memory may still hold the previous user's folders: there is no sign-out step.
    loadFavorite();
}

void MISFavoriteManager::insertPresetFavorite(const std::shared_ptr<MISFavorite>& favorite) {
    if (!favorite) return;
    auto store = MISSQLiteHandler::handler();
    // Every activation brings the presets again; a row of any mark means it is here.
    if (hasRow(store->queryFavoriteWithFavoriteId(favorite->favoriteId))) return;
    // Stored as preset whatever the passed object's own flag says.
    store->insertFavoriteInfoWithFavoriteId(favorite->favoriteId, favorite->favoriteName, true,
                                            mark(MISFavoriteUploadAction::None));
    // Memory is tested apart from the store: it may list the folder although the row was missing,
    // and a second entry would show it twice.
    if (getFavoriteById(favorite->favoriteId)) return;
    // A new object is made so that the manager's list does not share the caller's.
    auto added = MISFavorite::create();
    added->favoriteId = favorite->favoriteId;
    added->favoriteName = favorite->favoriteName;
    added->preset = true;
    favorites.push_back(std::move(added));
}

// ---- Lookups and plain changes of memory -----------------------------------------------------------

std::shared_ptr<MISFavorite> MISFavoriteManager::getFavoriteById(int64_t favoriteId) const {
    // Walks the list in its own order, skips empty entries and returns the first match.
    for (const auto& f : favorites)
        if (f && f->favoriteId == favoriteId) return f;
    return nullptr;
}

std::shared_ptr<MISFavorite> MISFavoriteManager::getFavoriteByName(const std::string& name) const {
    // The comparison is exact, including case. Names need not be unique, so of two folders with
    // one name the earlier in the list is found.
    for (const auto& f : favorites)
        if (f && f->favoriteName == name) return f;
    return nullptr;
}

std::shared_ptr<MISFavoriteMessage> MISFavoriteManager::getFavoriteMsgById(int64_t messageId) const {
    // Uses find because operator[] would insert an empty entry for an unknown id, and is not
    // available in a const method.
    auto it = favoriteMessages.find(messageId);
    return it == favoriteMessages.end() ? nullptr : it->second;
}

// Changes memory only and does not look for duplicates; favoriteAdded, for one, checks the store
// before calling it.
void MISFavoriteManager::addFavorite(const std::shared_ptr<MISFavorite>& favorite) {
    if (favorite) favorites.push_back(favorite);
}

void MISFavoriteManager::removeFavorite(const std::shared_ptr<MISFavorite>& favorite) {
    // Matches the object itself, so a different object with the same folder id removes nothing.
    // The store is not touched.
    std::erase(favorites, favorite);
}

void MISFavoriteManager::addFavoriteMsg(const std::shared_ptr<MISFavoriteMessage>& message) {
    // An entry already held under that id is replaced in the map, while folder lists keep pointing
    // to the earlier object.
    if (message) favoriteMessages[message->favoriteMsgId] = message;
}

void MISFavoriteManager::removeFavoriteMsg(const std::shared_ptr<MISFavoriteMessage>& message) {
    // Erases by id, so any object with that id clears the entry. Folder lists that still hold the
    // message keep it alive.
    if (message) favoriteMessages.erase(message->favoriteMsgId);
}

// Deletes the message for good: its media file if unused, the map entry and the store row. Callers
// must first ask isFavoriteMsgInOtherFolder, as delFavoriteMsg and MISFavorite::delAllMsg do. Link
// rows and folder lists are left for them to handle.
void MISFavoriteManager::deleteSavedCopy(const std::shared_ptr<MISFavoriteMessage>& message) {
    if (!message) return;
    // Read first, so that the store deletion at the end does not depend on the message once it has
    // left the map.
    const int64_t messageId = message->favoriteMsgId;
    auto store = MISSQLiteHandler::handler();
    // The chat keeps using the file while it holds the message. Only pictures and
    // voice name a file; any other content is text, whatever it reads like.
    const auto type = static_cast<MISMessageContentType>(message->favoriteMsgContentType);
    const bool media = type == MISMessageContentType::Picture || type == MISMessageContentType::Voice;
    // The chat's table is asked only for media. A picture whose chat message still exists keeps
    // its file, and just the favourite's own row goes.
    if (media && !hasRow(store->queryMessageWithOriginateId(messageId))) {
        const std::string path = Utils::cachePathForMedia(message->favoriteMsgContent);
        if (!path.empty()) platform::ownfile::removeFile(path); // a missing file is no error
    }
    removeFavoriteMsg(message);
    store->deleteFavoriteMessageWithMsgId(messageId);
}

// Answers from the link rows in the store, not from the folder lists. With message 42 linked to
// folders 5 and 7, asking for folder 5 meets the row of 7 and gives true; linked to 5 alone it
// gives false. The loop stops at the first other folder.
bool MISFavoriteManager::isFavoriteMsgInOtherFolder(int64_t messageId, int64_t favoriteId) const {
    bool found = false;
    if (auto rs = MISSQLiteHandler::handler()->queryFavoriteDetailWithMsgId(messageId)) {
        while (!found && rs->next()) found = rs->longLongIntForColumn("favorite_id") != favoriteId;
        rs->close();
    }
    return found;
}

// A plain linear search, used by checkFavorite on its list of incomplete folders.
bool MISFavoriteManager::isArray(const std::vector<int64_t>& array, int64_t value) {
    return std::find(array.begin(), array.end(), value) != array.end();
}

std::shared_ptr<MISFavorite> MISFavoriteManager::getFavoriteByPos(size_t pos) const {
    // The position is unsigned, so the upper bound is the only test needed. Positions shift when a
    // folder is removed or the list is reloaded, so they should not be kept across such changes.
    return pos < favorites.size() ? favorites[pos] : nullptr;
}
