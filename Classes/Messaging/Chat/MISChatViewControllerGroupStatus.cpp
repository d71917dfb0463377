// The chat screen's answer to the delivery status of an own group send: the page of
// that message's group-send status.
#include "Messaging/Chat/MISChatViewController.h"

#include "Data/Chat/MISMessageDataHandler.h"
#include "Messaging/Chat/MISGroupMessageStatusViewController.h"

#include "Platform/ui/UINavigationController.h"

void MISChatViewController::didCheckMessageStatusGroupMessage(MISChatMessageView& view) {
    const auto& messages = MISMessageDataHandler::handler()->messageArray();
    if (view.index() < 0 || static_cast<size_t>(view.index()) >= messages.size()) return;
    auto page = MISGroupMessageStatusViewController::initWithMessage(messages[static_cast<size_t>(view.index())]);
    page->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}
