#pragma once
// The delivery state of a sent message for one of its receivers (one row of
// message_state_table).
#include <cstdint>
#include <memory>

// `msgState` codes, stored in message_state.
enum class MISReceiverState : int64_t {
    Sending = 0,  // the message is being sent (or sent again)
    Accepted = 1, // the server acknowledged the send request
    Failed = 2,   // the network was unreachable when the send started; a stored 0 reads back as 2
    Sent = 3,     // the server's report: sent to the receiver (in the store only)
    Received = 4, // the server's report: the receiver has it (in the store only)
    NoAck = 6,    // no acknowledgement within 60 s
};

class MISMessageRecevier {
public:
    static std::shared_ptr<MISMessageRecevier> create() { return std::make_shared<MISMessageRecevier>(); }

    // The local id of the message.
    int64_t msgId = 0;
    // The server id of this receiver's copy (the terminate id of the acknowledgement);
    // 0 until acknowledged.
    int64_t sessionID = 0;
    // The receiver's user id (the group id in a conversation with several groups).
    int64_t receiverId = 0;
    MISReceiverState msgState = MISReceiverState::Sending;
};
