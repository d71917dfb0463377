// The history paging of the chat data handler: older messages of the open
// conversation, a page at a time from the store, and from the conversation's cloud
// session once the store runs short.
#include "Data/Chat/MISMessageDataHandler.h"

#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageRecevier.h"
#include "Data/Chat/MISSyncSessionManager.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Chat/SessionInfo.h"
#include "Platform/NotificationCenter.h"
#include "Protocol/Chat/MISSyncCloudMessageProtocol.h"
#include "Protocol/MISMessageHandler.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include <algorithm>
#include <cstdint>

int64_t MISMessageDataHandler::loadMoreMsg(const std::shared_ptr<MISTopic>& t) {
    if (!t) return 0;
    // The conversation's messages mirror the store's newest-first order, so the ones
    // held are the ones to skip.
    const auto offset = static_cast<int32_t>(std::min<size_t>(t->mMsgs.size(), INT32_MAX));
    std::vector<std::shared_ptr<MISMessage>> page;
    auto rs = MISSQLiteHandler::handler()->queryMessageWithTopicId(t->mTopicId, offset);
    while (rs && rs->next()) {
        auto message = messageWithRow(*rs);
        loadMessageState(message);
        messageCahe[message->msgId] = message;
        page.push_back(message);
    }
    if (rs) rs->close();
    t->mMsgs.insert(t->mMsgs.end(), page.begin(), page.end());
    return static_cast<int64_t>(page.size());
}

void MISMessageDataHandler::fetchLoadMoreMessages() {
    if (!topic) return;
    auto t = topic;
    const int64_t loaded = loadMoreMsg(t);
    auto showAtOnce = [&] {
        setMessageArray(t->mMsgs);
        platform::NotificationCenter::defaultCenter().postNotificationName(MISChatMessageLoadMoreNotify, loaded);
    };
    if (loaded >= kHistoryPageSize) return showAtOnce();

    // The cloud session filed into this conversation. A conversation not stored yet
    // (-1) has none: sessions that no message was filed from hold -1 too.
    auto manager = MISSyncSessionManager::instance();
    std::shared_ptr<SessionInfo> session;
    int64_t index = 0;
    if (t->mTopicId >= 1) {
        for (size_t i = 0; i < manager->sessions.size(); ++i) {
            if (manager->sessions[i] && manager->sessions[i]->topicId == t->mTopicId) {
                session = manager->sessions[i];
                index = static_cast<int64_t>(i);
                break;
            }
        }
    }
    if (!session) return showAtOnce();

    // The ids the server's messages are filed by (sessions read from the store have
    // none). A class, custom-group or one-contact conversation names its session by its
    // own receiver: the receivers of a message sent to a class are its members, and a
    // received message has none, either of which would leave the user's own messages
    // of the page with nowhere to go.
    const bool namesItsSession = t->mReceiverType == MISTopicReceiverType::Class ||
                                 t->mReceiverType == MISTopicReceiverType::Group ||
                                 t->mReceiverType == MISTopicReceiverType::Contact;
    const bool isGroup =
        t->mReceiverType == MISTopicReceiverType::Class || t->mReceiverType == MISTopicReceiverType::Group;
    if (t->mMsgs.empty()) {
        // Only a class or custom group is asked for with nothing to go by.
        if (!isGroup) return showAtOnce();
        if (session->receiverIds.empty()) session->receiverIds = {t->mReceiverId};
    } else if (session->receiverIds.empty()) {
        if (namesItsSession) {
            session->receiverIds = {t->mReceiverId};
        } else if (const auto& oldest = t->mMsgs.back()) {
            for (const auto& receiver : oldest->mReceivers)
                if (receiver) session->receiverIds.push_back(receiver->receiverId);
        }
    }

    messageCount = static_cast<int64_t>(messageArray_.size());
    manager->syncIndex = index;
    auto request = MISSyncCloudMessageProtocol::create();
    request->sessionIndex = session->sessionIndex;
    request->sessionType = session->sessionType;
    request->isAscending = 0;
    request->length = static_cast<int8_t>(kHistoryPageSize);
    if (!t->mMsgs.empty() && t->mMsgs.back()) request->date = t->mMsgs.back()->mRecvTime;
    // The store's page waits for the server's, to be shown with it; alone, on the next
    // turn, when the request cannot go out, when the connection closes before the
    // server's page comes, and when the server does not answer in time.
    historyTopic_ = t.get();
    MISMessageHandler::handler()->syncHistoryCloudMessage(request, historyWait_, [this] {
        // No reply will come that the next 0x2113 could be taken for.
        MISMessageHandler::handler()->isSyncHistoryMessage = false;
        // Not "nothing older": the pull stays for another try.
        showHistoryPage(MISChatMessageHistoryLostNotify);
    });
}

void MISMessageDataHandler::synHistoryMessage(const platform::Notification&) {
    // A page whose pull ended already (lost, or a later pull took its place) is filed
    // and waits in the store for the next pull.
    if (!MISMessageHandler::handler()->isAnswerTo(historyWait_)) return;
    historyWait_.end();
    showHistoryPage(MISChatMessageLoadMoreNotify);
}

void MISMessageDataHandler::showHistoryPage(std::string_view name) {
    auto asker = historyTopic_.lock();
    historyTopic_.reset();
    // The chat now open may be another one: its screen did not pull.
    if (!topic || asker != topic.get()) return;
    setMessageArray(topic->mMsgs);
    const int64_t added = static_cast<int64_t>(topic->mMsgs.size()) - messageCount;
    platform::NotificationCenter::defaultCenter().postNotificationName(name, added);
}
