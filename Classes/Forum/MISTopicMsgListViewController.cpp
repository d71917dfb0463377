#include "Forum/MISTopicMsgListViewController.h"

std::shared_ptr<MISTopicMsgListViewController> MISTopicMsgListViewController::initWithForum(
    const std::shared_ptr<MISForum>& forum) {
    auto page = platform::ui::create<MISTopicMsgListViewController>();
    page->forum_ = forum;
    page->setTitle("消息");
    return page;
}
