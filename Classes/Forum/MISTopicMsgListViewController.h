#pragma once
// The comment notices of one forum ("消息"), opened from the feed's notice bar and
// pushed with the tab bar hidden.
//
// Until the forum's notice screens are built, the page shows its title and an empty
// list; it keeps the forum it was opened for.
#include "Shell/MISTableViewController.h"

#include <memory>

class MISForum;

class MISTopicMsgListViewController : public MISTableViewController {
public:
    static std::shared_ptr<MISTopicMsgListViewController> initWithForum(const std::shared_ptr<MISForum>& forum);

    const std::shared_ptr<MISForum>& forum() const { return forum_; }

private:
    std::shared_ptr<MISForum> forum_;
};
