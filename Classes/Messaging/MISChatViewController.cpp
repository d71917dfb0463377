/*
 * Makes the chat page through the platform's factory, adding no set-up.
 */
#include "Messaging/MISChatViewController.h"

std::shared_ptr<MISChatViewController> MISChatViewController::create() {
    return platform::ui::create<MISChatViewController>();
}
