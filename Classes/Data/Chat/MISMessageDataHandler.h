#pragma once
// The chat data handler: the one owner of chat in memory. It rebuilds the signed-in
// user's conversations from the store, keeps them with the pinned ones, the message
// cache and the unread total, sends messages and files the server's
// acknowledgements, received messages and delivery reports into memory and the
// store, and keeps the conversation open on the chat screen current.
//
// The lists and the caches hold the same objects: a conversation in `topics()` is
// the one in `topicCache` under its mTopicId, a message in a conversation's mMsgs
// the one in `messageCahe` under its msgId. Main thread only.
#include "Platform/Clock.h"
#include "Platform/Observable.h"
#include "Protocol/MISRequestWait.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {
struct Notification;
}
class MISContactGroup;
class MISContactUser;
class MISMessage;
class MISResultSet;
class MISSendMessageProtocol;
class MISTopic;

// Object: the conversation that changed (std::shared_ptr<MISTopic>), or none.
inline constexpr std::string_view MISNotifyMessageUpdate = "MISNotifyMessageUpdate";
// No object. The conversations were rebuilt, or the open conversation was shown or changed.
inline constexpr std::string_view MISChatMessageRefreshNotify = "MISChatMessageRefreshNotify";
// No object. A conversation was renamed.
inline constexpr std::string_view MISNotifyModifyTopicTitle = "MISNotifyModifyTopicTitle";
// Object: the number of messages added at the old end of messageArray (int64_t).
inline constexpr std::string_view MISChatMessageLoadMoreNotify = "MISChatMessageLoadMoreNotify";
// Object: the same count (int64_t). The server's page of older history will not come
// (the request could not go out, the connection closed, or the server kept silent):
// the store's page is shown, and whether older messages exist is still unknown.
inline constexpr std::string_view MISChatMessageHistoryLostNotify = "MISChatMessageHistoryLostNotify";

class MISMessageDataHandler {
public:
    // The shared instance, created on first use with its observers.
    static std::shared_ptr<MISMessageDataHandler> handler();
    // A new handler observing the contact, message-update and history notifications.
    static std::shared_ptr<MISMessageDataHandler> create();
    MISMessageDataHandler() = default;
    virtual ~MISMessageDataHandler();
    MISMessageDataHandler(const MISMessageDataHandler&) = delete;
    MISMessageDataHandler& operator=(const MISMessageDataHandler&) = delete;

    // ---- State ---------------------------------------------------------------------
    // Every loaded conversation; none before the first rebuild and after sign-out.
    const std::vector<std::shared_ptr<MISTopic>>& topics() const { return topics_; }
    // The pinned conversations, at most kMaxTopTopics.
    const std::vector<std::shared_ptr<MISTopic>>& topTopics() const { return topTopics_; }
    static constexpr size_t kMaxTopTopics = 3;
    // The total of unread messages (the message tab's badge observes it).
    platform::Observable<int64_t> unReadMessageCount{0};
    // The message whose menu is open on the chat screen.
    std::shared_ptr<MISMessage> currentMessage;
    // The conversation open on, or last opened by, the chat screen; every assignment
    // tells the observers (the chat details page follows it).
    platform::Observable<std::shared_ptr<MISTopic>> topic;
    // The open conversation's messages as the chat screen shows them, oldest first.
    const std::vector<std::shared_ptr<MISMessage>>& messageArray() const { return messageArray_; }
    // Stores the messages in reverse order (callers hand a conversation's mMsgs,
    // newest first); handed the very array it holds, it does nothing.
    void setMessageArray(const std::vector<std::shared_ptr<MISMessage>>& messages);
    // A phone number tapped in a message, for the call or copy sheet.
    std::string tempPhoneNumber;
    // Every message loaded or filed since the last rebuild, by msgId.
    std::unordered_map<int64_t, std::shared_ptr<MISMessage>> messageCahe;
    // Every loaded or stored conversation, by mTopicId.
    std::unordered_map<int64_t, std::shared_ptr<MISTopic>> topicCache;
    // The length of messageArray when a history request was sent.
    int64_t messageCount = 0;

