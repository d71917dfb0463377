/*
 * Implements the view tree: geometry, parent and child links, constraints, coordinate conversion,
 * hit testing, touch forwarding, animation records and first-responder changes. A view stores an
 * untransformed origin, its bounds and a block of extras made on first need; frame and center are
 * derived from these. Parents own their children and children point back weakly, so a view must be
 * held by a shared_ptr before it takes part in the tree. A change of size moves autoresizing
 * children at once and marks layout as needed. The first responder and the animation record live
 * in UIKitState, shared by all views.
 */
#include "Platform/ui/UIView.h"

#include "Platform/Log.h"
#include "Platform/RunLoop.h"
#include "Platform/ui/Keyboard.h"
#include "Platform/ui/LayoutEngine.h"
#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIGestureRecognizer.h"
#include "Platform/ui/UIKitState.h"
#include "Platform/ui/TypeName.h"
#include "Platform/ui/UITouch.h"
#include "Platform/ui/UIViewController.h"
#include "Platform/ui/UIWindow.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace platform::ui {

namespace {
// Inverse of an affine transform (the identity when it is singular).
CGAffineTransform inverse(const CGAffineTransform& t) {
    // The transform maps x to a·x + c·y + tx and y to b·x + d·y + ty. The linear part is inverted
    // first, then the translation is carried through it: a scale of 2 with tx 10 gives a = 0.5 and
    // tx = -5, so 3 goes to 16 and back to 3.
    double det = t.a * t.d - t.b * t.c;
    if (std::fabs(det) < 1e-12) return CGAffineTransformIdentity;
    CGAffineTransform r{t.d / det, -t.b / det, -t.c / det, t.a / det, 0, 0};
    r.tx = -(t.tx * r.a + t.ty * r.c);
    r.ty = -(t.tx * r.b + t.ty * r.d);
    return r;
}

// typeid of the dereferenced pointer gives the dynamic type, so a subclass appears under its own
// name. The pointer must not be null.
std::string className(const UIView* v) { return TypeName::of(typeid(*v)); }
} // namespace

UIView::UIView() = default;
UIView::~UIView() = default;

std::shared_ptr<UIView> UIView::create() { return ui::create<UIView>(); }

std::shared_ptr<UIView> UIView::initWithFrame(const CGRect& frame) {
    auto v = create();
    v->setFrame(frame);
    return v;
}

// ---- Geometry ---------------------------------------------------------------

CGRect UIView::frame() const {
    // With a transform the frame is derived. The local rectangle is centred on zero so that the
    // transform works about the view's center: a 100 by 40 view centered at (50, 20) and scaled by
    // 2 has the frame (-50, -20, 200, 80).
    const CGAffineTransform& t = transform();
    if (t.isIdentity()) return CGRect{position_, bounds_.size};
    CGPoint c = center();
    CGRect local{{-bounds_.size.width / 2, -bounds_.size.height / 2}, bounds_.size};
    return t.apply(local).offsetBy(c.x, c.y);
}

// Solves for the untransformed size and position_ that give the wanted rectangle; the origin of
// the bounds is left alone. The old size is kept so that boundsSizeDidChange runs only when the
// size really differs: a mere move asks for no layout.
void UIView::setFrame(const CGRect& f) {
    const CGSize old = bounds_.size;
    recordAnimatedChange(this, "frame");
    const CGAffineTransform& t = transform();
    if (t.isIdentity()) {
        position_ = f.origin;
        // A negative size becomes zero and the origin is not shifted to make up for it: width -10
        // at x 30 gives width 0 at x 30.
        bounds_.size = CGSize{std::max(0.0, f.size.width), std::max(0.0, f.size.height)};
    } else if (t.b == 0 && t.c == 0 && t.a != 0 && t.d != 0) {
        // A transform that only scales (a zoomed view): the bounds become the rectangle's
        // size undone by the scale, so that the view scaled covers the rectangle.
        bounds_.size = CGSize{std::max(0.0, f.size.width / std::abs(t.a)),
                              std::max(0.0, f.size.height / std::abs(t.d))};
        // For a scale of 2 and the rectangle (0, 0, 200, 80), the bounds become 100 by 40 and
        // position_ (50, 20). The center is then (100, 40), from which frame() gives the same
        // rectangle back.
        position_ = CGPoint{f.midX() - bounds_.size.width / 2, f.midY() - bounds_.size.height / 2};
    } else if (std::abs(t.a) < 1e-9 && std::abs(t.d) < 1e-9 && t.b != 0 && t.c != 0) {
        // A quarter turn (a list turned on its side, its rows turned back): the bounds
        // take the rectangle's sides crosswise, so that the turned view covers it.
        bounds_.size = CGSize{std::max(0.0, f.size.height / std::abs(t.b)),
                              std::max(0.0, f.size.width / std::abs(t.c))};
        // For a quarter turn with b = 1 and c = -1 and the rectangle (0, 0, 320, 50), the bounds
        // become 50 wide and 320 high, and position_ is (135, -135), which puts the center at
        // (160, 25).
        position_ = CGPoint{f.midX() - bounds_.size.width / 2, f.midY() - bounds_.size.height / 2};
    } else {
        // With any other transform the size stays; the view is centred in the rectangle.
        position_ = CGPoint{f.midX() - bounds_.size.width / 2, f.midY() - bounds_.size.height / 2};
    }
    // Comes last, so that an override of boundsSizeDidChange sees the new position and size
    // together.
    if (old != bounds_.size) boundsSizeDidChange(old);
}

