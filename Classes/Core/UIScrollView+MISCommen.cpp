/*
 * Reads and writes single numbers of a scroll view's content inset, offset and size. Each setter
 * fetches the current struct from the view, replaces one field and hands the whole struct back.
 * Nothing is cached here, so consecutive setters each start from what the view reports at that
 * moment.
 */
#include "Core/UIScrollView+MISCommen.h"

#include "Platform/ui/UIScrollView.h"

using namespace platform::ui;

namespace MISCommen {

namespace {
// The content inset with one side replaced.
void setInsetSide(UIScrollView& view, double UIEdgeInsets::*side, double value) {
    // This is a local copy; the view learns of the change only through setContentInset.
    UIEdgeInsets inset = view.contentInset();
    // The member pointer picks the field, so one helper serves all four sides: with
    // &UIEdgeInsets::top this writes inset.top.
    inset.*side = value;
    view.setContentInset(inset);
}
} // namespace

double mis_insetTop(const UIScrollView& view) { return view.contentInset().top; }
void setMis_insetTop(UIScrollView& view, double top) { setInsetSide(view, &UIEdgeInsets::top, top); }
double mis_insetLeft(const UIScrollView& view) { return view.contentInset().left; }
void setMis_insetLeft(UIScrollView& view, double left) { setInsetSide(view, &UIEdgeInsets::left, left); }
double mis_insetBottom(const UIScrollView& view) { return view.contentInset().bottom; }
void setMis_insetBottom(UIScrollView& view, double bottom) { setInsetSide(view, &UIEdgeInsets::bottom, bottom); }
double mis_insetRight(const UIScrollView& view) { return view.contentInset().right; }
void setMis_insetRight(UIScrollView& view, double right) { setInsetSide(view, &UIEdgeInsets::right, right); }
double mis_offsetX(const UIScrollView& view) { return view.contentOffset().x; }
void setMis_offsetX(UIScrollView& view, double x) { view.setContentOffset(CGPoint{x, view.contentOffset().y}); }
double mis_offsetY(const UIScrollView& view) { return view.contentOffset().y; }
void setMis_offsetY(UIScrollView& view, double y) { view.setContentOffset(CGPoint{view.contentOffset().x, y}); }
double mis_contentWidth(const UIScrollView& view) { return view.contentSize().width; }
void setMis_contentWidth(UIScrollView& view, double width) {
    // The order is width, then height; swapped arguments would still compile.
    view.setContentSize(CGSize{width, view.contentSize().height});
}
double mis_contentHeight(const UIScrollView& view) { return view.contentSize().height; }
void setMis_contentHeight(UIScrollView& view, double height) {
    view.setContentSize(CGSize{view.contentSize().width, height});
}

} // namespace MISCommen
