/*
 * Hands out shared text views; either factory leaves obj without a value.
 */
#include "Shell/XTextView.h"

std::shared_ptr<XTextView> XTextView::create() { return platform::ui::create<XTextView>(); }

std::shared_ptr<XTextView> XTextView::initWithFrame(const platform::ui::CGRect& frame) {
    auto v = create();
    v->setFrame(frame);
    return v;
}
