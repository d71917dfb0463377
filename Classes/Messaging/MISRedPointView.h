#pragma once
// A plain 10-point red dot, hidden until its user shows it. Made by init it centres a
// 10-point dot in whatever size its constraints or frame give it; made for the tab bar
// it is itself the 10 × 10 dot, placed by frame.
#include "Platform/ui/UIView.h"

#include <memory>

class MISRedPointView : public platform::ui::UIView {
public:
    static std::shared_ptr<MISRedPointView> create();
    // A view made for constraints (no autoresizing mask translated).
    static std::shared_ptr<MISRedPointView> autoLayoutRedPointView();
    static std::shared_ptr<MISRedPointView> initForTabBar();
    void initialize() override;

    // The centred dot; none in the tab-bar form.
    const std::shared_ptr<platform::ui::UIView>& bgView() const { return bgView_; }

private:
    std::shared_ptr<platform::ui::UIView> bgView_;
};
