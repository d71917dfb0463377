/*
 * Builds a conversation with several groups; the receiver list comes by value and is moved in, so
 * the conversation owns it.
 */
#include "Data/Chat/MISTopicMultiGroup.h"

std::shared_ptr<MISTopicMultiGroup> MISTopicMultiGroup::initWithReceiverId(int64_t receiverId,
                                                                           std::vector<int64_t> receivers) {
    auto topic = std::make_shared<MISTopicMultiGroup>();
    topic->initTopic(receiverId, MISTopicReceiverType::Groups);
    topic->receivers = std::move(receivers);
    return topic;
}
