#pragma once
// A text view that carries the model it stands for.
#include "Platform/ui/UITextView.h"

#include <any>

class XTextView : public platform::ui::UITextView {
public:
    static std::shared_ptr<XTextView> create();
    static std::shared_ptr<XTextView> initWithFrame(const platform::ui::CGRect& frame);

    std::any obj;
};