    // ---- Conversations (MISMessageDataHandlerTopics.cpp) -----------------------------
    // Rebuilds the conversations, pins, caches and unread total from the store; posts
    // MISChatMessageRefreshNotify in every case.
    virtual void loadTopics();
    std::shared_ptr<MISTopic> getTopicWithTopicId(int64_t topicId) const;
    // The first loaded conversation of that receiver type and receiver id.
    std::shared_ptr<MISTopic> getTopicWithContactId(int64_t contactId, int16_t type) const;
    // The conversation of the cached message.
    std::shared_ptr<MISTopic> getTopicWithMessageId(int64_t msgId) const;
    // Stores the conversation (and the receivers of a several-receiver one), caches
    // it and answers its new id.
    int64_t saveTopic(const std::shared_ptr<MISTopic>& topic);
    // Deletes the conversation with every message stored for it (loaded or not) and
    // its cloud session, on the server and its link here. Both take what they delete
    // by value, so that a caller may pass an element (or the whole) of `topics()`.
    void deleteTopic(std::shared_ptr<MISTopic> topic);
    void deleteTopics(std::vector<std::shared_ptr<MISTopic>> topics);
    // Puts the conversation in the place of the loaded one with the same id.
    void replaceTopicWithTopic(const std::shared_ptr<MISTopic>& topic);
    // Deletes every message stored for the conversation, loaded or not, with its
    // receiver rows and media files.
    void clearTopicMsg(const std::shared_ptr<MISTopic>& topic, bool isUpdate);
    // Writes the title (the caller sets mTopicTilte itself).
    void renameTopicWithId(int64_t topicId, const std::string& title);
    // False, changing nothing, while kMaxTopTopics conversations are pinned.
    bool setTopicTop(const std::shared_ptr<MISTopic>& topic);
    // By value: a caller may pass an element of `topTopics()`, which this empties.
    void removeTopTopic(std::shared_ptr<MISTopic> topic);
    void clearTopicUnreadMsg(const std::shared_ptr<MISTopic>& topic);
    // Removes the user from the stored receivers of every conversation.
    void updateMutiTopicWithDeleteContactId(int64_t contactId);
    // The id of the one-contact conversation of the contact with that relation id
    // (of the last matching contact row); 0 when there is none.
    int64_t getTopicIdFromDBWithContactRelaId(int64_t relaId);
    void updateLastMessageTime(platform::Date time);
    platform::Date loadLastMessageTime();
    // The newest page of the conversation's messages, with their receivers.
    void loadTopicMsgs(const std::shared_ptr<MISTopic>& topic);
    // The stored receivers of the message that are known contacts; a stored 0
    // (still sending) reads as failed.
    void loadMessageState(const std::shared_ptr<MISMessage>& message);
    // Deletes a picture's or voice's file from the media cache, unless a favourite
    // keeps the message.
    void deleteMessageContent(const std::shared_ptr<MISMessage>& message);
    // The contacts stored as the conversation's receivers.
    std::vector<std::shared_ptr<MISContactUser>> getTopicReceiversFromDBWithTopicId(int64_t topicId);
    // Drops the conversations, the pinned ones and the message cache.
    virtual void logout();

    // ---- Messages (MISMessageDataHandlerMessages.cpp) ---------------------------------
    // Sends a new message in the open conversation, storing it (and the conversation,
    // when unsaved) first.
    void sendMessage(const std::shared_ptr<MISMessage>& message);
    // Sends a message of the open conversation again; it keeps its id, row and place.
    void reSendMessage(const std::shared_ptr<MISMessage>& message);
    // Applies the acknowledgement of a send request.
    virtual void processSendMessageProtocol(const std::shared_ptr<MISSendMessageProtocol>& body);
    // Files a received message (pushed or pulled) from a known contact into the
    // sender's one-contact conversation, stores it and announces it. False when the
    // store could not keep it: then it is not filed either.
    virtual bool processReceiverMessage(const std::shared_ptr<MISMessage>& message);
    // Stores the delivery state of every receiver copy with that server id (0 names
    // no copy: nothing is written).
    virtual void setMessageState(int64_t terminateId, int32_t state);
    void quickReply(const std::shared_ptr<MISMessage>& message, const std::string& text);
    // Deletes a message the conversation holds: its rows, its media file (unless a
    // favourite keeps it), its place in the conversation and the cache, and, once the
    // server has acknowledged it, its copy in the cloud history. Taken by value, so
    // that a caller may pass an element of the conversation's own list.
    void deleteMessage(std::shared_ptr<MISMessage> message, const std::shared_ptr<MISTopic>& topic);
    // Deletes the local notes of the open conversation.
    void deleteNoteMessages();
    // Stores a message and its receivers and caches it; its msgId is the row's.
    void insertMessage(const std::shared_ptr<MISMessage>& message);
    // Files a new message at the newest end (addMessage) or an older one at the
    // oldest end (insertMessage), storing it; posts MISNotifyMessageUpdate.
    void addMessage(const std::shared_ptr<MISMessage>& message, const std::shared_ptr<MISTopic>& topic, bool isUnRead);
    void insertMessage(const std::shared_ptr<MISMessage>& message, const std::shared_ptr<MISTopic>& topic,
                       bool isUnRead);
    std::shared_ptr<MISMessage> getMessageWithMessageId(int64_t msgId) const;
    // Shows the open conversation: its messages, its unread count cleared.
    void fetchRefreshMessages();
    // Files into the conversation of the cached message a local note, as read.
    void processSendMessageInvalidReciver(int64_t msgId);
    // Whether a cached message is the same message.
    bool containsMessage(const std::shared_ptr<MISMessage>& message) const;

    // Messages from senders the contact list does not hold are kept without a
    // conversation (id 0) until the sender becomes known; only the newest this many,
    // so that senders who never do cannot make the pile grow without end.
    static constexpr int64_t kMaxParkedMessages = 500;
    // Keeps the message from an unknown sender without a conversation, dropping the
    // oldest kept beyond kMaxParkedMessages. False when the store could not keep it.
    bool parkMessage(const std::shared_ptr<MISMessage>& message);

