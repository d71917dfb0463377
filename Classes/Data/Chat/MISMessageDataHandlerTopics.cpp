// The conversation side of the chat data handler: the rebuild from the store, the
// lookups, storing, deleting, pinning and renaming of conversations, the unread
// total, the newest page of a conversation and the media files of messages.
#include "Data/Chat/MISMessageDataHandler.h"

#include "Core/Notifications.h"
#include "Core/Utils.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageRecevier.h"
#include "Data/Chat/MISSyncSessionManager.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Chat/MISTopicGroup.h"
#include "Data/Chat/MISTopicMulti.h"
#include "Data/Chat/MISTopicMultiGroup.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactUser.h"
#include "Platform/OwnFile.h"
#include "Platform/NotificationCenter.h"
#include "Protocol/MISMessageHandler.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace {

// The conversation of a topic_table row's kind; none for an unknown kind.
std::shared_ptr<MISTopic> topicOfKind(int64_t topicId, int64_t receiverId, int32_t type) {
    // The row's type number is cast unchecked, so a number with no case runs past the switch to
    // the nullptr at the end, and loadTopics skips that row. The two kinds with several receivers
    // are keyed by the conversation's id and start with an empty receiver list, which
    // loadReceiversAndUpdateTitleWithTopic fills afterwards.
    switch (static_cast<MISTopicReceiverType>(type)) {
    case MISTopicReceiverType::Class:
    case MISTopicReceiverType::Group:
        return MISTopicGroup::initWithReceiverId(receiverId, static_cast<MISTopicReceiverType>(type));
    case MISTopicReceiverType::Contact:
        return MISTopic::initWithReceiverId(receiverId, MISTopicReceiverType::Contact);
    case MISTopicReceiverType::Contacts:
        return MISTopicMulti::initWithReceiverId(topicId, {});
    case MISTopicReceiverType::Groups:
        return MISTopicMultiGroup::initWithReceiverId(topicId, {});
    }
    return nullptr;
}

// Gives the ids in the order the query returns them, without checking that a contact still exists
// for each. No result set and no rows both give an empty list.
std::vector<int64_t> storedReceivers(MISSQLiteHandler& store, int64_t topicId) {
    std::vector<int64_t> ids;
    auto rs = store.queryReceiverWithTopicId(topicId);
    while (rs && rs->next()) ids.push_back(rs->longLongIntForColumn("topic_receiver_uid"));
    return ids;
}

} // namespace

// ---- The rebuild ------------------------------------------------------------------------------

void MISMessageDataHandler::loadTopics() {
    // The caches are emptied before the loop because the loop itself refills them: loadTopicMsgs
    // puts each message it reads into messageCahe. The two lists and the unread total are gathered
    // in locals instead and take effect only after the last row.
    topicCache.clear();
    messageCahe.clear();
    std::vector<std::shared_ptr<MISTopic>> loaded;
    std::vector<std::shared_ptr<MISTopic>> pinned;
    int64_t unread = 0;
    auto store = MISSQLiteHandler::handler();
    try {
        auto rs = store->queryAllTopic();
        while (rs && rs->next()) {
            const int64_t topicId = rs->longLongIntForColumn("topic_id");
            const std::string name = rs->stringForColumn("topic_name").value_or("");
            auto made = topicOfKind(topicId, rs->longLongIntForColumn("topic_receiver_id"),
                                    rs->intForColumn("topic_receiver_type"));
            // A row of unknown kind, without a usable receiver id or without a title is passed
            // over here, before its unread count is added and before its messages are read, so
            // nothing of it reaches the lists, the caches or the total.
            if (!made || made->mReceiverId < 1 || name.empty()) continue;
            // Only what is loaded counts: an unread count nobody can see or clear
            // would keep the badge up for ever.
            const int32_t count = rs->intForColumn("topic_unread_count");
            // Rows with the counts 3, 0 and 2 make a total of 5.
            unread += count;
            made->mTopicId = topicId;
            made->mTopicTilte = name;
            made->mCreateTime = rs->dateForColumn("topic_create_time").value_or(platform::Date{});
            made->mLatestRecTime = made->mCreateTime;
            // Set before loadTopicMsgs runs, which adds the messages as already read, so the
            // stored count is the one the conversation starts with.
            made->setUnReadMsg(count);
            made->isTop = rs->intForColumn("topic_is_top") != 0;
            loaded.push_back(made);
            if (made->isTop) pinned.push_back(made);
            topicCache[topicId] = made;
            // The id must be set by now, since both loading steps query the store by mTopicId. The
            // receivers step must also follow the assignment of the stored name, because for a
            // conversation with several contacts it may put a title made from the contacts in its
            // place.
            loadTopicMsgs(made);
            loadReceiversAndUpdateTitleWithTopic(made);
        }
    } catch (const std::exception&) {
        // The rebuild ends at the row that failed: the lists keep what they held.
        Notifications::post(MISChatMessageRefreshNotify);
        return;
    }
    // Reached only when every row was read without an exception, so the lists and the total change
    // together.
    topics_ = std::move(loaded);
    topTopics_ = std::move(pinned);
    unReadMessageCount = unread;
    // An unsaved conversation (a new one from the pickers) is not in the store: it
    // stays open, so that its first message is still stored and sent.
    if (topic && topic->mTopicId != -1) topic = getTopicWithTopicId(topic->mTopicId);
    Notifications::post(MISChatMessageRefreshNotify);
}

