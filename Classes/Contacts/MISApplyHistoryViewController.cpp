#include "Contacts/MISApplyHistoryViewController.h"

std::shared_ptr<MISApplyHistoryViewController> MISApplyHistoryViewController::create() {
    auto page = platform::ui::create<MISApplyHistoryViewController>();
    page->setTitle("新联系人");
    return page;
}