    // ---- Older messages (MISMessageDataHandlerHistory.cpp) ------------------------------
    // Messages of a page of older history, shown together.
    static constexpr int64_t kHistoryPageSize = 10;
    // The next page of the conversation's stored messages, older than those it holds:
    // each with its receivers, cached and appended at the old end of mMsgs (no
    // de-duplication, mLatestRecTime unchanged). Answers how many came.
    int64_t loadMoreMsg(const std::shared_ptr<MISTopic>& topic);
    // The chat screen's pull-down on the open conversation: a whole page from the
    // store is shown at once (MISChatMessageLoadMoreNotify with its count); a short
    // one is shown together with the server's next page of the conversation's cloud
    // session, once that is filed (synHistoryMessage). Without a session, for a
    // conversation that holds no message and is no class or custom group, the short
    // page is shown at once; when the server's page will not come (the request cannot
    // go out, the connection closes first, or the server keeps silent) it is shown alone
    // with MISChatMessageHistoryLostNotify. Either only while the conversation that
    // asked is still the open one.
    void fetchLoadMoreMessages();

    // ---- Conversations from the receiver pickers (MISMessageDataHandlerPickers.cpp) ----
    // The open conversation `topic` for the persons, classes and custom groups whose
    // `checked` mark is set: one person's own conversation, a group's when exactly its
    // active members are checked, else a new several-contact one (id -1, stored with
    // its first message). False, with the toast "请选择联系人" and `topic` unchanged,
    // when no person is checked.
    bool setTopicTitle();
    // The open conversation for groups chosen in the group picker: one group's own, or
    // a new several-contact one with the members of all of them. False, with the toast
    // "请选择接收群组" and `topic` unchanged, for none.
    bool setTopicTitleWithGroups(const std::vector<std::shared_ptr<MISContactGroup>>& groups);

    // ---- Observers ---------------------------------------------------------------------
    // MISNotifyDeleteGroup, MISNotifyModifyContactAlias, MISNotifyContactUpdate: an
    // alias change retitles the contact's conversation, then the rebuild; after a
    // contact update the parked messages of senders now known are filed.
    void updateTopicWithNotication(const platform::Notification& notification);
    // MISNotifyDeleteContact.
    void contactDelete(const platform::Notification& notification);
    // MISNotifyMessageUpdate: keeps the conversation open on a chat screen current.
    void messageUpdateNotify(const platform::Notification& notification);
    // MISNotifySynHistoryMessage: the page of history asked for by fetchLoadMoreMessages
    // has been filed (or refused): messageArray shows it, and MISChatMessageLoadMoreNotify
    // counts what was added since the request, the short store page included. Nothing
    // for a page no pull waits for any more.
    void synHistoryMessage(const platform::Notification& notification);

private:
    void addTopicToTopics(const std::shared_ptr<MISTopic>& topic);
    void removeTopicFromTopics(const std::shared_ptr<MISTopic>& topic);
    void loadReceiversAndUpdateTitleWithTopic(const std::shared_ptr<MISTopic>& topic);
    // The sender's one-contact conversation, made and stored when there is none.
    std::shared_ptr<MISTopic> topicOfSender(const MISContactUser& sender, const MISMessage& message);
    // The parked messages (stored without a conversation) of senders now known are
    // filed into their conversations as received; the pile is read once.
    void fileParkedMessages();
    void sendMessage(const std::shared_ptr<MISMessage>& message, bool isReSend);
    // Stores the message and its receivers (insertMessage without the cache); false
    // when its row was not written or the transaction not committed.
    bool storeMessage(const std::shared_ptr<MISMessage>& message);
    // Files the message into the conversation (newest end when isLater), storing it
    // unless its row exists already, and posts MISNotifyMessageUpdate.
    void fileMessage(const std::shared_ptr<MISMessage>& message, const std::shared_ptr<MISTopic>& topic, bool isUnRead,
                     bool isLater, bool isStored);
    // The conversation of a class or custom group: the loaded one, else a new one
    // titled with the group's whole name (the rows cut their own copy to fit).
    std::shared_ptr<MISTopic> topicOfGroup(const MISContactGroup& group) const;
    // deleteTopic without the unread total and the notification.
    void dropTopic(std::shared_ptr<MISTopic> topic);
    // A message as its message_table row holds it (receivers not loaded).
    static std::shared_ptr<MISMessage> messageWithRow(const MISResultSet& row);
    // Whether a chat screen is open in the message or campus tab of the main page.
    static bool isChatScreenOpen();
    // Shows the open conversation's messages after a page of history, counting what was
    // added since the request (messageCount), and posts `name` with the count; nothing
    // when the conversation that asked is no longer the open one.
    void showHistoryPage(std::string_view name);

    std::vector<std::shared_ptr<MISTopic>> topics_;
    std::vector<std::shared_ptr<MISTopic>> topTopics_;
    std::vector<std::shared_ptr<MISMessage>> messageArray_;
    // The server's page of history asked for by fetchLoadMoreMessages.
    MISRequestWait historyWait_;
    // The conversation whose pull waits for it.
    std::weak_ptr<MISTopic> historyTopic_;
};
