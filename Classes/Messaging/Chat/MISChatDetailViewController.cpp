#include "Messaging/Chat/MISChatDetailViewController.h"

#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISTopic.h"

#include "Platform/ui/Create.h"

std::shared_ptr<MISChatDetailViewController> MISChatDetailViewController::create() {
    auto page = platform::ui::create<MISChatDetailViewController>();
    page->topic = MISMessageDataHandler::handler()->topic;
    page->isPersonalType = page->topic && page->topic->mReceiverType == MISTopicReceiverType::Contact;
    page->setTitle(page->isPersonalType ? "聊天详情" : "通知详情");
    return page;
}
