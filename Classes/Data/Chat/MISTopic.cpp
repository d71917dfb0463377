/*
 * Sets up a conversation, files messages into it and keeps its unread count in step with its
 * stored row. The factories of the derived conversations run the same initTopic on their own
 * objects, and addMsg raises the count through setUnReadMsg, which also writes it to the store.
 * Title fitting uses no conversation state.
 */
#include "Data/Chat/MISTopic.h"

#include "Core/Utils.h"
#include "Data/Chat/MISMessage.h"
#include "Platform/ui/UIFont.h"
#include "Store/MISSQLiteHandler.h"

#include <algorithm>

std::shared_ptr<MISTopic> MISTopic::initWithReceiverId(int64_t receiverId, MISTopicReceiverType receiverType) {
    auto topic = std::make_shared<MISTopic>();
    topic->initTopic(receiverId, receiverType);
    return topic;
}

void MISTopic::initTopic(int64_t receiverId, MISTopicReceiverType receiverType) {
    mMsgs.clear();
    mReceiverId = receiverId;
    mReceiverType = receiverType;
    mCreateTime = platform::Date::now();
    mLatestRecTime = mCreateTime;
    mTopicId = -1;
}

void MISTopic::setUnReadMsg(int32_t count) {
    if (count == unReadMsg_) return;
    unReadMsg_ = count;
    MISSQLiteHandler::handler()->updateTopicWithUnReadCount(count, mTopicId);
}

void MISTopic::addMsg(const std::shared_ptr<MISMessage>& message, bool isUnread, bool isLater) {
    if (!message) return;
    auto same = std::find_if(mMsgs.begin(), mMsgs.end(),
                             [&](const std::shared_ptr<MISMessage>& listed) { return listed && listed->isEqual(*message); });
    if (isLater) {
        // The erase has to come before the insert, which would invalidate `same`; together they
        // move a repeated message to the front as the new object.
        if (same != mMsgs.end()) mMsgs.erase(same);
        mMsgs.insert(mMsgs.begin(), message);
    } else if (same == mMsgs.end()) {
        mMsgs.push_back(message);
    }
    message->mTopicId = mTopicId;
    // A message without a receive time leaves the sort key alone, as does an older one: the key
    // only moves forward.
    if (message->mRecvTime && *message->mRecvTime > mLatestRecTime) mLatestRecTime = *message->mRecvTime;
    if (isUnread) setUnReadMsg(unReadMsg_ + 1);
}

std::vector<int64_t> MISTopic::getContactIds() const { return {mReceiverId}; }

std::string MISTopic::titleFittedToWidth(std::string_view title, float maxWidth, std::string_view mark) {
    const int32_t drop = Utils::getIndentWithOriginString(title, platform::ui::UIFont::boldSystemFontOfSize(15), maxWidth);
    if (drop <= 0) return std::string(title);
    // The count may exceed the title's length: nothing is then kept but the mark.
    const size_t length = Utils::utf16Length(title);
    // With 10 units, a drop of 3 keeps 7 and a drop of 12 keeps 0; comparing first stops the
    // unsigned subtraction from wrapping round.
    const size_t keep = static_cast<size_t>(drop) >= length ? 0 : length - static_cast<size_t>(drop);
    // The prefix can be shorter than `keep`, since a surrogate pair is not split: a leading pair
    // with `keep` 1 gives nothing, and without a mark the loop below goes on to 2 units.
    std::string kept = Utils::utf16Prefix(title, keep);
    // Without a mark, the first character stays: a conversation stored with an empty
    // title would be left out of the next rebuild.
    for (size_t units = keep + 1; kept.empty() && mark.empty() && units <= length; ++units)
        kept = Utils::utf16Prefix(title, units);
    return kept + std::string(mark);
}