// A new size grows or shrinks the view about its center: going from 100 to 140 wide moves
// position_ 20 to the left. A new origin alone moves the content's coordinates and calls no
// boundsSizeDidChange.
void UIView::setBounds(const CGRect& b) {
    const CGSize old = bounds_.size;
    // Read before bounds_ changes, because center() is computed from the current size.
    const CGPoint c = center();
    recordAnimatedChange(this, "bounds");
    bounds_ = CGRect{b.origin, CGSize{std::max(0.0, b.size.width), std::max(0.0, b.size.height)}};
    if (old != bounds_.size) {
        position_ = CGPoint{c.x - bounds_.size.width / 2, c.y - bounds_.size.height / 2};
        boundsSizeDidChange(old);
    }
}

CGPoint UIView::center() const {
    return CGPoint{position_.x + bounds_.size.width / 2, position_.y + bounds_.size.height / 2};
}

void UIView::setCenter(CGPoint c) {
    recordAnimatedChange(this, "center");
    position_ = CGPoint{c.x - bounds_.size.width / 2, c.y - bounds_.size.height / 2};
}

const CGAffineTransform& UIView::transform() const {
    return extras_ ? extras_->transform : CGAffineTransformIdentity;
}

// The center and bounds stay as they are, so only the derived frame changes. Setting the identity
// on a view without extras is skipped, as transform() already answers the identity there.
void UIView::setTransform(const CGAffineTransform& t) {
    recordAnimatedChange(this, "transform");
    if (extras_ || !t.isIdentity()) extras().transform = t;
}

// Children are moved by their masks at once, against the old size; a layout pass that follows can
// still place them otherwise.
void UIView::boundsSizeDidChange(CGSize oldSize) {
    autoresizeSubviews(oldSize);
    setNeedsLayout();
}

void UIView::autoresizeSubviews(CGSize oldSize) {
    if (!autoresizesSubviews_) return;
    const CGSize now = bounds_.size;
    auto resizes = [](const std::shared_ptr<UIView>& sub) {
        return sub->translatesAutoresizing_ && sub->autoresizingMask_ != UIViewAutoresizingNone;
    };
    // Most views hold no resizing subview: then there is nothing to copy and walk.
    if (std::none_of(subviews_.begin(), subviews_.end(), resizes)) return;
    // Walks a copy, because setFrame reaches overridable methods that may change subviews_.
    for (auto& sub : std::vector<std::shared_ptr<UIView>>(subviews_)) {
        const unsigned m = sub->autoresizingMask_;
        if (!sub->translatesAutoresizing_ || m == UIViewAutoresizingNone) continue;
        CGRect f = sub->frame();
        // Each axis: the change is split among its flexible parts in proportion to their sizes.
        auto axis = [](double pos, double len, double oldTotal, double delta, bool flexLead, bool flexLen,
                       bool flexTrail, double& outPos, double& outLen) {
            // Say the parent goes from 100 to 190 wide, and a child at x 10 with width 60 has a
            // flexible width and right margin. The trailing gap is 30, so the 90 new points split
            // 60 to 30: the width becomes 120 and the gap 60, while x stays 10.
            double lead = pos, trail = oldTotal - pos - len;
            double parts[3] = {flexLead ? std::max(0.0, lead) : 0, flexLen ? std::max(0.0, len) : 0,
                               flexTrail ? std::max(0.0, trail) : 0};
            int count = int(flexLead) + int(flexLen) + int(flexTrail);
            double sum = parts[0] + parts[1] + parts[2];
            double share[3] = {0, 0, 0};
            if (count > 0) {
                bool flex[3] = {flexLead, flexLen, flexTrail};
                // When the flexible parts are all zero there is no proportion to go by, so they
                // share evenly. A child filling a parent of 100, with both margins flexible, moves
                // to x 10 when the parent grows to 120.
                for (int i = 0; i < 3; ++i)
                    if (flex[i]) share[i] = sum > 0 ? delta * parts[i] / sum : delta / count;
            }
            // The trailing share is not applied anywhere: it is simply what remains after the
            // position and length are set.
            outPos = pos + share[0];
            outLen = std::max(0.0, len + share[1]);
        };
        double x, w, y, h;
        axis(f.origin.x, f.size.width, oldSize.width, now.width - oldSize.width, m & UIViewAutoresizingFlexibleLeftMargin,
             m & UIViewAutoresizingFlexibleWidth, m & UIViewAutoresizingFlexibleRightMargin, x, w);
        axis(f.origin.y, f.size.height, oldSize.height, now.height - oldSize.height,
             m & UIViewAutoresizingFlexibleTopMargin, m & UIViewAutoresizingFlexibleHeight,
             m & UIViewAutoresizingFlexibleBottomMargin, y, h);
        // Goes through setFrame so that a resized child passes the change on to its own children.
        sub->setFrame(CGRect{{x, y}, {w, h}});
    }
}

