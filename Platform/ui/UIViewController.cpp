/*
 * Keeps a controller's view, its place in the tree of controllers, its appearance state and its
 * modal links, and fires the lifecycle callbacks. Children and presented controllers are held
 * strongly, and the links back to the parent and presenter are weak. Presenting and dismissing act
 * on the topmost container of the controller they are called on. Both open an appearance change
 * with beginAppearanceInternal, move views and links, then close it with endAppearanceInternal, at
 * once or on a later turn of the main loop when animated. Each step passes down to the child shown
 * at that moment.
 */
#include "Platform/ui/UIViewController.h"

#include "Platform/Log.h"
#include "Platform/RunLoop.h"
#include "Platform/ui/TypeName.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITabBarController.h"
#include "Platform/ui/UITabBarItem.h"
#include "Platform/ui/UIView.h"
#include "Platform/ui/UIWindow.h"

#include <algorithm>

namespace platform::ui {

UIViewController::UIViewController() = default;

UIViewController::~UIViewController() {
    // The view is shared and can outlive its controller, so its link back is cleared here.
    if (view_) view_->setViewControllerInternal(nullptr);
}

std::shared_ptr<UIViewController> UIViewController::create() { return ui::create<UIViewController>(); }

// ---- View ----------------------------------------------------------------------

std::shared_ptr<UIView> UIViewController::view() {
    // While loadView() runs this returns whatever is set so far, possibly null. Without the flag,
    // an override that asks for view() would start loading again and never end.
    if (view_ || loadingView_) return view_;
    loadingView_ = true;
    loadView();
    // Covers an override of loadView() that sets no view.
    if (!view_) setView(UIView::initWithFrame(UIScreen::mainScreen()->bounds()));
    loadingView_ = false;
    // Runs last, with the view stored and the flag down, so view() called inside viewDidLoad()
    // returns the finished view.
    viewDidLoad();
    return view_;
}

// Cuts the old view's link before making the new one, so a replaced view no longer names this
// controller. The controller must already be owned by a shared_ptr, because shared_from_this() is
// used. viewDidLoad() is not called from here.
void UIViewController::setView(const std::shared_ptr<UIView>& view) {
    if (view_ == view) return;
    if (view_) view_->setViewControllerInternal(nullptr);
    view_ = view;
    if (view_) view_->setViewControllerInternal(shared_from_this());
}

void UIViewController::loadView() { setView(UIView::initWithFrame(UIScreen::mainScreen()->bounds())); }

// ---- Title and items -----------------------------------------------------------------

void UIViewController::setTitle(const std::string& title) {
    // Stored first, because either item below may be created by these calls and takes its initial
    // title from title_.
    title_ = title;
    navigationItem()->setTitle(title);
    // The qualified call skips any override of tabBarItem(), so the title goes to this
    // controller's own item.
    UIViewController::tabBarItem()->setTitle(title);
}

std::shared_ptr<UINavigationItem> UIViewController::navigationItem() {
    if (!navigationItem_) {
        navigationItem_ = UINavigationItem::initWithTitle(title_);
        std::weak_ptr<UIViewController> weak = weak_from_this();
        // The controller owns the item and the item keeps this handler, so a strong capture would
        // form a cycle and neither would be freed.
        navigationItem_->setChangeHandlerInternal([weak] {
            if (auto self = weak.lock()) self->navigationItemChangedInternal();
        });
    }
    return navigationItem_;
}

void UIViewController::navigationItemChangedInternal() {
    // Only a direct parent is told; a navigation controller further up is not refreshed.
    if (auto nav = std::dynamic_pointer_cast<UINavigationController>(parent_.lock())) nav->refreshBarInternal();
}

std::shared_ptr<UITabBarItem> UIViewController::tabBarItem() {
    if (!tabBarItem_) {
        tabBarItem_ = UITabBarItem::initWithTitle(title_, nullptr, nullptr);
        // The item is stored before the refresh, so a refresh that asks for it finds it instead of
        // creating a second one.
        if (auto tab = std::dynamic_pointer_cast<UITabBarController>(parent_.lock())) tab->refreshTabBarInternal();
    }
    return tabBarItem_;
}

void UIViewController::setTabBarItem(const std::shared_ptr<UITabBarItem>& item) {
    tabBarItem_ = item;
    if (auto tab = std::dynamic_pointer_cast<UITabBarController>(parent_.lock())) tab->refreshTabBarInternal();
}

void UIViewController::setEdgesForExtendedLayout(unsigned edges) {
    edgesForExtendedLayout_ = edges;
    // The parent lays out its children again, since the edges change the frame that
    // frameForContentInternal() gives.
    if (auto p = parent_.lock()) p->layoutChildViewsInternal();
}

std::string UIViewController::displayTitleInternal() const {
    if (!title_.empty()) return title_;
    // Reads the member directly, so asking for a title never creates a navigation item.
    return navigationItem_ ? navigationItem_->title() : std::string();
}

// ---- Related controllers ---------------------------------------------------------------

void UIViewController::addChildViewController(const std::shared_ptr<UIViewController>& child) {
    // Sends willMoveToParentViewController() while the old parent link still stands.
    // didMoveToParentViewController() is not sent here. A former parent only loses its list entry,
    // as addChildInternal() overwrites the child's link.
    if (!child || child.get() == this) return;
    auto self = shared_from_this();
    child->willMoveToParentViewController(self);
    if (auto old = child->parent_.lock(); old && old != self) old->removeChildInternal(child.get());
    addChildInternal(child, children_.size());
}

void UIViewController::addChildInternal(const std::shared_ptr<UIViewController>& child, size_t index) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
    // The index is clamped after the erase. Adding the first of three children again passes 3, the
    // erase leaves two, and the child goes in at 2, the end.
    children_.insert(children_.begin() + std::min(index, children_.size()), child);
    child->parent_ = shared_from_this();
}

