#pragma once
// The conversation with several groups (type 300). Nothing creates a new one; they
// exist only when the store already holds them. Its receivers are kept in
// topic_receiver_table.
#include "Data/Chat/MISTopic.h"

class MISTopicMultiGroup : public MISTopic {
public:
    // receiverId: the conversation's own id, as it is rebuilt from the store.
    static std::shared_ptr<MISTopicMultiGroup> initWithReceiverId(int64_t receiverId, std::vector<int64_t> receivers);

    // The group ids of the receivers.
    std::vector<int64_t> receivers;

    std::vector<int64_t> getContactIds() const override { return receivers; }
};
