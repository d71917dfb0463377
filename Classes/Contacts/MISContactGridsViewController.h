#pragma once
// The page with every member of a chat conversation as a grid of avatars, titled with the
// conversation's title; the chat details page opens it from its all-members row.
//
// Until the chat member grid is built, the page shows its title and an empty page and
// keeps its conversation: the grid, its profile taps and the following of renames come
// with that page.
#include "Shell/MISViewController.h"

#include <memory>

class MISTopic;

class MISContactGridsViewController : public MISViewController {
public:
    static std::shared_ptr<MISContactGridsViewController> initWithTopic(const std::shared_ptr<MISTopic>& topic);

    const std::shared_ptr<MISTopic>& topic() const { return topic_; }

private:
    std::shared_ptr<MISTopic> topic_;
};
