#pragma once
// The list of the received items of one kind (1 notices "通知", 2 homework "作业",
// 4 evaluations "评价记录"; another kind sets no title), pushed with the tab bar hidden.
//
// Until the received notices list is built, the page shows its title and an empty list
// and keeps its kind; the rows, paging and deletion come with that list.
#include "Shell/MISTableViewController.h"

#include <cstdint>
#include <memory>

class MISReceivedNotificationMessageListController : public MISTableViewController {
public:
    static std::shared_ptr<MISReceivedNotificationMessageListController> initWithType(int64_t type);

    int64_t modelType() const { return modelType_; }

private:
    int64_t modelType_ = 0;
};