// Only the two kinds with several receivers have anything to load here; a conversation with one
// contact, class or group matches neither cast and keeps its stored title.
void MISMessageDataHandler::loadReceiversAndUpdateTitleWithTopic(const std::shared_ptr<MISTopic>& made) {
    auto store = MISSQLiteHandler::handler();
    if (auto multi = std::dynamic_pointer_cast<MISTopicMulti>(made)) {
        auto contacts = MISContactDataHandler::handler();
        std::vector<std::shared_ptr<MISContactBase>> known;
        // Ids without a known contact are left out of the list in memory, while their rows stay in
        // the store. With 5, 8 and 9 stored and 8 unknown, only 5 and 9 go on to be sorted.
        for (int64_t id : storedReceivers(*store, made->mTopicId))
            if (auto contact = contacts->getContact(id)) known.push_back(contact);
        // Refilled in sorted order, so the contact the title is made from also leads the receiver
        // list. Clearing first keeps a repeated load from listing anyone twice.
        multi->receivers.clear();
        const auto sorted = contacts->GetSortedContacts(known);
        for (const auto& contact : sorted)
            if (auto user = std::dynamic_pointer_cast<MISContactUser>(contact)) multi->receivers.push_back(user->contactID);
        // Without a known receiver there is no one to name it after: the stored title stays.
        if (!sorted.empty() && sorted.front()) multi->mTopicTilte = MISTopicMulti::titleWithFirstReceiver(*sorted.front());
    } else if (auto groups = std::dynamic_pointer_cast<MISTopicMultiGroup>(made)) {
        // Taken as stored, unsorted and without the contact lookup of the other branch; the title
        // is left alone as well.
        groups->receivers = storedReceivers(*store, made->mTopicId);
    }
}

// Reads through the query that takes a second argument, for one page, whereas clearTopicMsg uses
// the form without it to reach every row. What mMsgs holds after this can therefore be less than
// the store has.
void MISMessageDataHandler::loadTopicMsgs(const std::shared_ptr<MISTopic>& t) {
    if (!t) return;
    t->mLatestRecTime = t->mCreateTime;
    auto rs = MISSQLiteHandler::handler()->queryMessageWithTopicId(t->mTopicId, 0);
    while (rs && rs->next()) {
        auto message = messageWithRow(*rs);
        // Fills in the receivers, which messageWithRow leaves empty because they are kept in rows
        // of their own.
        loadMessageState(message);
        // Not marked unread: the unread count was stored with the conversation, and these messages
        // are already part of it.
        t->addMsg(message, false, false);
        messageCahe[message->msgId] = message;
    }
}

