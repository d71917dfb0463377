#include "Shell/Settings/MISFlowerInfoViewController.h"

std::shared_ptr<MISFlowerInfoViewController> MISFlowerInfoViewController::initWithParentId(int64_t parentId) {
    auto vc = platform::ui::create<MISFlowerInfoViewController>();
    vc->parentId_ = parentId;
    // The records list, its title and paging come with the flower records work.
    return vc;
}
