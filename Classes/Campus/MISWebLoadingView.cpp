/*
 * Makes a plain bar view and, once the base class has handled a tint change, copies the new tint
 * into its background; creation itself sets no colour.
 */
#include "Campus/MISWebLoadingView.h"

std::shared_ptr<MISWebLoadingView> MISWebLoadingView::initWithFrame(const platform::ui::CGRect& frame) {
    auto view = platform::ui::create<MISWebLoadingView>();
    view->setFrame(frame);
    return view;
}

void MISWebLoadingView::tintColorDidChange() {
    UIView::tintColorDidChange();
    setBackgroundColor(tintColor());
}
