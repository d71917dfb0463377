// The chat screen's answer to the delivery status of an own group send: the page of
// that message's group-send status.
#include "Messaging/Chat/MISChatViewController.h"

#include "Messaging/Chat/MISGroupMessageStatusViewController.h"

#include "Platform/ui/UINavigationController.h"

void MISChatViewController::didCheckMessageStatusGroupMessage(MISChatMessageView& view) {
    auto message = messageInConversation(view.message());
    if (!message) return;
    auto page = MISGroupMessageStatusViewController::initWithMessage(message);
    page->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}
