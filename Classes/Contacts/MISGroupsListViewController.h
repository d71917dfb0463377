#pragma once
// The list of custom groups ("群通知", list type 0) or of followed public accounts
// ("订阅号", any other type), made with the rows to show.
//
// Until the group-notice and subscription lists are built, the page shows its title
// and an empty page and keeps what it was given: the rows, the search and the
// deletion come with that page.
#include "Shell/MISViewController.h"

#include <cstdint>
#include <memory>
#include <vector>

class MISContactBase;

class MISGroupsListViewController : public MISViewController {
public:
    static std::shared_ptr<MISGroupsListViewController> initWithGroups(
        const std::vector<std::shared_ptr<MISContactBase>>& groups, int64_t groupListType);

    const std::vector<std::shared_ptr<MISContactBase>>& groups() const { return groups_; }
    int64_t groupListType() const { return groupListType_; }

private:
    std::vector<std::shared_ptr<MISContactBase>> groups_;
    int64_t groupListType_ = 0;
};