// ---- Look ------------------------------------------------------------------

void UIView::setHidden(bool hidden) {
    // Inside an animation block the property is noted even if the value stays the same; outside
    // one the call records nothing. The other setters here work alike.
    recordAnimatedChange(this, "hidden");
    hidden_ = hidden;
}

void UIView::setAlpha(double alpha) {
    recordAnimatedChange(this, "alpha");
    alpha_ = std::clamp(alpha, 0.0, 1.0);
}

void UIView::setBackgroundColor(std::optional<UIColor> color) {
    recordAnimatedChange(this, "backgroundColor");
    backgroundColor_ = std::move(color);
}

// ---- Hierarchy ---------------------------------------------------------------

std::shared_ptr<UIWindow> UIView::window() const {
    // The topmost ancestor counts as the window only if it is a UIWindow; a detached tree gives
    // null.
    const UIView* v = this;
    while (auto s = v->superview_.lock()) v = s.get();
    if (auto* w = dynamic_cast<const UIWindow*>(v)) {
        // Locking weak_from_this gives null for a window that no shared_ptr holds, where
        // shared_from_this would throw.
        auto self = const_cast<UIWindow*>(w)->weak_from_this().lock();
        return std::static_pointer_cast<UIWindow>(self);
    }
    return nullptr;
}

void UIView::addSubview(const std::shared_ptr<UIView>& view) { insertSubviewImpl(view, subviews_.size()); }

void UIView::insertSubview(const std::shared_ptr<UIView>& view, size_t index) { insertSubviewImpl(view, index); }

// An unknown sibling puts the view at the front of the list's order, that is, at its end.
void UIView::insertSubviewBelowSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    size_t idx = it == subviews_.end() ? subviews_.size() : size_t(it - subviews_.begin());
    if (view && view->superview().get() == this) {
        auto cur = std::find(subviews_.begin(), subviews_.end(), view);
        // The view is taken out before it is put back, which shifts later indices down by one. In
        // [A, B, C], moving A below C starts with index 2, corrected to 1, and gives [B, A, C];
        // without the correction A would end up after C.
        if (size_t(cur - subviews_.begin()) < idx) --idx;
    }
    insertSubviewImpl(view, idx);
}

void UIView::insertSubviewAboveSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    size_t idx = it == subviews_.end() ? subviews_.size() : size_t(it - subviews_.begin()) + 1;
    if (view && view->superview().get() == this) {
        auto cur = std::find(subviews_.begin(), subviews_.end(), view);
        // The same shift as for inserting below: in [A, B, C], A above B starts with index 2,
        // becomes 1 and gives [B, A, C].
        if (size_t(cur - subviews_.begin()) < idx) --idx;
    }
    insertSubviewImpl(view, idx);
}

