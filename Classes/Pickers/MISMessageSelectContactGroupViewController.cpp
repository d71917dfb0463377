#include "Pickers/MISMessageSelectContactGroupViewController.h"

std::shared_ptr<MISMessageSelectContactGroupViewController> MISMessageSelectContactGroupViewController::create() {
    auto page = platform::ui::create<MISMessageSelectContactGroupViewController>();
    page->setTitle("发布通知");
    return page;
}
