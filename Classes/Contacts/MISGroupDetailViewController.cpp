#include "Contacts/MISGroupDetailViewController.h"

#include "Data/Contacts/MISContactGroup.h"

std::shared_ptr<MISGroupDetailViewController> MISGroupDetailViewController::initWithGroup(
    const std::shared_ptr<MISContactGroup>& group) {
    auto page = platform::ui::create<MISGroupDetailViewController>();
    page->group_ = group;
    if (group) page->setTitle(group->groupName);
    return page;
}