// The common path of all insertions. Null is refused, and so is this view or one of its ancestors:
// a cycle would make the parents own each other and the walks up the tree endless.
void UIView::insertSubviewImpl(const std::shared_ptr<UIView>& view, size_t index) {
    if (!view || view.get() == this || isDescendantOfView(view.get())) {
        log::error("UIKit", "addSubview: a view can't be added to itself or to one of its own subviews (" +
                                className(this) + ")");
        return;
    }
    auto self = shared_from_this();
    // A view already in this parent only changes its place: no move callbacks run and its
    // constraints stay. The index counts positions after the removal, and one past the end means
    // the end.
    if (view->superview_.lock() == self) { // reorder
        subviews_.erase(std::find(subviews_.begin(), subviews_.end(), view));
        subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
        setNeedsLayout();
        return;
    }
    auto oldWindow = view->window();
    auto newWindow = window();
    const bool windowChanges = oldWindow != newWindow;
    // Moving into a tree without a window takes the keyboard focus away by force. It happens
    // before the links change, while the responder is still in its old window.
    if (windowChanges && !newWindow) {
        auto fr = UIKitState::shared().firstResponder.lock();
        if (fr && fr->isDescendantOfView(view.get())) fr->endEditing(true);
    }
    // The callbacks that announce the move run before the links change, those that report it
    // after. The old parent is told while the view is still among its subviews.
    view->willMoveToSuperview(self);
    if (windowChanges) view->moveToWindowRecursive(newWindow, true);
    if (auto old = view->superview_.lock()) {
        old->willRemoveSubview(view);
        old->subviews_.erase(std::find(old->subviews_.begin(), old->subviews_.end(), view));
        old->setNeedsLayout();
    }
    // The index is clamped only here, since the callbacks above may have changed the list's
    // length.
    subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
    view->superview_ = self;
    if (windowChanges) view->moveToWindowRecursive(newWindow, false);
    view->didMoveToSuperview();
    didAddSubview(view);
    setNeedsLayout();
    view->setNeedsLayout();
}

// Detaches in a fixed order: first responder, constraints, announcing callbacks, links, reporting
// callbacks. A view without a parent returns early, so a second call does nothing.
void UIView::removeFromSuperview() {
    auto sup = superview_.lock();
    if (!sup) return;
    // Holds the view while the callbacks run, as the parent's list may be its last other owner.
    auto keep = weak_from_this().lock(); // may be null while the view is being destroyed
    // Forced, so the responder cannot refuse, and done while it is still attached to its window.
    if (auto fr = UIKitState::shared().firstResponder.lock(); fr && fr->isDescendantOfView(this)) fr->endEditing(true);
    // Constraints of ancestors that name a view of this subtree go with it.
    for (auto anc = sup; anc; anc = anc->superview()) {
        // Matches are gathered first, because removeConstraint erases from the very list being
        // walked.
        std::vector<std::shared_ptr<NSLayoutConstraint>> gone;
        for (auto& c : anc->constraints())
            if (layout::constraintTouchesSubtree(*c, *this)) gone.push_back(c);
        for (auto& c : gone) anc->removeConstraint(c);
    }
    auto oldWindow = window();
    willMoveToSuperview(nullptr);
    if (oldWindow) moveToWindowRecursive(nullptr, true);
    sup->willRemoveSubview(keep);
    auto& subs = sup->subviews_;
    auto it = std::find_if(subs.begin(), subs.end(), [this](const auto& v) { return v.get() == this; });
    std::shared_ptr<UIView> holder;
    if (it != subs.end()) {
        holder = *it; // released at the end of this call, after the callbacks
        subs.erase(it);
    }
    superview_.reset();
    if (oldWindow) moveToWindowRecursive(nullptr, false);
    didMoveToSuperview();
    sup->setNeedsLayout();
}

// Visits a view before its children, and walks a copy because a callback may add or remove
// subviews.
void UIView::moveToWindowRecursive(const std::shared_ptr<UIWindow>& window, bool will) {
    if (will)
        willMoveToWindow(window);
    else
        didMoveToWindow();
    for (auto& s : std::vector<std::shared_ptr<UIView>>(subviews_)) s->moveToWindowRecursive(window, will);
}

// The end of the list is the front: hitTest tries it first. A view that is not a child here is
// ignored, and no layout is requested.
void UIView::bringSubviewToFront(const std::shared_ptr<UIView>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    subviews_.erase(it);
    subviews_.push_back(view);
}

void UIView::sendSubviewToBack(const std::shared_ptr<UIView>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), view);
}

void UIView::exchangeSubviewAtIndex(size_t a, size_t b) {
    if (a < subviews_.size() && b < subviews_.size()) std::swap(subviews_[a], subviews_[b]);
}

