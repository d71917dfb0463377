#include "Contacts/MISGroupsListViewController.h"

std::shared_ptr<MISGroupsListViewController> MISGroupsListViewController::initWithGroups(
    const std::vector<std::shared_ptr<MISContactBase>>& groups, int64_t groupListType) {
    auto page = platform::ui::create<MISGroupsListViewController>();
    page->groups_ = groups;
    page->groupListType_ = groupListType;
    page->setTitle(groupListType == 0 ? "群通知" : "订阅号");
    return page;
}
