#pragma once
// The flower records page: the little red flowers a parent's child was given. Made here
// with its parent id only; its list is built by the teaching and flower records work.
#include "Shell/MISTableViewController.h"

#include <cstdint>
#include <memory>

class MISFlowerInfoViewController : public MISTableViewController {
public:
    static std::shared_ptr<MISFlowerInfoViewController> initWithParentId(int64_t parentId);

    // The parent whose flowers the page lists.
    int64_t parentId() const { return parentId_; }

private:
    int64_t parentId_ = 0;
};
