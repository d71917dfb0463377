#pragma once
// One chat message, received or the user's own: its three identities (the local row
// id `msgId`, the server id, the unique text id `messageUID`), content, time, reply
// state and, for an own message, one delivery state per receiver. A sent message
// runs its own 60-second delivery check.
#include "Platform/Clock.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Timer;
}
class MISMessagePacket;
class MISMessageRecevier;
enum class MISReceiverState : int64_t;

// Object: the message (std::shared_ptr<MISMessage>) whose delivery state changed.
inline constexpr std::string_view MISNotifySendMessageStatusChanged = "MISNotifySendMessageStatusChanged";

// `mType` codes, stored in message_content_type.
enum class MISMessageContentType : uint64_t {
    Text = 1,
    Picture = 2,  // mContent: the file name in the media cache (outgoing) or the server's reference
    Voice = 4,    // mContent: the file name or reference; `length` holds the seconds
    Flower = 8,
    News = 32,    // mContent: JSON whose "template" (1 to 6) selects the bubble layout
    Note = 200,   // a local note, never sent; empty content
};

// `reply` codes: the sign of the reply byte of a record. A quick reply by the user
// sets Positive.
enum class MISReplyState : int64_t { Negative = 0, Positive = 1, Zero = 2 };

// A reply byte read as a signed 8-bit value: negative gives 0, positive 1, zero 2.
MISReplyState MISReplyStateFromByte(int8_t byte);

class MISMessage : public std::enable_shared_from_this<MISMessage> {
public:
    // The most articles a news item keeps: its card shows each one, and no real item
    // comes near (a read record's list is cut to its first ones, before it is stored).
    static constexpr size_t kMaxNewsArticles = 24;

    // No receivers, a fresh messageUID; every other field zero or empty.
    static std::shared_ptr<MISMessage> create();
    // A new message read from one chat message record as the commands decode it:
    // the time kept in whole seconds (milliseconds / 1000, truncated toward zero). A
    // news item keeps its first kMaxNewsArticles articles.
    // Throws MISData::RangeError where the packet ends before the record does.
    static std::shared_ptr<MISMessage> messageWithRecord(MISMessagePacket& packet);

    // The running delivery-check timer, or nullptr.
    std::shared_ptr<platform::Timer> checkTimer;
    std::string messageUID;
    // The row id of message_table: the message cache's key and the client message id
    // of a send request.
    int64_t msgId = 0;
    int64_t mSenderId = 0;
    int64_t mTopicId = 0;
    std::string mContent;
    MISMessageContentType mType{0};
    // The local time when sent, the server's time once acknowledged or as received;
    // none until set.
    std::optional<platform::Date> mRecvTime;
    // Neither set nor read by any operation.
    std::string url;
    int32_t sendProgress = 0;
    std::string fileName;
    // The WebP bytes of an outgoing picture.
    std::vector<uint8_t> webPData;
    // One per receiver of a message the user sent; empty for received messages.
    std::vector<std::shared_ptr<MISMessageRecevier>> mReceivers;
    // Voice length in seconds.
    int32_t length = 0;
    MISReplyState reply{0};
    std::string replyContent;
    // The message asks for no sound on arrival.
    bool silent = false;
    // The cloud session of the message, as the server sends it.
    int8_t sessionType = 0;
    int64_t sessionID = 0;
    // Sent with a send request: 1 for texts typed on the chat screen and the text
    // notices, 0 for every other message.
    uint64_t msgtype = 0;

    // The server id; 0 until the acknowledgement of the send request (or as received).
    int64_t mOriginateMessageID() const { return mOriginateMessageID_; }
    // Stores a new server id. When a delivery check is running it ends there and
    // MISNotifySendMessageStatusChanged is posted; after a check that ran out the
    // notification is posted too, so that a late acknowledgement clears the failure it
    // left shown. With no check ever started nothing is posted. The same id again does
    // nothing.
    void setMOriginateMessageID(int64_t originateMessageID);

    // Reads one chat message record into this message, the time converted with
    // Utils::dateFromMS (the fraction kept). Throws MISData::RangeError where the
    // packet ends first; the fields read before keep their values.
    void read(MISMessagePacket& packet);

    // The same message: equal non-zero server ids. A message without a server id is
    // only itself.
    bool isEqual(const MISMessage& other) const;

    // The delivery check, started right after a send request. With the network
    // reachable: (re)starts a one-shot 60 s timer on the current run loop that runs
    // doCheckMsgRecevierState. Unreachable: every receiver is Failed at once, in
    // memory and in the store, and no timer runs. Either way
    // MISNotifySendMessageStatusChanged is posted.
    void startWaitForCheckStatus();
    // The check ran out: every receiver is NoAck, in memory and in the store, and
    // MISNotifySendMessageStatusChanged is posted.
    void doCheckMsgRecevierState();
    // Writes the state to every receiver row of this message in the store.
    void updateSQLMsgStateWithMessageState(MISReceiverState state);

private:
    // Reads a record; the time through `wholeSeconds` truncation or Utils::dateFromMS.
    void readRecord(MISMessagePacket& packet, bool wholeSeconds);
    void setReceiversState(MISReceiverState state);

    int64_t mOriginateMessageID_ = 0;
    // The delivery check ran out without an acknowledgement.
    bool checkRanOut_ = false;
};
