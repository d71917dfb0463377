#pragma once
// The root view of a container controller (navigation, tab bar): it asks its
// controller to place the child views and bars whenever it lays out.
#include "Platform/ui/UIView.h"

namespace platform::ui {

class UIContainerView : public UIView {
public:
    void layoutSubviews() override;
    void describe(Description& d) const override;
};

} // namespace platform::ui
