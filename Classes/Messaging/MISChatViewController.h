#pragma once
// The chat screen of one conversation. The chat data handler looks for it in the
// main page's tabs to keep the open conversation current.
#include "Shell/MISViewController.h"

class MISChatViewController : public MISViewController {
public:
    static std::shared_ptr<MISChatViewController> create();
};
