#include "Pickers/MISMessageSingleSelectContactUserViewController.h"

std::shared_ptr<MISMessageSingleSelectContactUserViewController> MISMessageSingleSelectContactUserViewController::create() {
    auto page = platform::ui::create<MISMessageSingleSelectContactUserViewController>();
    page->setTitle("选择接收对象");
    return page;
}