// Changes only the list; the child's parent_ is left for the caller to reset or overwrite.
void UIViewController::removeChildInternal(const UIViewController* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
    if (it != children_.end()) children_.erase(it);
}

void UIViewController::removeFromParentViewController() {
    auto parent = parent_.lock();
    if (!parent) return;
    // The parent's list may hold the last reference, so without this the erase could destroy the
    // object while the method still runs.
    auto keep = shared_from_this();
    parent->removeChildInternal(this);
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

// Finds the nearest enclosing navigation controller. The search starts at the parent, so a
// navigation controller does not return itself.
std::shared_ptr<UINavigationController> UIViewController::navigationController() const {
    for (auto p = parent_.lock(); p; p = p->parent_.lock())
        if (auto nav = std::dynamic_pointer_cast<UINavigationController>(p)) return nav;
    return nullptr;
}

std::shared_ptr<UITabBarController> UIViewController::tabBarController() const {
    for (auto p = parent_.lock(); p; p = p->parent_.lock())
        if (auto tab = std::dynamic_pointer_cast<UITabBarController>(p)) return tab;
    return nullptr;
}

std::shared_ptr<UIViewController> UIViewController::containerRootInternal() {
    auto r = shared_from_this();
    while (auto p = r->parent_.lock()) r = p;
    return r;
}

// ---- Appearance -----------------------------------------------------------------------

void UIViewController::beginAppearanceInternal(bool appearing, bool animated) {
    // A callback may drop the last outside reference to this controller.
    auto keep = shared_from_this();
    if (appearing) {
        // A repeated call stops here, so viewWillAppear() is not sent twice and the child is not
        // told again. A controller in Disappearing does pass and turns back to Appearing.
        if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) return;
        appearance_ = Appearance::Appearing;
        // Loads the view if needed, so viewDidLoad() comes before viewWillAppear().
        view();
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) return;
        appearance_ = Appearance::Disappearing;
        viewWillDisappear(animated);
    }
    // Asked for after the callback, so a child switched inside it is the one that is told.
    if (auto child = shownChildInternal()) child->beginAppearanceInternal(appearing, animated);
}

// Completes whichever change is pending. With none pending it returns without telling the child,
// so an unmatched call does nothing.
void UIViewController::endAppearanceInternal(bool animated) {
    auto keep = shared_from_this();
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(animated);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(animated);
    } else {
        return;
    }
    if (auto child = shownChildInternal()) child->endAppearanceInternal(animated);
}

// With no extended edges, a height of 800, a bar ending at 64 and a tab bar, top is 64, bottom is
// 751 and the content is 687 high. With both edges extended it gets the full 800. Heights below
// zero become 0, and the origin of b is not used.
CGRect UIViewController::frameForContentInternal(double topBarBottom, bool tabBarShown, CGRect b) const {
    double top = (edgesForExtendedLayout_ & UIRectEdgeTop) ? 0 : topBarBottom;
    double bottom = b.size.height - ((tabBarShown && !(edgesForExtendedLayout_ & UIRectEdgeBottom)) ? 49 : 0);
    return CGRect{{0, top}, {b.size.width, std::max(0.0, bottom - top)}};
}

// ---- Presentation ----------------------------------------------------------------------

std::shared_ptr<UIViewController> UIViewController::presentingViewController() const {
    // The presenting link is stored on the container root, so a nested child has to climb to find
    // it.
    const UIViewController* r = this;
    while (auto p = r->parent_.lock()) r = p.get();
    return r->presenting_.lock();
}

