/*
 * Builds class and custom group conversations, whose receivers are looked up in the contact data
 * handler at each call, so a change of membership shows at the next one.
 */
#include "Data/Chat/MISTopicGroup.h"

#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactGroup.h"
#include "Data/Contacts/MISContactUser.h"

std::shared_ptr<MISTopicGroup> MISTopicGroup::initWithReceiverId(int64_t receiverId,
                                                                 MISTopicReceiverType receiverType) {
    auto topic = std::make_shared<MISTopicGroup>();
    topic->initTopic(receiverId, receiverType);
    return topic;
}

std::vector<int64_t> MISTopicGroup::getContactIds() const {
    std::vector<int64_t> ids;
    // The conversation kind doubles as the group type here: 0 for a class, 1 for a custom group.
    auto group = MISContactDataHandler::handler()->getGroup(mReceiverId, static_cast<int32_t>(mReceiverType));
    if (!group) return ids;
    for (const auto& user : group->allUsers)
        if (user) ids.push_back(user->contactID);
    return ids;
}