// The row must already stand on a record, that is, next() must have returned true. Only the
// message's own columns are read; receivers are left to loadMessageState, which fileParkedMessages
// and clearTopicMsg do without.
std::shared_ptr<MISMessage> MISMessageDataHandler::messageWithRow(const MISResultSet& row) {
    // Made bare: the row's unique id replaces a fresh one.
    auto message = std::make_shared<MISMessage>();
    message->msgId = row.longLongIntForColumn("message_id");
    message->setMOriginateMessageID(row.longLongIntForColumn("message_originate_id"));
    message->mSenderId = row.longLongIntForColumn("message_sender_id");
    message->mTopicId = row.longLongIntForColumn("message_topic_id");
    // For pictures and voice this names the media file: deleteMessageContent turns it into the
    // cache path of the file to remove.
    message->mContent = row.stringForColumn("message_content").value_or("");
    message->mType = static_cast<MISMessageContentType>(row.longLongIntForColumn("message_content_type"));
    // Stays empty when the column has no date, so code that compares times has to supply a
    // default, as the sort in fileParkedMessages does.
    message->mRecvTime = row.dateForColumn("message_receive_time");
    message->length = row.intForColumn("message_audio_len");
    message->reply = static_cast<MISReplyState>(row.longLongIntForColumn("message_reply_state"));
    message->messageUID = row.stringForColumn("message_uid").value_or("");
    return message;
}

// Rebuilds the receiver list from the state rows, starting from an empty one so that a second call
// adds no duplicates. Of three rows, one accepted, one still sending and one for an unknown
// contact, two receivers remain: the accepted one and one now marked failed. The change to failed
// is made in memory only; the stored row keeps its state.
void MISMessageDataHandler::loadMessageState(const std::shared_ptr<MISMessage>& message) {
    if (!message) return;
    message->mReceivers.clear();
    auto contacts = MISContactDataHandler::handler();
    auto rs = MISSQLiteHandler::handler()->queryMessageStateWithMsgId(message->msgId);
    while (rs && rs->next()) {
        auto receiver = MISMessageRecevier::create();
        receiver->msgId = message->msgId;
        receiver->receiverId = rs->longLongIntForColumn("message_receiver_user_id");
        receiver->msgState = static_cast<MISReceiverState>(rs->longLongIntForColumn("message_state"));
        // Still sending when the app last ran: it never will now.
        if (receiver->msgState == MISReceiverState::Sending) receiver->msgState = MISReceiverState::Failed;
        if (contacts->getContact(receiver->receiverId)) message->mReceivers.push_back(receiver);
    }
}

// ---- Lookups ---------------------------------------------------------------------------------

std::shared_ptr<MISTopic> MISMessageDataHandler::getTopicWithTopicId(int64_t topicId) const {
    // Finds only conversations that were loaded, saved or filed into the cache. A new one from the
    // pickers has the id -1 and is not found until saveTopic has given it a real id.
    auto found = topicCache.find(topicId);
    return found == topicCache.end() ? nullptr : found->second;
}

// Both kind and id must match, because the number alone is ambiguous: a contact and a group may
// share it. The first match in topics_ wins, and an unsaved conversation that is not listed there
// is not found.
std::shared_ptr<MISTopic> MISMessageDataHandler::getTopicWithContactId(int64_t contactId, int16_t type) const {
    for (const auto& t : topics_)
        if (t && static_cast<int16_t>(t->mReceiverType) == type && t->mReceiverId == contactId) return t;
    return nullptr;
}

// Depends on both caches: a message that is in the store but was not loaded gives nullptr, just
// like an unknown one.
std::shared_ptr<MISTopic> MISMessageDataHandler::getTopicWithMessageId(int64_t msgId) const {
    auto message = getMessageWithMessageId(msgId);
    return message ? getTopicWithTopicId(message->mTopicId) : nullptr;
}

// The store only translates the given id into contact ids; the conversation itself is looked up
// among those in memory. If several rows come back, the last one decides, and 0 means there is no
// conversation.
int64_t MISMessageDataHandler::getTopicIdFromDBWithContactRelaId(int64_t relaId) {
    int64_t topicId = 0;
    auto rs = MISSQLiteHandler::handler()->queryContactWithContactServerId(relaId);
    while (rs && rs->next()) {
        auto t = getTopicWithContactId(rs->longLongIntForColumn("contact_id"),
                                       static_cast<int16_t>(MISTopicReceiverType::Contact));
        topicId = t ? t->mTopicId : 0;
    }
    if (rs) rs->close();
    return topicId;
}