void UIViewController::presentViewController(const std::shared_ptr<UIViewController>& vc, bool animated,
                                             std::function<void()> completion) {
    auto presenter = containerRootInternal();
    // Refuses null, the presenter itself, a child of a container, and a controller that is already
    // presented. A refusal is logged and the completion does not run.
    if (!vc || vc == presenter || vc->parent_.lock() || vc->presenting_.lock()) {
        log::error("UIKit", "present: " + TypeName::of(TypeName::dynamicType(*presenter)) +
                                " can't present a controller that is already shown (" +
                                (vc ? TypeName::of(TypeName::dynamicType(*vc)) : std::string("null")) + ")");
        return;
    }
    if (presenter->presented_) {
        log::error("UIKit", "present: " + TypeName::of(TypeName::dynamicType(*presenter)) + " is already presenting " +
                                TypeName::of(TypeName::dynamicType(*presenter->presented_)) + "; " +
                                TypeName::of(TypeName::dynamicType(*vc)) + " is not presented");
        return;
    }
    // Checking isViewLoaded() first avoids loading a view just to learn that it has no window.
    auto window = presenter->isViewLoaded() ? presenter->view()->window() : nullptr;
    if (!window) {
        log::error("UIKit", "present: " + TypeName::of(TypeName::dynamicType(*presenter)) +
                                " is not in the window hierarchy; " + TypeName::of(TypeName::dynamicType(*vc)) + " is not presented");
        return;
    }
    // Linked before the view loads, so viewDidLoad() can already see its presenter.
    presenter->presented_ = vc;
    vc->presenting_ = presenter;
    auto view = vc->view();
    // Kept for the finish step, so that the presenter gets its end call only if it got the begin
    // call.
    const bool presenterShown = presenter->isOnScreenInternal();
    if (presenterShown) presenter->beginAppearanceInternal(false, animated);
    vc->beginAppearanceInternal(true, animated);
    view->setFrame(window->bounds());
    view->setCoversWindowInternal(true);
    window->addSubview(view);
    // Holds both controllers strongly, so they live until a posted finish has run.
    auto finish = [presenter, vc, presenterShown, animated, completion = std::move(completion)] {
        if (presenterShown) presenter->endAppearanceInternal(animated);
        vc->endAppearanceInternal(animated);
        if (completion) completion();
    };
    if (animated)
        RunLoop::main().post(std::move(finish));
    else
        finish();
}

void UIViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    auto root = containerRootInternal();
    std::shared_ptr<UIViewController> presenter;
    // If A presents B and B presents C, calling this on A removes B and C, while on B it removes
    // only C. C presents nothing, so a call on C goes to its presenter B and removes C as well.
    if (root->presented_)
        presenter = root;
    else
        presenter = root->presenting_.lock();
    if (!presenter || !presenter->presented_) return;

    // Everything above the presenter goes; the top one and the presenter get the callbacks.
    std::vector<std::shared_ptr<UIViewController>> leaving;
    // Collected from the bottom up before the links are cut; the list also keeps these controllers
    // alive once presented_ is reset.
    for (auto p = presenter->presented_; p; p = p->presented_) leaving.push_back(p);
    auto top = leaving.back();
    // Sent while the links are intact, so viewWillDisappear() can still find the presenter.
    top->beginAppearanceInternal(false, animated);
    const bool presenterWasShown = presenter->isViewLoaded() && presenter->view()->window() != nullptr;
    if (presenterWasShown) presenter->beginAppearanceInternal(true, animated);
    presenter->presented_.reset();
    for (auto& l : leaving) {
        l->presenting_.reset();
        l->presented_.reset();
    }
    // Skips controllers whose view never loaded, since view() would create one just to remove it.
    auto removeViews = [leaving] {
        for (auto& l : leaving)
            if (l->isViewLoaded()) {
                l->view()->setCoversWindowInternal(false);
                l->view()->removeFromSuperview();
            }
    };
    if (!animated) removeViews();
    auto finish = [presenter, top, leaving, presenterWasShown, animated, removeViews,
                   completion = std::move(completion)] {
        // When animated, the views stay in place until this later turn. Either way they are gone
        // before viewDidDisappear() and the presenter's viewDidAppear().
        if (animated) removeViews();
        top->endAppearanceInternal(animated);
        if (presenterWasShown) presenter->endAppearanceInternal(animated);
        if (completion) completion();
    };
    if (animated)
        RunLoop::main().post(std::move(finish));
    else
        finish();
}

// ---- Touches -------------------------------------------------------------------------------

void UIViewController::touchesBegan(const std::vector<UITouch>& t) {
    // The controller comes right after its view in the responder chain, so the touch goes on to
    // the view's superview; sending it to the view again would loop. Using view_ avoids loading a
    // view for a touch.
    if (view_)
        if (auto s = view_->superview()) s->touchesBegan(t);
}
void UIViewController::touchesMoved(const std::vector<UITouch>& t) {
    if (view_)
        if (auto s = view_->superview()) s->touchesMoved(t);
}
void UIViewController::touchesEnded(const std::vector<UITouch>& t) {
    if (view_)
        if (auto s = view_->superview()) s->touchesEnded(t);
}
void UIViewController::touchesCancelled(const std::vector<UITouch>& t) {
    if (view_)
        if (auto s = view_->superview()) s->touchesCancelled(t);
}

// Loads the view if needed, as the view is what takes first responder status.
bool UIViewController::becomeFirstResponder() { return view()->becomeFirstResponder(); }

} // namespace platform::ui
