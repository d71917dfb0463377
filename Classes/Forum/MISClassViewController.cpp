#include "Forum/MISClassViewController.h"

std::shared_ptr<MISClassViewController> MISClassViewController::create() {
    auto page = platform::ui::create<MISClassViewController>();
    page->setTitle("班级圈");
    return page;
}
