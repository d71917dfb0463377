#include "Pickers/MISMessageSelectContactGroupViewController.h"

std::shared_ptr<MISMessageSelectContactGroupViewController> MISMessageSelectContactGroupViewController::create() {
    auto page = platform::ui::create<MISMessageSelectContactGroupViewController>();
    page->setTitle("发布通知");
    return page;
}

std::string MISMessageSelectContactGroupViewController::messageFromForPipeType(int64_t pipeType) {
    switch (pipeType) {
    case 2: return "通知";
    case 3: return "作业";
    case 4: return "评语";
    case 5: return "聊天";
    default: return "短信";
    }
}