// Builds fresh user objects from the contact rows instead of sharing those of the contact handler,
// so changing one of them does not change the handler's contact.
std::vector<std::shared_ptr<MISContactUser>> MISMessageDataHandler::getTopicReceiversFromDBWithTopicId(int64_t topicId) {
    std::vector<std::shared_ptr<MISContactUser>> users;
    auto store = MISSQLiteHandler::handler();
    for (int64_t id : storedReceivers(*store, topicId)) {
        auto rs = store->queryContactWithContactId(id);
        // A receiver without a contact row is skipped, so the result can be shorter than the
        // stored receiver list.
        if (!rs || !rs->next()) continue;
        auto user = MISContactUser::create();
        user->contactName = rs->stringForColumn("contact_name").value_or("");
        user->pinyinName = rs->stringForColumn("contact_pinyin_name").value_or("");
        user->sex = static_cast<int8_t>(rs->intForColumn("contact_sex"));
        user->birthday = rs->stringForColumn("contact_student_birthday").value_or("");
        user->level = rs->intForColumn("contact_level");
        user->signature = rs->stringForColumn("contact_signature").value_or("");
        user->alias = rs->stringForColumn("contact_aliass").value_or("");
        user->contactID = rs->longLongIntForColumn("contact_id");
        user->isPreset = rs->intForColumn("contact_preset") != 0;
        rs->close();
        users.push_back(user);
    }
    return users;
}

// ---- Storing and deleting ----------------------------------------------------------------------

void MISMessageDataHandler::addTopicToTopics(const std::shared_ptr<MISTopic>& t) {
    // Compares pointers, not ids: a second object for the same conversation would be listed beside
    // the first. replaceTopicWithTopic is the way to exchange one object for another.
    if (std::find(topics_.begin(), topics_.end(), t) == topics_.end()) topics_.push_back(t);
}

void MISMessageDataHandler::removeTopicFromTopics(const std::shared_ptr<MISTopic>& t) {
    std::erase(topics_, t);
    std::erase(topTopics_, t);
}

// Gives the conversation its store id and makes it findable by that id. sendMessage relies on this
// for a conversation still at -1, since it copies mTopicId into the message right afterwards.
int64_t MISMessageDataHandler::saveTopic(const std::shared_ptr<MISTopic>& t) {
    if (!t) return 0;
    // A creation time of zero seconds since 1970 counts as not set; a time already there is kept
    // when the conversation is saved again.
    if (t->mCreateTime.timeIntervalSince1970() == 0) t->mCreateTime = platform::Date::now();
    auto store = MISSQLiteHandler::handler();
    std::vector<int64_t> receivers;
    // Conversations with a single contact, class or group match neither cast, so the list stays
    // empty and only the conversation row is written.
    if (auto multi = std::dynamic_pointer_cast<MISTopicMulti>(t)) receivers = multi->receivers;
    if (auto groups = std::dynamic_pointer_cast<MISTopicMultiGroup>(t)) receivers = groups->receivers;
    // The conversation and its receivers in one transaction.
    store->runInOneTransaction([&] {
        // The new id has to be known before the loop, as each receiver row carries it. If
        // receivers 4 and 9 are saved and the store returns 12, the rows are 12 with 4 and 12 with
        // 9.
        t->mTopicId = store->insertTopicWithTopic(t);
        for (int64_t id : receivers) store->insertTopicReceiverInfoWithTopicId(t->mTopicId, id);
    });
    // Has to wait for the insert, because the id it assigns is the cache key.
    topicCache[t->mTopicId] = t;
    addTopicToTopics(t);
    return t->mTopicId;
}

