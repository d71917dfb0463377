#pragma once
// The conversation with several contacts (type 200); its receivers are kept in
// topic_receiver_table.
#include "Data/Chat/MISTopic.h"

class MISContactBase;

class MISTopicMulti : public MISTopic {
public:
    // receiverId: -1 for a new conversation, its own conversation id when rebuilt
    // from the store.
    static std::shared_ptr<MISTopicMulti> initWithReceiverId(int64_t receiverId, std::vector<int64_t> receivers);

    // The user ids of the receivers.
    std::vector<int64_t> receivers;

    std::vector<int64_t> getContactIds() const override { return receivers; }

    // The title of a several-contact conversation: the name its first receiver is
    // shown with (the alias, else the registered name) and "等", fitted to the width
    // of the session list's title.
    static std::string titleWithFirstReceiver(const MISContactBase& first);
    static constexpr float kTitleWidth = 98;
};
