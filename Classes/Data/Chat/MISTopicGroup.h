#pragma once
// The conversation of a class (type 0) or of a custom group (type 1); its receivers
// are the group's members as the contact data handler holds them.
#include "Data/Chat/MISTopic.h"

class MISTopicGroup : public MISTopic {
public:
    static std::shared_ptr<MISTopicGroup> initWithReceiverId(int64_t receiverId, MISTopicReceiverType receiverType);

    // The user id of every member of the group, soft-deleted ones included; none
    // when the contact data handler knows no such group.
    std::vector<int64_t> getContactIds() const override;
};
