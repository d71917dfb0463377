#pragma once
// A button that carries the model it stands for (a topic of a delete button, the
// contact of an avatar), set by the screen or cell and read back in the action.
#include "Platform/ui/UIButton.h"

#include <any>

class XButton : public platform::ui::UIButton {
public:
    static std::shared_ptr<XButton> create();
    static std::shared_ptr<XButton> initWithFrame(const platform::ui::CGRect& frame);

    std::any obj;
};