// Removes one conversation everywhere, but leaves the unread total and the notification to its
// callers. The pointer is taken by value because the lists and the cache give up theirs on the
// way, and t is still read after that.
void MISMessageDataHandler::dropTopic(std::shared_ptr<MISTopic> t) {
    MISMessageHandler::handler()->deleteSession(t);
    // Conversation ids are reused: the next conversation stored may get this one's id,
    // and must find neither its messages nor its cloud history.
    MISSyncSessionManager::instance()->unlinkTopic(t->mTopicId);
    // Passes false so that no notification goes out while the conversation is only half removed;
    // the callers post one when they are done.
    clearTopicMsg(t, false);
    auto store = MISSQLiteHandler::handler();
    store->deleteTopicWithTopicId(t->mTopicId);
    // The receiver rows of a several-groups conversation stay.
    if (t->mReceiverType == MISTopicReceiverType::Contacts) store->deleteTopicReceiverInfoWithTopicId(t->mTopicId);
    removeTopicFromTopics(t);
    topicCache.erase(t->mTopicId);
}

void MISMessageDataHandler::deleteTopic(std::shared_ptr<MISTopic> t) {
    if (!t) return;
    // Done before dropTopic, while the conversation still counts as present. Only a positive count
    // is subtracted, so a negative one cannot raise the total.
    if (t->unReadMsg() > 0) unReadMessageCount = unReadMessageCount.get() - t->unReadMsg();
    dropTopic(t);
    Notifications::post(MISNotifyMessageUpdate);
}

// Takes the list by value, so a caller may hand over the handler's own list although dropTopic
// erases from it during the loop. The unread counts are summed and subtracted once: removing
// conversations with 3, 0 and 4 unread from a total of 10 leaves 3.
void MISMessageDataHandler::deleteTopics(std::vector<std::shared_ptr<MISTopic>> list) {
    if (list.empty()) return;
    int64_t unread = 0;
    for (const auto& t : list) {
        if (!t) continue;
        if (t->unReadMsg() > 0) unread += t->unReadMsg();
        dropTopic(t);
    }
    unReadMessageCount = unReadMessageCount.get() - unread;
    Notifications::post(MISNotifyMessageUpdate);
}

void MISMessageDataHandler::replaceTopicWithTopic(const std::shared_ptr<MISTopic>& t) {
    if (!t) return;
    // Must be looked up before the cache entry is overwritten below, or it would find the new
    // object and nothing in the lists would match.
    auto held = getTopicWithTopicId(t->mTopicId);
    // The new object takes the exact position of the old one in both lists. If no old one is
    // cached, held is null, and the check on listed keeps an empty entry from matching it; t then
    // enters the cache only.
    for (auto* list : {&topics_, &topTopics_})
        std::replace_if(list->begin(), list->end(), [&](const auto& listed) { return listed && listed == held; }, t);
    topicCache[t->mTopicId] = t;
}

void MISMessageDataHandler::clearTopicMsg(const std::shared_ptr<MISTopic>& t, bool isUpdate) {
    if (!t) return;
    // Every stored message of the conversation goes, loaded or not: rows left behind
    // would turn up in whichever conversation gets this id next. An unsaved
    // conversation (-1) has none, and 0 names the messages kept for unknown senders.
    if (t->mTopicId >= 1) {
        auto store = MISSQLiteHandler::handler();
        // The rows are copied out and the result set closed before anything is deleted, so the
        // deletes do not run in the middle of reading the same rows.
        std::vector<std::shared_ptr<MISMessage>> stored;
        auto rs = store->queryMessageWithTopicId(t->mTopicId);
        while (rs && rs->next()) stored.push_back(messageWithRow(*rs));
        if (rs) rs->close();
        for (const auto& message : stored) {
            store->deleteMessageWithMsgId(message->msgId);
            store->deleteMessageStateWithMsgId(message->msgId);
            // Needs the message built from its row, since the type, the content and the server's
            // id decide whether a file is removed and which one.
            deleteMessageContent(message);
            messageCahe.erase(message->msgId);
        }
    }
    // Runs for an unsaved conversation too, whose messages, if any, exist only here.
    t->mMsgs.clear();
    if (isUpdate) Notifications::post(MISNotifyMessageUpdate, t);
}

