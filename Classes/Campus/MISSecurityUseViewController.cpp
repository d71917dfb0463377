#include "Campus/MISSecurityUseViewController.h"

std::shared_ptr<MISSecurityUseViewController> MISSecurityUseViewController::create() {
    auto page = platform::ui::create<MISSecurityUseViewController>();
    page->setTitle("安全使用");
    return page;
}
