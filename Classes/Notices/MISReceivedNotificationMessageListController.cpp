#include "Notices/MISReceivedNotificationMessageListController.h"

std::shared_ptr<MISReceivedNotificationMessageListController> MISReceivedNotificationMessageListController::initWithType(
    int64_t type) {
    auto page = platform::ui::create<MISReceivedNotificationMessageListController>();
    page->modelType_ = type;
    if (type == 1) page->setTitle("通知");
    else if (type == 2) page->setTitle("作业");
    else if (type == 4) page->setTitle("评价记录");
    return page;
}
