/*
 * Lets layout rules be written as comparisons between anchors and turns them into installed
 * constraints. The operators only build ConstraintSpec values or groups of them; nothing reaches a
 * view until makeConstraints, updateConstraints or remakeConstraints passes them to install. There
 * constraintFor builds each constraint, and install marks it with the view it was made for before
 * activating it. That mark is how madeFor later finds the constraints to update or remove.
 */
#include "Platform/ui/LayoutAnchor.h"

#include "Platform/Log.h"
#include "Platform/ui/UIView.h"

#include <algorithm>

namespace platform::ui {

// These operators return a description, not a bool, so they cannot be used to test whether two
// anchors are the same.
ConstraintSpec operator==(const LayoutAnchor& a, const LayoutAnchor& b) { return {a, NSLayoutRelation::Equal, b}; }
ConstraintSpec operator>=(const LayoutAnchor& a, const LayoutAnchor& b) {
    return {a, NSLayoutRelation::GreaterThanOrEqual, b};
}
ConstraintSpec operator<=(const LayoutAnchor& a, const LayoutAnchor& b) {
    return {a, NSLayoutRelation::LessThanOrEqual, b};
}
// With a number on the right there is no second anchor, and the number travels in the spec's own
// constant.
ConstraintSpec operator==(const LayoutAnchor& a, double c) { return {a, NSLayoutRelation::Equal, std::nullopt, c}; }
ConstraintSpec operator>=(const LayoutAnchor& a, double c) {
    return {a, NSLayoutRelation::GreaterThanOrEqual, std::nullopt, c};
}
ConstraintSpec operator<=(const LayoutAnchor& a, double c) {
    return {a, NSLayoutRelation::LessThanOrEqual, std::nullopt, c};
}

EdgesAnchor edges(const std::shared_ptr<UIView>& view) { return {view, {}}; }

// The insets come from the right-hand side. Right and bottom are subtracted so that positive
// insets move every edge inwards: with 10 all round, a view 100 wide yields a left edge at 10 and
// a right edge at 90.
ConstraintGroup operator==(const EdgesAnchor& a, const EdgesAnchor& b) {
    auto at = [](const std::shared_ptr<UIView>& v, NSLayoutAttribute attr) { return LayoutAnchor{v, attr}; };
    const UIEdgeInsets& i = b.insets;
    return ConstraintGroup(std::vector<ConstraintSpec>{
        at(a.view, NSLayoutAttribute::Left) == at(b.view, NSLayoutAttribute::Left) + i.left,
        at(a.view, NSLayoutAttribute::Top) == at(b.view, NSLayoutAttribute::Top) + i.top,
        at(a.view, NSLayoutAttribute::Right) == at(b.view, NSLayoutAttribute::Right) - i.right,
        at(a.view, NSLayoutAttribute::Bottom) == at(b.view, NSLayoutAttribute::Bottom) - i.bottom,
    });
}

SizeAnchor size(const std::shared_ptr<UIView>& view) { return {view}; }

// Width and height become two separate constraints against plain numbers, so each can later be
// matched and updated by itself.
ConstraintGroup operator==(const SizeAnchor& a, CGSize s) {
    return ConstraintGroup(std::vector<ConstraintSpec>{LayoutAnchor{a.view, NSLayoutAttribute::Width} == s.width,
                                                       LayoutAnchor{a.view, NSLayoutAttribute::Height} == s.height});
}

ConstraintGroup operator==(const SizeAnchor& a, const SizeAnchor& b) {
    return ConstraintGroup(std::vector<ConstraintSpec>{
        LayoutAnchor{a.view, NSLayoutAttribute::Width} == LayoutAnchor{b.view, NSLayoutAttribute::Width},
        LayoutAnchor{a.view, NSLayoutAttribute::Height} == LayoutAnchor{b.view, NSLayoutAttribute::Height}});
}

CenterAnchor center(const std::shared_ptr<UIView>& view) { return {view, {}}; }

// The offset is taken from the right-hand side and added to its centre: an offset of (5, -3) puts
// the first view's centre 5 to the right of the second's and 3 above it.
ConstraintGroup operator==(const CenterAnchor& a, const CenterAnchor& b) {
    return ConstraintGroup(std::vector<ConstraintSpec>{
        LayoutAnchor{a.view, NSLayoutAttribute::CenterX} == LayoutAnchor{b.view, NSLayoutAttribute::CenterX} + b.offset.x,
        LayoutAnchor{a.view, NSLayoutAttribute::CenterY} == LayoutAnchor{b.view, NSLayoutAttribute::CenterY} + b.offset.y});
}

namespace {
// The constraint a spec describes: first = multiplier × second + constant (a constant on
// the left-hand anchor moves to the right).
std::shared_ptr<NSLayoutConstraint> constraintFor(const ConstraintSpec& s) {
    // A spec without a first view yields no constraint; install skips it and goes on with the
    // rest.
    if (!s.first.view) return nullptr;
    std::shared_ptr<NSLayoutConstraint> c;
    // With constants on both sides, first + 8 == second + 20 becomes first = second + 12.
    if (s.second && s.second->view) {
        c = NSLayoutConstraint::constraintWithItem(s.first.view, s.first.attribute, s.relation, s.second->view,
                                                   s.second->attribute, s.second->multiplier,
                                                   s.second->constant - s.first.constant);
    } else {
        // Against a number the constraint has no second item, and the left constant is again moved
        // over: width + 4 == 100 becomes width = 96.
        double constant = s.second ? s.second->constant : s.constant;
        c = NSLayoutConstraint::constraintWithItem(s.first.view, s.first.attribute, s.relation, nullptr,
                                                   NSLayoutAttribute::NotAnAttribute, 1, constant - s.first.constant);
    }
    c->setPriority(s.priority);
    return c;
}

// Compares all that tells one rule from another, leaving out the constant and the priority, the
// two values an update changes in place. The relation counts, so width >= 100 does not match width
// == 100.
bool sameShape(const NSLayoutConstraint& a, const NSLayoutConstraint& b) {
    return a.firstItem() == b.firstItem() && a.firstAttribute() == b.firstAttribute() && a.relation() == b.relation() &&
           a.secondItem() == b.secondItem() && a.secondAttribute() == b.secondAttribute() &&
           a.multiplier() == b.multiplier();
}

// The maker's installed constraints for a view, found on its ancestors (and itself).
std::vector<std::shared_ptr<NSLayoutConstraint>> madeFor(const std::shared_ptr<UIView>& view) {
    std::vector<std::shared_ptr<NSLayoutConstraint>> out;
    // An active constraint may be held by an ancestor instead of the view itself, so the walk goes
    // up to the root. Matching on the owner mark leaves out constraints made by hand and those
    // made for other views, even if they mention this one.
    for (auto v = view; v; v = v->superview())
        for (auto& c : v->constraints())
            if (c->makerOwnerInternal == view.get()) out.push_back(c);
    return out;
}

// The shared path of all three entry points. The result follows the order of the specs and, in an
// update, mixes reused constraints with new ones. A null view gives an empty result.
std::vector<std::shared_ptr<NSLayoutConstraint>> install(const std::shared_ptr<UIView>& view,
                                                         std::initializer_list<ConstraintGroup> specs, bool update) {
    std::vector<std::shared_ptr<NSLayoutConstraint>> out;
    if (!view) return out;
    // Otherwise the constraints derived from the view's frame would compete with the ones added
    // here. Only the view being laid out is switched; other views named in the specs are left as
    // they are.
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Taken once before the loop, so constraints added during this call are not candidates for a
    // match.
    auto existing = update ? madeFor(view) : std::vector<std::shared_ptr<NSLayoutConstraint>>{};
    for (auto& group : specs)
        for (auto& spec : group.specs) {
            auto c = constraintFor(spec);
            if (!c) continue;
            if (update) {
                // If width == 100 is installed and the update says width == 120, the installed
                // constraint gets the constant 120 and the freshly built one is dropped without
                // ever being active.
                auto it = std::find_if(existing.begin(), existing.end(), [&](const auto& e) { return sameShape(*e, *c); });
                if (it != existing.end()) {
                    (*it)->setConstant(c->constant());
                    (*it)->setPriority(c->priority());
                    out.push_back(*it);
                    continue;
                }
            }
            // The raw pointer serves as an identity mark that madeFor compares. It has to be set
            // on each constraint added here, or later updates and remakes would not find it.
            c->makerOwnerInternal = view.get();
            c->setActive(true);
            out.push_back(c);
        }
    return out;
}
} // namespace

// Adds without looking at what is there, so calling it twice with the same specs installs them
// twice.
std::vector<std::shared_ptr<NSLayoutConstraint>> makeConstraints(const std::shared_ptr<UIView>& view,
                                                                  std::initializer_list<ConstraintGroup> specs) {
    return install(view, specs, false);
}

// Specs that match nothing are installed as new, and earlier constraints that are not listed stay
// active.
std::vector<std::shared_ptr<NSLayoutConstraint>> updateConstraints(const std::shared_ptr<UIView>& view,
                                                                    std::initializer_list<ConstraintGroup> specs) {
    return install(view, specs, true);
}

std::vector<std::shared_ptr<NSLayoutConstraint>> remakeConstraints(const std::shared_ptr<UIView>& view,
                                                                    std::initializer_list<ConstraintGroup> specs) {
    // The old constraints go before the new ones are added, so the two sets are never active
    // together. madeFor returns its own vector, so deactivating does not disturb the lists being
    // walked.
    for (auto& c : madeFor(view)) c->setActive(false);
    return install(view, specs, false);
}

} // namespace platform::ui
