#pragma once
// A text field that carries the model it stands for.
#include "Platform/ui/UITextField.h"

#include <any>

class XTextFeild : public platform::ui::UITextField {
public:
    static std::shared_ptr<XTextFeild> create();
    static std::shared_ptr<XTextFeild> initWithFrame(const platform::ui::CGRect& frame);

    std::any obj;
};