// A view counts as its own descendant, on which the cycle check and the first-responder tests
// rely. Null gives false.
bool UIView::isDescendantOfView(const UIView* view) const {
    if (!view) return false;
    for (const UIView* v = this; v; v = v->superview_.lock().get())
        if (v == view) return true;
    return false;
}

// Searches depth first, starting with the view itself, so the first match in subview order wins
// when tags repeat.
std::shared_ptr<UIView> UIView::viewWithTag(int64_t tag) {
    if (tag_ == tag) return shared_from_this();
    for (auto& s : subviews_)
        if (auto found = s->viewWithTag(tag)) return found;
    return nullptr;
}

// ---- Layout --------------------------------------------------------------------

void UIView::setTranslatesAutoresizingMaskIntoConstraints(bool on) {
    // The parent is marked too because it places this view: its autoresizeSubviews skips a child
    // whose flag is off.
    translatesAutoresizing_ = on;
    setNeedsLayout();
    if (auto s = superview()) s->setNeedsLayout();
}

void UIView::setNeedsLayout() {
    needsLayout_ = true;
    UIKitState::scheduleLayout();
}

// Starts from the root of the tree rather than from this view, because its size may depend on its
// ancestors.
void UIView::layoutIfNeeded() {
    UIView* root = this;
    while (auto s = root->superview_.lock()) root = s.get();
    UIKitState::layoutTree(*root);
}

// The flag is cleared first, so that a setNeedsLayout made during the pass is not lost.
// Constraints come before layoutSubviews, which lets an override start from the solved frames and
// adjust them, all between the controller's two callbacks.
void UIView::runLayoutPassInternal() {
    needsLayout_ = false;
    auto vc = viewController();
    if (vc) vc->viewWillLayoutSubviews();
    layout::solveRootedAt(*this);
    layoutSubviews();
    if (vc) vc->viewDidLayoutSubviews();
}

void UIView::layoutSubviews() {}

CGSize UIView::sizeThatFits(CGSize) const { return bounds_.size; }

// Keeps the frame's origin and takes the size from sizeThatFits, whose base version answers the
// present size and so changes nothing on an untransformed view.
void UIView::sizeToFit() {
    CGSize s = sizeThatFits(bounds_.size);
    CGRect f = frame();
    setFrame(CGRect{f.origin, s});
}

CGSize UIView::intrinsicContentSize() const { return CGSize{UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric}; }

// Marks the whole chain of ancestors, since a constraint that depends on this size may be held by
// any of them.
void UIView::invalidateIntrinsicContentSize() {
    setNeedsLayout();
    for (auto s = superview(); s; s = s->superview()) s->setNeedsLayout();
}

// A constraint is held by one view at a time. It leaves its former holder before the new link is
// set, because removeConstraint clears that link; adding it twice to the same view stores it once.
void UIView::addConstraint(const std::shared_ptr<NSLayoutConstraint>& c) {
    if (!c) return;
    if (auto other = c->installedOnInternal.lock(); other && other.get() != this) other->removeConstraint(c);
    auto& held = extras().constraints;
    if (std::find(held.begin(), held.end(), c) == held.end()) held.push_back(c);
    c->installedOnInternal = shared_from_this();
    layout::constraintsChanged(*this);
}

void UIView::addConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& cs) {
    for (auto& c : cs) addConstraint(c);
}

void UIView::removeConstraint(const std::shared_ptr<NSLayoutConstraint>& c) {
    if (!extras_) return;
    auto& held = extras_->constraints;
    auto it = std::find(held.begin(), held.end(), c);
    if (it == held.end()) return;
    held.erase(it);
    // Cleared only if it still names this view, so that a link to another holder survives.
    if (c->installedOnInternal.lock().get() == this) c->installedOnInternal.reset();
    layout::constraintsChanged(*this);
}

void UIView::removeConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& cs) {
    for (auto& c : cs) removeConstraint(c);
}

void UIView::setContentHuggingPriority(float p, UILayoutConstraintAxis axis) {
    hugging_[int(axis)] = p;
    invalidateIntrinsicContentSize();
}

void UIView::setContentCompressionResistancePriority(float p, UILayoutConstraintAxis axis) {
    compression_[int(axis)] = p;
    invalidateIntrinsicContentSize();
}

CGSize UIView::systemLayoutSizeFittingSize(CGSize target, float hp, float vp) {
    return layout::fittingSize(*this, target, hp, vp);
}

// ---- Coordinates -------------------------------------------------------------------

