#pragma once
// Pull-to-refresh, a subview of a table: refreshing, begin/end, value-changed when a
// person pulls (the driver's pullToRefresh).
#include "Platform/ui/UIControl.h"

#include <string>

namespace platform::ui {

class UIRefreshControl : public UIControl {
public:
    static std::shared_ptr<UIRefreshControl> create();

    bool isRefreshing() const { return refreshing_; }
    void beginRefreshing() { refreshing_ = true; }
    void endRefreshing() { refreshing_ = false; }
    const std::string& attributedTitle() const { return title_; }
    void setAttributedTitle(const std::string& title) { title_ = title; }

    void didMoveToSuperview() override;
    void describe(Description& d) const override;

    // A person pulled far enough: refreshing, then value-changed.
    void userPulledInternal();

private:
    bool refreshing_ = false;
    std::string title_;
};

} // namespace platform::ui
