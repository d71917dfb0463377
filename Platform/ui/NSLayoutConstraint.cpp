#include "Platform/ui/NSLayoutConstraint.h"

#include "Platform/ui/UIView.h"

namespace platform::ui {

std::shared_ptr<NSLayoutConstraint> NSLayoutConstraint::constraintWithItem(const std::shared_ptr<UIView>& item,
                                                                           NSLayoutAttribute attribute,
                                                                           NSLayoutRelation relation,
                                                                           const std::shared_ptr<UIView>& toItem,
                                                                           NSLayoutAttribute toAttribute,
                                                                           double multiplier, double constant) {
    auto c = std::make_shared<NSLayoutConstraint>();
    c->firstItem_ = item;
    c->firstAttribute_ = attribute;
    c->relation_ = relation;
    c->secondItem_ = toItem;
    c->secondAttribute_ = toAttribute;
    c->multiplier_ = multiplier;
    c->constant_ = constant;
    return c;
}

std::vector<std::shared_ptr<NSLayoutConstraint>> NSLayoutConstraint::constraintsWithVisualFormat(
    const std::string&, unsigned, const std::map<std::string, double>&,
    const std::map<std::string, std::shared_ptr<UIView>>&) {
    return {};
}

void NSLayoutConstraint::activateConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& cs) {
    for (auto& c : cs) c->setActive(true);
}
void NSLayoutConstraint::deactivateConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& cs) {
    for (auto& c : cs) c->setActive(false);
}
void NSLayoutConstraint::setConstant(double c) { constant_ = c; }
void NSLayoutConstraint::setPriority(UILayoutPriority p) { priority_ = p; }
bool NSLayoutConstraint::isActive() const { return installedOnInternal.lock() != nullptr; }
void NSLayoutConstraint::setActive(bool) {}
std::string NSLayoutConstraint::description() const { return "constraint"; }

} // namespace platform::ui