namespace {
// A point in `v`'s coordinates in its superview's.
CGPoint toSuper(const UIView& v, CGPoint p) {
    // The transform works about the center of the bounds, so the point is taken relative to it
    // first. With bounds (0, 30, 100, 100) and center (50, 50), the point (10, 40) becomes (-40,
    // -40) and then (10, 10): the bounds origin acts as a scroll offset.
    CGRect b = v.bounds();
    CGPoint q{p.x - b.midX(), p.y - b.midY()};
    q = v.transform().apply(q);
    CGPoint c = v.center();
    return CGPoint{q.x + c.x, q.y + c.y};
}
CGPoint fromSuper(const UIView& v, CGPoint p) {
    // Undoes toSuper step by step in reverse order. For a singular transform, inverse gives the
    // identity, so only the offsets count.
    CGPoint c = v.center();
    CGPoint q{p.x - c.x, p.y - c.y};
    q = inverse(v.transform()).apply(q);
    CGRect b = v.bounds();
    return CGPoint{q.x + b.midX(), q.y + b.midY()};
}
CGPoint toRoot(const UIView* v, CGPoint p) {
    // Stops before the root's own placement is applied, so the result is in the root's
    // coordinates.
    for (; v; v = v->superview().get()) {
        if (!v->superview()) break;
        p = toSuper(*v, p);
    }
    return p;
}
CGPoint fromRoot(const UIView* v, CGPoint p) {
    // The ancestors are collected from the inside out but must be applied from the outside in,
    // hence the reversed walk. The root is left out, to match toRoot.
    std::vector<const UIView*> path;
    for (const UIView* x = v; x && x->superview(); x = x->superview().get()) path.push_back(x);
    for (auto it = path.rbegin(); it != path.rend(); ++it) p = fromSuper(**it, p);
    return p;
}
} // namespace

// Goes through the root's coordinates, which are also the result when the target is null. Both
// views therefore need the same root.
CGPoint UIView::convertPointToView(CGPoint point, const UIView* view) const {
    CGPoint p = toRoot(this, point);
    return view ? fromRoot(view, p) : p;
}

CGPoint UIView::convertPointFromView(CGPoint point, const UIView* view) const {
    CGPoint p = view ? toRoot(view, point) : point;
    return fromRoot(this, p);
}

// Maps the corners rather than the origin and size, so that scales and turns along the way count.
CGRect UIView::convertRectToView(const CGRect& rect, const UIView* view) const {
    return CGRectMapCorners(rect, [&](CGPoint p) { return convertPointToView(p, view); });
}

CGRect UIView::convertRectFromView(const CGRect& rect, const UIView* view) const {
    return CGRectMapCorners(rect, [&](CGPoint p) { return convertPointFromView(p, view); });
}

// ---- Hit testing ---------------------------------------------------------------------

std::shared_ptr<UIView> UIView::hitTest(CGPoint point) {
    // The bounds test comes before the children, so a child sticking out of its parent gets no
    // touch there. A hidden, nearly clear or disabled view shuts out its whole subtree.
    if (hidden_ || alpha_ < 0.01 || !userInteractionEnabled_ || !pointInside(point)) return nullptr;
    // Goes from the last child to the first, so the one in front wins where siblings overlap.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        auto sub = *it;
        if (auto hit = sub->hitTest(fromSuper(*sub, point))) return hit;
    }
    return shared_from_this();
}

bool UIView::pointInside(CGPoint point) const { return bounds_.contains(point); }

// ---- Touches -------------------------------------------------------------------

void UIView::forwardTouches(void (UIView::*method)(const std::vector<UITouch>&), const std::vector<UITouch>& touches) {
    // A view's controller comes before its superview and ends the climb here; what it does with
    // the touches is its own affair.
    if (auto vc = viewController()) {
        if (method == &UIView::touchesBegan) vc->touchesBegan(touches);
        else if (method == &UIView::touchesMoved) vc->touchesMoved(touches);
        else if (method == &UIView::touchesEnded) vc->touchesEnded(touches);
        else vc->touchesCancelled(touches);
        return;
    }
    // A call through a pointer to a virtual method still reaches the parent's override.
    if (auto s = superview()) (s.get()->*method)(touches);
}

// The base handlers only pass touches on. A subclass that overrides one and does not call the base
// keeps the touches to itself.
void UIView::touchesBegan(const std::vector<UITouch>& t) { forwardTouches(&UIView::touchesBegan, t); }
void UIView::touchesMoved(const std::vector<UITouch>& t) { forwardTouches(&UIView::touchesMoved, t); }
void UIView::touchesEnded(const std::vector<UITouch>& t) { forwardTouches(&UIView::touchesEnded, t); }
void UIView::touchesCancelled(const std::vector<UITouch>& t) { forwardTouches(&UIView::touchesCancelled, t); }

