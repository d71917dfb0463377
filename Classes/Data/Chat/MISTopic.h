#pragma once
// A conversation: its title, kind and receiver, the messages loaded into it (newest
// first) and its unread count. The chat data handler owns the conversations; a
// conversation owns its loaded messages.
#include "Platform/Clock.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class MISMessage;

// `mReceiverType` codes, stored in topic_receiver_type.
enum class MISTopicReceiverType : int16_t {
    Class = 0,         // a class of the teacher (MISTopicGroup; mReceiverId: the class id)
    Group = 1,         // a custom group (MISTopicGroup; mReceiverId: the group id)
    Contact = 100,     // one contact (MISTopic; mReceiverId: the contact's user id)
    Contacts = 200,    // several contacts (MISTopicMulti; receivers: user ids)
    Groups = 300,      // several groups (MISTopicMultiGroup; receivers: group ids)
};

class MISTopic {
public:
    // An unsaved conversation (id -1) created now, with no messages.
    static std::shared_ptr<MISTopic> initWithReceiverId(int64_t receiverId, MISTopicReceiverType receiverType);
    MISTopic() = default;
    virtual ~MISTopic() = default;

    // The title shown in the session list and on the chat screen.
    std::string mTopicTilte;
    // The row id of topic_table; -1 until the conversation is stored.
    int64_t mTopicId = -1;
    // The sort key of the session list: the later of the creation time and the time
    // of the newest message filed.
    platform::Date mLatestRecTime;
    int64_t mReceiverId = 0;
    MISTopicReceiverType mReceiverType = MISTopicReceiverType::Contact;
    platform::Date mCreateTime;
    // The loaded messages, newest first.
    std::vector<std::shared_ptr<MISMessage>> mMsgs;

    int32_t unReadMsg() const { return unReadMsg_; }
    // Stores the count and, only when it changed, writes it to the conversation's row.
    void setUnReadMsg(int32_t count);

    bool isTop = false;
    // Set by the session list for a public account's conversation; read by its cell.
    bool isSendToPublicAcount = false;

    // Files a message: a new one (isLater) goes to the newest end, replacing the same
    // message (equal non-zero server id) if it is listed; an older one goes to the
    // oldest end unless the same message is listed already. The message takes this
    // conversation's id, mLatestRecTime moves on to its time when that is later, and
    // an unread one raises unReadMsg by one.
    void addMsg(const std::shared_ptr<MISMessage>& message, bool isUnread, bool isLater);

    // The user ids (or, for several groups, the group ids) of the receivers.
    virtual std::vector<int64_t> getContactIds() const;

    // A title fitted to `maxWidth` points in the bold system font of size 15: one
    // that fits comes back as it is; otherwise one character is dropped from its end
    // per started 15 points of excess width (all of them when the excess asks for
    // more; a surrogate pair or a composed character is never split) and `mark` is
    // appended to what is left. Without a mark, a non-empty title keeps at least its
    // first character.
    static std::string titleFittedToWidth(std::string_view title, float maxWidth, std::string_view mark = "等");

protected:
    void initTopic(int64_t receiverId, MISTopicReceiverType receiverType);

private:
    int32_t unReadMsg_ = 0;
};
