/*
 * Creates XButton objects, with the frame set after creation when one is given.
 */
#include "Shell/XButton.h"

std::shared_ptr<XButton> XButton::create() { return platform::ui::create<XButton>(); }

std::shared_ptr<XButton> XButton::initWithFrame(const platform::ui::CGRect& frame) {
    auto b = create();
    b->setFrame(frame);
    return b;
}