// ---- Gestures and associated values ---------------------------------------------------

void UIView::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& r) {
    if (!r) return;
    // A recognizer serves one view at a time. It leaves the old one first, because that removal
    // clears the link set at the end of this method.
    if (auto old = r->view(); old && old.get() != this) old->removeGestureRecognizer(r);
    if (std::find(recognizers_.begin(), recognizers_.end(), r) == recognizers_.end()) recognizers_.push_back(r);
    r->setViewInternal(shared_from_this());
}

void UIView::removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& r) {
    // An unknown recognizer is ignored. The link to the view is cleared before the erase, as the
    // list may hold the last reference.
    auto it = std::find(recognizers_.begin(), recognizers_.end(), r);
    if (it == recognizers_.end()) return;
    (*it)->setViewInternal(nullptr);
    recognizers_.erase(it);
}

// Creates the block on first use. Getters test extras_ instead of calling this, so that reading a
// default value allocates nothing.
UIView::Extras& UIView::extras() {
    if (!extras_) extras_ = std::make_unique<Extras>();
    return *extras_;
}

const std::optional<UIColor>& UIView::tintColor() const {
    // A static empty value, because the method returns a reference that must outlive the call.
    static const std::optional<UIColor> none;
    return extras_ ? extras_->tintColor : none;
}

// Clearing a color that was never set allocates nothing, yet tintColorDidChange still runs, as it
// does for an unchanged color.
void UIView::setTintColor(std::optional<UIColor> color) {
    if (extras_ || color) extras().tintColor = std::move(color);
    tintColorDidChange();
}

const std::vector<std::shared_ptr<NSLayoutConstraint>>& UIView::constraints() const {
    static const std::vector<std::shared_ptr<NSLayoutConstraint>> none;
    return extras_ ? extras_->constraints : none;
}

std::shared_ptr<UIViewController> UIView::viewController() const {
    return extras_ ? extras_->viewController.lock() : nullptr;
}

void UIView::setViewControllerInternal(const std::shared_ptr<UIViewController>& vc) {
    if (extras_ || vc) extras().viewController = vc;
}

namespace {
const std::string& unsetViewText() {
    static const std::string none;
    return none;
}
} // namespace

const std::string& UIView::accessibilityIdentifier() const {
    return extras_ ? extras_->accessibilityIdentifier : unsetViewText();
}

void UIView::setAccessibilityIdentifier(const std::string& id) {
    if (extras_ || !id.empty()) extras().accessibilityIdentifier = id;
}

const std::string& UIView::accessibilityLabel() const {
    return extras_ ? extras_->accessibilityLabel : unsetViewText();
}

void UIView::setAccessibilityLabel(const std::string& label) {
    if (extras_ || !label.empty()) extras().accessibilityLabel = label;
}

// An empty value removes the key, so associatedValue then answers null instead of a pointer to an
// empty any.
void UIView::setAssociatedValue(const std::string& key, std::any value) {
    if (!value.has_value()) {
        if (extras_) extras_->associated.erase(key);
    } else {
        extras().associated[key] = std::move(value);
    }
}

// The pointer refers into the view's own storage and must not be used after the key is removed.
const std::any* UIView::associatedValue(const std::string& key) const {
    if (!extras_) return nullptr;
    auto it = extras_->associated.find(key);
    return it == extras_->associated.end() ? nullptr : &it->second;
}

// ---- Animation ---------------------------------------------------------------------------

void UIView::animateWithDuration(double duration, const std::function<void()>& animations,
                                 std::function<void(bool)> completion) {
    animateWithDuration(duration, 0, 0, animations, std::move(completion));
}

void UIView::animateWithDuration(double duration, double delay, unsigned options,
                                 const std::function<void()>& animations, std::function<void(bool)> completion) {
    // The block runs at once and the properties take their final values immediately; the duration
    // and delay are only logged. Setters called in the block add to the last entry of recording,
    // so nested blocks each collect their own changes, and an inner one reaches the log before its
    // outer one.
    auto& st = UIKitState::shared();
    AnimationLogEntry entry;
    entry.duration = duration;
    entry.delay = delay;
    entry.options = options;
    entry.animated = st.animationsEnabled;
    st.recording.push_back(entry);
    if (animations) animations();
    auto& again = UIKitState::shared(); // the block may not reset the app, but stay safe
    if (!again.recording.empty()) {
        entry = std::move(again.recording.back());
        again.recording.pop_back();
    }
    again.animationLog.push_back(std::move(entry));
    // Posted to the run loop, so it does not run inside this call. It does not wait for the
    // duration, and its argument is true even with animations disabled.
    if (completion) RunLoop::main().post([c = std::move(completion)] { c(true); });
}

