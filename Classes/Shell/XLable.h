#pragma once
// A label that carries the model it stands for, and may become first responder (so a
// menu can be shown over it).
#include "Platform/ui/UILabel.h"

#include <any>

class XLable : public platform::ui::UILabel {
public:
    static std::shared_ptr<XLable> create();
    static std::shared_ptr<XLable> initWithFrame(const platform::ui::CGRect& frame);

    bool canBecomeFirstResponder() const override { return true; }
    bool canResignFirstResponder() const override { return true; }

    std::any obj;
};
