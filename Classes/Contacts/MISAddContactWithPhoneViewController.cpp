#include "Contacts/MISAddContactWithPhoneViewController.h"

std::shared_ptr<MISAddContactWithPhoneViewController> MISAddContactWithPhoneViewController::create() {
    auto page = platform::ui::create<MISAddContactWithPhoneViewController>();
    page->setTitle("查找号码");
    return page;
}
