#pragma once
// The browser's loading bar: a plain view whose background colour follows its tint.
#include "Platform/ui/UIView.h"

class MISWebLoadingView : public platform::ui::UIView {
public:
    static std::shared_ptr<MISWebLoadingView> initWithFrame(const platform::ui::CGRect& frame);

    // The background colour becomes the current tint colour.
    void tintColorDidChange() override;
};
