/*
 * Declares free functions in getter and setter pairs, used like properties of a scroll view. They
 * take the view by reference, so the caller must have a live view and there is no null case.
 * Setters return nothing; the matching getter tells what the view holds afterwards.
 */
#pragma once
// The app's scroll-view category (UIScrollView(MISCommen)): one component of the
// content inset, offset or size read or written with the others kept.
namespace platform::ui {
// A forward declaration is enough because only references appear below, which keeps the full view
// header out of every includer.
class UIScrollView;
}

namespace MISCommen {

double mis_insetTop(const platform::ui::UIScrollView& view);
void setMis_insetTop(platform::ui::UIScrollView& view, double top);
double mis_insetLeft(const platform::ui::UIScrollView& view);
void setMis_insetLeft(platform::ui::UIScrollView& view, double left);
double mis_insetBottom(const platform::ui::UIScrollView& view);
void setMis_insetBottom(platform::ui::UIScrollView& view, double bottom);
double mis_insetRight(const platform::ui::UIScrollView& view);
void setMis_insetRight(platform::ui::UIScrollView& view, double right);
double mis_offsetX(const platform::ui::UIScrollView& view);
void setMis_offsetX(platform::ui::UIScrollView& view, double x);
double mis_offsetY(const platform::ui::UIScrollView& view);
void setMis_offsetY(platform::ui::UIScrollView& view, double y);
double mis_contentWidth(const platform::ui::UIScrollView& view);
void setMis_contentWidth(platform::ui::UIScrollView& view, double width);
double mis_contentHeight(const platform::ui::UIScrollView& view);
void setMis_contentHeight(platform::ui::UIScrollView& view, double height);

} // namespace MISCommen
