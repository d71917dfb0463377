/*
 * Builds text fields by one path: the framed factory calls create, then sets the frame.
 */
#include "Shell/XTextFeild.h"

std::shared_ptr<XTextFeild> XTextFeild::create() { return platform::ui::create<XTextFeild>(); }

std::shared_ptr<XTextFeild> XTextFeild::initWithFrame(const platform::ui::CGRect& frame) {
    auto f = create();
    f->setFrame(frame);
    return f;
}
