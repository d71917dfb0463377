#include "Platform/ui/LayoutAnchor.h"

#include "Platform/ui/UIView.h"

namespace platform::ui {

ConstraintSpec operator==(const LayoutAnchor& a, const LayoutAnchor& b) { return {a, NSLayoutRelation::Equal, b}; }
ConstraintSpec operator>=(const LayoutAnchor& a, const LayoutAnchor& b) { return {a, NSLayoutRelation::GreaterThanOrEqual, b}; }
ConstraintSpec operator<=(const LayoutAnchor& a, const LayoutAnchor& b) { return {a, NSLayoutRelation::LessThanOrEqual, b}; }
ConstraintSpec operator==(const LayoutAnchor& a, double c) { return {a, NSLayoutRelation::Equal, std::nullopt, c}; }
ConstraintSpec operator>=(const LayoutAnchor& a, double c) { return {a, NSLayoutRelation::GreaterThanOrEqual, std::nullopt, c}; }
ConstraintSpec operator<=(const LayoutAnchor& a, double c) { return {a, NSLayoutRelation::LessThanOrEqual, std::nullopt, c}; }
EdgesAnchor edges(const std::shared_ptr<UIView>& view) { return {view, {}}; }
ConstraintGroup operator==(const EdgesAnchor&, const EdgesAnchor&) { return ConstraintGroup(std::vector<ConstraintSpec>{}); }
SizeAnchor size(const std::shared_ptr<UIView>& view) { return {view}; }
ConstraintGroup operator==(const SizeAnchor&, CGSize) { return ConstraintGroup(std::vector<ConstraintSpec>{}); }
ConstraintGroup operator==(const SizeAnchor&, const SizeAnchor&) { return ConstraintGroup(std::vector<ConstraintSpec>{}); }
CenterAnchor center(const std::shared_ptr<UIView>& view) { return {view, {}}; }
ConstraintGroup operator==(const CenterAnchor&, const CenterAnchor&) { return ConstraintGroup(std::vector<ConstraintSpec>{}); }
std::vector<std::shared_ptr<NSLayoutConstraint>> makeConstraints(const std::shared_ptr<UIView>&, std::initializer_list<ConstraintGroup>) { return {}; }
std::vector<std::shared_ptr<NSLayoutConstraint>> updateConstraints(const std::shared_ptr<UIView>&, std::initializer_list<ConstraintGroup>) { return {}; }
std::vector<std::shared_ptr<NSLayoutConstraint>> remakeConstraints(const std::shared_ptr<UIView>&, std::initializer_list<ConstraintGroup>) { return {}; }

} // namespace platform::ui
