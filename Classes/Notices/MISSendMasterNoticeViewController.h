#pragma once
// The home page of one kind of school message, pushed by the message tab with the tab
// bar hidden: controller type 2 the notices ("发通知"), 3 the homework ("发作业"), any
// other value the evaluations ("发评价").
//
// Until the notice home page is built, the page shows the title of its kind and keeps
// the controller type; the recipient tree and the sent records come with that page.
#include "Shell/MISViewController.h"

#include <cstdint>
#include <memory>

class MISSendMasterNoticeViewController : public MISViewController {
public:
    static std::shared_ptr<MISSendMasterNoticeViewController> initWithControllerType(int8_t type);

    int8_t controllerType() const { return controllerType_; }

private:
    int8_t controllerType_ = 0;
};
