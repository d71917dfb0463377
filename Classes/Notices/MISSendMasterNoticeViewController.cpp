#include "Notices/MISSendMasterNoticeViewController.h"

std::shared_ptr<MISSendMasterNoticeViewController> MISSendMasterNoticeViewController::initWithControllerType(int8_t type) {
    auto page = platform::ui::create<MISSendMasterNoticeViewController>();
    page->controllerType_ = type;
    page->setTitle(type == 2 ? "发通知" : type == 3 ? "发作业" : "发评价");
    return page;
}
