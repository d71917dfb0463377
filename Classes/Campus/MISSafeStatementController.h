#pragma once
// The location disclaimer "免责声明", presented as the first page of a stack of its own;
// its block runs once the user accepts.
//
// Until the care pages of the campus tab are built, the page shows its title and keeps
// the block; the disclaimer text and its accept button come with those pages.
#include "Shell/MISViewController.h"

#include <functional>
#include <memory>

class MISSafeStatementController : public MISViewController {
public:
    static std::shared_ptr<MISSafeStatementController> create();

    const std::function<void()>& block() const { return block_; }
    void setBlock(std::function<void()> block) { block_ = std::move(block); }

private:
    std::function<void()> block_;
};
