#include "Forum/MISUserPageViewController.h"

#include "Core/MISSetting.h"

std::shared_ptr<MISUserPageViewController> MISUserPageViewController::initWithUserId(int64_t userId) {
    auto page = platform::ui::create<MISUserPageViewController>();
    page->userId_ = userId;
    page->isOwnPage_ = userId == MISSetting::sharedSetting()->userId;
    // Another user's page takes the name from the user information, which comes with
    // the forum's screens.
    if (page->isOwnPage_) page->setTitle("我的主页");
    return page;
}
