#pragma once
// A numeric red badge. Stand-in of the message list's own badge: only the settings row
// with a badge (which no screen makes) uses it, so it holds no more than that row needs:
// a red pill with the number in white, hidden while the number is 0.
#include "Platform/ui/UIView.h"

#include <cstdint>
#include <memory>

namespace platform::ui {
class UILabel;
}

class MISBadgeView : public platform::ui::UIView {
public:
    // A badge made for constraints (no autoresizing mask translated).
    static std::shared_ptr<MISBadgeView> autoLayoutBadgeView();
    void initialize() override;

    int64_t badgeNumber() const { return badgeNumber_; }
    void setBadgeNumber(int64_t number);

    // The number's width plus 10, at least 20 wide; 20 high.
    platform::ui::CGSize intrinsicContentSize() const override;
    void layoutSubviews() override;

private:
    std::shared_ptr<platform::ui::UILabel> numberLabel_;
    int64_t badgeNumber_ = 0;
};
