#include "Contacts/MISContactGridsViewController.h"

#include "Data/Chat/MISTopic.h"

std::shared_ptr<MISContactGridsViewController> MISContactGridsViewController::initWithTopic(
    const std::shared_ptr<MISTopic>& topic) {
    auto page = platform::ui::create<MISContactGridsViewController>();
    page->topic_ = topic;
    if (topic) page->setTitle(topic->mTopicTilte);
    return page;
}
