#pragma once
// The details page of the open conversation. Until its sections (name, members, pin,
// clear history) are built, it is an empty page titled "聊天详情" for a one-to-one chat
// and "通知详情" for every other conversation, keeping the conversation it shows.
#include "Shell/MISTableViewController.h"

#include <memory>

class MISTopic;

class MISChatDetailViewController : public MISTableViewController {
public:
    // Shows the chat data handler's open conversation.
    static std::shared_ptr<MISChatDetailViewController> create();

    std::shared_ptr<MISTopic> topic;
    bool isPersonalType = false;
};