void UIView::setAnimationsEnabled(bool enabled) { UIKitState::shared().animationsEnabled = enabled; }
bool UIView::areAnimationsEnabled() { return UIKitState::shared().animationsEnabled; }

// Puts the former value back rather than true, so a nested call does not switch animations on
// again for the outer one. Only the animated mark of blocks begun inside is affected; their
// changes are still recorded.
void UIView::performWithoutAnimation(const std::function<void()>& actions) {
    auto& st = UIKitState::shared();
    bool was = st.animationsEnabled;
    st.animationsEnabled = false;
    if (actions) actions();
    UIKitState::shared().animationsEnabled = was;
}

// Writes to the innermost open block only. Each class and property pair is kept once per block, so
// two plain views that both change their frame leave a single entry.
void UIView::recordAnimatedChange(const UIView* view, const char* property) {
    auto& st = UIKitState::shared();
    if (st.recording.empty() || !view) return;
    std::string change = className(view) + "." + property;
    auto& changes = st.recording.back().changes;
    if (std::find(changes.begin(), changes.end(), change) == changes.end()) changes.push_back(std::move(change));
}

// ---- Snapshot -------------------------------------------------------------------------

void UIView::describe(Description& d) const {
    d.kind = "view";
    // True only for a plain UIView: the exact type is compared, so a subclass that keeps this
    // method is not omitted.
    d.omitted = typeid(*this) == typeid(UIView);
}

} // namespace platform::ui

// ---- First responder ---------------------------------------------------------------------

namespace platform::ui {

bool UIView::isFirstResponder() const { return UIKitState::shared().firstResponder.lock().get() == this; }

namespace {
// Ends the current first responder without asking it (removal, forced endEditing).
void endFirstResponder(const std::shared_ptr<UIView>& fr, bool keyboardFollows) {
    // The state is cleared before the callback, so isFirstResponder is already false when
    // didEndFirstResponder runs. A caller that hands focus straight to another view passes false
    // and settles the keyboard itself.
    UIKitState::shared().firstResponder.reset();
    fr->didEndFirstResponder();
    if (keyboardFollows && fr->isTextInput()) Keyboard::shared()->textInputsDidResign();
}
} // namespace

bool UIView::canBecomeFirstResponder() const {
    auto vc = viewController();
    return vc && vc->canBecomeFirstResponder();
}

// The new view is asked before the current one, and a refusal by either leaves the focus where it
// was. The view must be in a window or a dialog.
bool UIView::becomeFirstResponder() {
    auto self = shared_from_this();
    auto current = UIKitState::shared().firstResponder.lock();
    if (current == self) return true;
    if (!canBecomeFirstResponder()) return false;
    if (!window() && !UIKitState::inDialog(this)) return false;
    if (!shouldBeginFirstResponder()) return false;
    if (current) {
        if (!current->canResignFirstResponder() || !current->shouldEndFirstResponder()) return false;
        endFirstResponder(current, false);
    }
    UIKitState::shared().firstResponder = self;
    didBeginFirstResponder();
    // From one text input to another the keyboard hears only of the new one, with no resignation
    // in between. It is told to resign when focus goes from a text input to a view that is not
    // one.
    if (isTextInput())
        Keyboard::shared()->textInputDidBecomeFirstResponder(*this);
    else if (current && current->isTextInput())
        Keyboard::shared()->textInputsDidResign();
    return true;
}

bool UIView::resignFirstResponder() {
    // A view without focus has nothing to give up, so this counts as success and no hook is asked.
    if (!isFirstResponder()) return true;
    if (!canResignFirstResponder() || !shouldEndFirstResponder()) return false;
    endFirstResponder(shared_from_this(), true);
    return true;
}

// Acts only if the first responder is this view or lies below it; otherwise it answers true.
// Without force the responder may refuse and the answer is false; with force it is not asked.
bool UIView::endEditing(bool force) {
    auto fr = UIKitState::shared().firstResponder.lock();
    if (!fr || !fr->isDescendantOfView(this)) return true;
    if (!force) return fr->resignFirstResponder();
    endFirstResponder(fr, true);
    return true;
}

} // namespace platform::ui
