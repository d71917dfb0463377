/*
 * Builds labels through the platform's factory, with obj empty until a caller sets it.
 */
#include "Shell/XLable.h"

std::shared_ptr<XLable> XLable::create() { return platform::ui::create<XLable>(); }

std::shared_ptr<XLable> XLable::initWithFrame(const platform::ui::CGRect& frame) {
    auto l = create();
    l->setFrame(frame);
    return l;
}
