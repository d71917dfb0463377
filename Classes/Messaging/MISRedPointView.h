#pragma once
// A small red dot. Stand-in of the message list's own dot: only the settings row with a
// badge (which no screen makes) uses it, so it is no more than a red circle that fits the
// size its constraints give it.
#include "Platform/ui/UIView.h"

#include <memory>

class MISRedPointView : public platform::ui::UIView {
public:
    // A dot made for constraints (no autoresizing mask translated).
    static std::shared_ptr<MISRedPointView> autoLayoutRedPointView();
    void initialize() override;

    // 10 × 10.
    platform::ui::CGSize intrinsicContentSize() const override { return platform::ui::CGSize{10, 10}; }
    // Round at any size.
    void layoutSubviews() override;
};
