/*
 * Builds conversations with several contacts and the titles they are listed under.
 */
#include "Data/Chat/MISTopicMulti.h"

#include "Data/Contacts/MISContactBase.h"

std::shared_ptr<MISTopicMulti> MISTopicMulti::initWithReceiverId(int64_t receiverId, std::vector<int64_t> receivers) {
    auto topic = std::make_shared<MISTopicMulti>();
    topic->initTopic(receiverId, MISTopicReceiverType::Contacts);
    topic->receivers = std::move(receivers);
    return topic;
}

std::string MISTopicMulti::titleWithFirstReceiver(const MISContactBase& first) {
    // Adding "等" before the fitting makes it count towards the width; a title that is too long
    // loses it with the cut and gets it back as the default mark.
    return titleFittedToWidth(first.displayName().value_or("") + "等", kTitleWidth);
}
