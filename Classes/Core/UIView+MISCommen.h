#pragma once
// The app's view category (UIView(MISCommen)): one frame component read or written
// with the others kept, and a loading spinner kept on the view.
#include "Platform/ui/Geometry.h"

#include <cstdint>
#include <memory>

namespace platform::ui {
class UIView;
class UIActivityIndicatorView;
} // namespace platform::ui

namespace MISCommen {

double mis_x(const platform::ui::UIView& view);
void setMis_x(platform::ui::UIView& view, double x);
double mis_y(const platform::ui::UIView& view);
void setMis_y(platform::ui::UIView& view, double y);
double mis_w(const platform::ui::UIView& view);
void setMis_w(platform::ui::UIView& view, double width);
double mis_h(const platform::ui::UIView& view);
void setMis_h(platform::ui::UIView& view, double height);
platform::ui::CGSize mis_size(const platform::ui::UIView& view);
void setMis_size(platform::ui::UIView& view, platform::ui::CGSize size);
platform::ui::CGPoint mis_origin(const platform::ui::UIView& view);
void setMis_origin(platform::ui::UIView& view, platform::ui::CGPoint origin);

// The spinner of showLoading, if one is kept.
std::shared_ptr<platform::ui::UIActivityIndicatorView> mis_loadingView(const platform::ui::UIView& view);
// Drops a previous spinner, then a grey spinner centred at the view's own center value
// goes in as its bottom-most subview, kept and started.
void showLoading(platform::ui::UIView& view);
// Stops and removes the kept spinner; nothing when there is none.
void hideLoading(platform::ui::UIView& view);
// An animation curve code 0…3 as animation options (shifted 16 bits left); 0 for others.
unsigned animationOptionsForCurve(int64_t curve);

} // namespace MISCommen
