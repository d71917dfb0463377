// The chat data handler: its creation with its observers, the open conversation's
// message list, and the notifications it answers.
#include "Data/Chat/MISMessageDataHandler.h"

#include "Core/Notifications.h"
#include "Core/Utils.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactUser.h"
#include "Messaging/Chat/MISChatViewController.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Singletons.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UITabBarController.h"
#include "Platform/ui/UIWindow.h"
#include "Protocol/Contacts/MISContactAliasModifyProtocol.h"
#include "Protocol/MISMessageHandler.h"
#include "Store/MISSQLiteHandler.h"

#include <algorithm>
#include <any>

std::shared_ptr<MISMessageDataHandler> MISMessageDataHandler::handler() {
    return platform::Singletons::get<MISMessageDataHandler>([] { return create(); });
}

std::shared_ptr<MISMessageDataHandler> MISMessageDataHandler::create() {
    auto made = std::make_shared<MISMessageDataHandler>();
    Notifications::observe(made, {
        {MISNotifyDeleteGroup, &MISMessageDataHandler::updateTopicWithNotication},
        {MISNotifyModifyContactAlias, &MISMessageDataHandler::updateTopicWithNotication},
        {MISNotifyContactUpdate, &MISMessageDataHandler::updateTopicWithNotication},
        {MISNotifyDeleteContact, &MISMessageDataHandler::contactDelete},
        {MISNotifyMessageUpdate, &MISMessageDataHandler::messageUpdateNotify},
        {MISNotifySynHistoryMessage, &MISMessageDataHandler::synHistoryMessage},
    });
    return made;
}

MISMessageDataHandler::~MISMessageDataHandler() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

void MISMessageDataHandler::setMessageArray(const std::vector<std::shared_ptr<MISMessage>>& messages) {
    if (&messages == &messageArray_) return;
    messageArray_.assign(messages.rbegin(), messages.rend());
}

// ---- Observers ----------------------------------------------------------------------------

void MISMessageDataHandler::updateTopicWithNotication(const platform::Notification& notification) {
    // An alias change retitles the changed contact's conversation, but only while the
    // open conversation is itself a one-contact conversation.
    if (auto reply = Notifications::replyOf<MISContactAliasModifyProtocol>(notification);
        reply && topic && topic->mReceiverType == MISTopicReceiverType::Contact) {
        const int64_t topicId = getTopicIdFromDBWithContactRelaId(reply->contactId);
        // An alias taken away leaves the registered name, as for a new conversation:
        // an empty title would leave the conversation out of the rebuild below.
        std::string title = reply->alias;
        if (title.empty())
            if (auto contact = MISContactDataHandler::handler()->getContactByRelaID(reply->contactId))
                title = contact->contactName;
        if (auto changed = getTopicWithTopicId(topicId); changed && !title.empty()) {
            changed->mTopicTilte = title;
            MISSQLiteHandler::handler()->updateTopicWithNameTopicId(title, topicId);
        }
    }
    loadTopics();
    // Contacts now known may have sent messages that were kept without a conversation.
    if (notification.name == MISNotifyContactUpdate) fileParkedMessages();
    Notifications::post(MISNotifyMessageUpdate);
}

void MISMessageDataHandler::contactDelete(const platform::Notification&) {
    loadTopics();
    Notifications::post(MISNotifyMessageUpdate);
}

bool MISMessageDataHandler::isChatScreenOpen() {
    auto delegate = Utils::appDeletegate();
    auto tabs = delegate && delegate->window
                    ? std::dynamic_pointer_cast<platform::ui::UITabBarController>(delegate->window->rootViewController())
                    : nullptr;
    if (!tabs) return false;
    // The message tab and the campus tab are the ones that open chats.
    const auto& pages = tabs->viewControllers();
    for (size_t index : {size_t{1}, size_t{2}}) {
        if (index >= pages.size()) continue;
        auto navigation = std::dynamic_pointer_cast<platform::ui::UINavigationController>(pages[index]);
        if (!navigation) continue;
        const auto& stack = navigation->viewControllers();
        if (std::any_of(stack.begin(), stack.end(), [](const auto& page) {
                return std::dynamic_pointer_cast<MISChatViewController>(page) != nullptr;
            }))
            return true;
    }
    return false;
}

void MISMessageDataHandler::messageUpdateNotify(const platform::Notification& notification) {
    auto changed = Notifications::replyOf<MISTopic>(notification);
    if (!changed || !topic || changed->mTopicId != topic->mTopicId) return;
    if (!isChatScreenOpen()) return;
    // The conversation on screen: what was filed into it is read at once.
    setMessageArray(topic->mMsgs);
    clearTopicUnreadMsg(topic);
    Notifications::post(MISChatMessageRefreshNotify);
}
