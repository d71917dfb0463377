#pragma once
// The constraint maker, shaped like the screens' layouts:
//   makeConstraints(v, {v->top() == icon->bottom() + 40,
//                       v->width() == box->width() * 0.33,
//                       (v->left() == box->left() + 30) | 750,
//                       edges(w) == edges(sup).inset(10),
//                       v->height() == 44});
// updateConstraints gives new constants to the maker's matching constraints of the
// view; remakeConstraints drops every constraint the maker made for the view first.
#include "Platform/ui/Geometry.h"
#include "Platform/ui/NSLayoutConstraint.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace platform::ui {

class UIView;

struct LayoutAnchor {
    std::shared_ptr<UIView> view;
    NSLayoutAttribute attribute = NSLayoutAttribute::NotAnAttribute;
    double multiplier = 1;
    double constant = 0;
};
inline LayoutAnchor operator+(LayoutAnchor a, double c) { a.constant += c; return a; }
inline LayoutAnchor operator-(LayoutAnchor a, double c) { a.constant -= c; return a; }
inline LayoutAnchor operator*(LayoutAnchor a, double m) { a.multiplier *= m; a.constant *= m; return a; }

struct ConstraintSpec {
    LayoutAnchor first;
    NSLayoutRelation relation = NSLayoutRelation::Equal;
    std::optional<LayoutAnchor> second; // none: a constant (width == 100)
    double constant = 0;                // used when there is no second anchor
    UILayoutPriority priority = UILayoutPriorityRequired;
};

// One spec or several (edges, size, center).
struct ConstraintGroup {
    std::vector<ConstraintSpec> specs;
    ConstraintGroup(const ConstraintSpec& s) : specs{s} {}
    explicit ConstraintGroup(std::vector<ConstraintSpec> s) : specs(std::move(s)) {}
};
inline ConstraintGroup operator|(ConstraintGroup g, UILayoutPriority p) {
    for (auto& s : g.specs) s.priority = p;
    return g;
}
inline ConstraintGroup operator|(const ConstraintSpec& s, UILayoutPriority p) { return ConstraintGroup(s) | p; }

ConstraintSpec operator==(const LayoutAnchor& a, const LayoutAnchor& b);
ConstraintSpec operator>=(const LayoutAnchor& a, const LayoutAnchor& b);
ConstraintSpec operator<=(const LayoutAnchor& a, const LayoutAnchor& b);
ConstraintSpec operator==(const LayoutAnchor& a, double c);
ConstraintSpec operator>=(const LayoutAnchor& a, double c);
ConstraintSpec operator<=(const LayoutAnchor& a, double c);

struct EdgesAnchor {
    std::shared_ptr<UIView> view;
    UIEdgeInsets insets;
    EdgesAnchor inset(double all) const { return {view, {all, all, all, all}}; }
    EdgesAnchor inset(UIEdgeInsets i) const { return {view, i}; }
};
EdgesAnchor edges(const std::shared_ptr<UIView>& view);
ConstraintGroup operator==(const EdgesAnchor& a, const EdgesAnchor& b);

struct SizeAnchor {
    std::shared_ptr<UIView> view;
};
SizeAnchor size(const std::shared_ptr<UIView>& view);
ConstraintGroup operator==(const SizeAnchor& a, CGSize s);
ConstraintGroup operator==(const SizeAnchor& a, const SizeAnchor& b);

struct CenterAnchor {
    std::shared_ptr<UIView> view;
    CGPoint offset;
    CenterAnchor offsetBy(double dx, double dy) const { return {view, {offset.x + dx, offset.y + dy}}; }
};
CenterAnchor center(const std::shared_ptr<UIView>& view);
ConstraintGroup operator==(const CenterAnchor& a, const CenterAnchor& b);

// Each turns translatesAutoresizingMaskIntoConstraints off for `view`, installs the
// constraints and returns them.
std::vector<std::shared_ptr<NSLayoutConstraint>> makeConstraints(const std::shared_ptr<UIView>& view,
                                                                  std::initializer_list<ConstraintGroup> specs);
std::vector<std::shared_ptr<NSLayoutConstraint>> updateConstraints(const std::shared_ptr<UIView>& view,
                                                                    std::initializer_list<ConstraintGroup> specs);
std::vector<std::shared_ptr<NSLayoutConstraint>> remakeConstraints(const std::shared_ptr<UIView>& view,
                                                                    std::initializer_list<ConstraintGroup> specs);

} // namespace platform::ui