void MISMessageDataHandler::deleteMessageContent(const std::shared_ptr<MISMessage>& message) {
    // Only pictures and voice have a file: a text that happens to name a cached file
    // is not its owner.
    if (!message ||
        (message->mType != MISMessageContentType::Picture && message->mType != MISMessageContentType::Voice))
        return;
    // Favourites are looked up by the server's message id, not the local msgId. A message kept as
    // a favourite holds on to its file even when the message itself is deleted.
    auto rs = MISSQLiteHandler::handler()->queryFavoriteMessageWithMsgId(message->mOriginateMessageID());
    const bool isFavorite = rs && rs->next();
    if (rs) rs->close();
    if (isFavorite) return;
    const std::string path = Utils::cachePathForMedia(message->mContent);
    if (!path.empty()) platform::ownfile::removeFile(path);
}

// ---- Titles, pins and the unread count -----------------------------------------------------------

void MISMessageDataHandler::renameTopicWithId(int64_t topicId, const std::string& title) {
    // The title must not be empty, since loadTopics passes over rows without a name. Only the
    // store is written here; the mTopicTilte of a loaded conversation is not touched.
    MISSQLiteHandler::handler()->updateTopicWithNameTopicId(title, topicId);
    Notifications::post(MISNotifyModifyTopicTitle);
    Notifications::post(MISNotifyMessageUpdate);
}

bool MISMessageDataHandler::setTopicTop(const std::shared_ptr<MISTopic>& t) {
    // The limit is tested before anything else, so with the pinned list full the answer is false
    // even for a conversation that is already pinned, and nothing is changed or posted.
    if (!t || topTopics_.size() >= kMaxTopTopics) return false;
    t->isTop = true;
    MISSQLiteHandler::handler()->updateTopicWithIsTop(true, t->mTopicId);
    // Pinning twice must not list the conversation twice, as each entry counts towards the limit.
    if (std::find(topTopics_.begin(), topTopics_.end(), t) == topTopics_.end()) topTopics_.push_back(t);
    Notifications::post(MISNotifyMessageUpdate);
    return true;
}

// Taken by value because the caller may pass an element of topTopics_ itself; erasing moves the
// elements, and a reference into the list would change while it is being compared.
void MISMessageDataHandler::removeTopTopic(std::shared_ptr<MISTopic> t) {
    if (!t || topTopics_.empty()) return;
    t->isTop = false;
    MISSQLiteHandler::handler()->updateTopicWithIsTop(false, t->mTopicId);
    std::erase(topTopics_, t);
    Notifications::post(MISNotifyMessageUpdate);
}

void MISMessageDataHandler::clearTopicUnreadMsg(const std::shared_ptr<MISTopic>& t) {
    // Leaving early when nothing is unread also avoids a needless notification, as
    // fetchRefreshMessages calls this on every refresh.
    if (!t || t->unReadMsg() <= 0) return;
    // Kept before the count is reset, because the total still has to go down by it: with 9 unread
    // in all and 4 here, 5 remain.
    const int32_t count = t->unReadMsg();
    t->setUnReadMsg(0);
    unReadMessageCount = unReadMessageCount.get() - count;
    Notifications::post(MISNotifyMessageUpdate);
}

// ---- The rest -----------------------------------------------------------------------------------

void MISMessageDataHandler::updateMutiTopicWithDeleteContactId(int64_t contactId) {
    // Removes the contact's receiver rows from the store only; the receiver lists of conversations
    // already in memory are not changed here.
    MISSQLiteHandler::handler()->deleteTopicReceiverInfoWithReceiverId(contactId);
}

void MISMessageDataHandler::updateLastMessageTime(platform::Date time) {
    MISSQLiteHandler::handler()->updateLastMessageTimeWithTime(time);
}

platform::Date MISMessageDataHandler::loadLastMessageTime() { return MISSQLiteHandler::handler()->queryLastMessageTime(); }

void MISMessageDataHandler::logout() {
    // Empties what is held in memory and deletes nothing from the store, so loadTopics can build
    // the lists again from the rows.
    topics_.clear();
    topTopics_.clear();
    messageCahe.clear();
}
