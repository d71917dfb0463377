#pragma once
// The conversation with several contacts (type 200); its receivers are kept in
// topic_receiver_table.
#include "Data/Chat/MISTopic.h"

class MISTopicMulti : public MISTopic {
public:
    // receiverId: -1 for a new conversation, its own conversation id when rebuilt
    // from the store.
    static std::shared_ptr<MISTopicMulti> initWithReceiverId(int64_t receiverId, std::vector<int64_t> receivers);

    // The user ids of the receivers.
    std::vector<int64_t> receivers;

    std::vector<int64_t> getContactIds() const override { return receivers; }
};
