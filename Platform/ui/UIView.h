#pragma once
// UIView: the base of every view of the headless UI stand-in. It keeps what the
// system reads and writes (geometry, look, hierarchy, layout marks, gestures,
// associated values) and fires the callbacks the platform would, in its order.
// Nothing is drawn. Main thread only.
#include "Platform/ui/Create.h"
#include "Platform/ui/Geometry.h"
#include "Platform/ui/LayoutAnchor.h"
#include "Platform/ui/UIColor.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

class UIWindow;
class UIViewController;
class UIImage;
class CAKeyframeAnimation;
class UIGestureRecognizer;
class NSLayoutConstraint;
struct UITouch;

enum UIViewAutoresizing : unsigned {
    UIViewAutoresizingNone = 0,
    UIViewAutoresizingFlexibleLeftMargin = 1 << 0,
    UIViewAutoresizingFlexibleWidth = 1 << 1,
    UIViewAutoresizingFlexibleRightMargin = 1 << 2,
    UIViewAutoresizingFlexibleTopMargin = 1 << 3,
    UIViewAutoresizingFlexibleHeight = 1 << 4,
    UIViewAutoresizingFlexibleBottomMargin = 1 << 5,
};

enum UIViewAnimationOptions : unsigned {
    UIViewAnimationOptionLayoutSubviews = 1 << 0,
    UIViewAnimationOptionAllowUserInteraction = 1 << 1,
    UIViewAnimationOptionBeginFromCurrentState = 1 << 2,
    UIViewAnimationOptionCurveEaseInOut = 0 << 16,
    UIViewAnimationOptionCurveEaseIn = 1 << 16,
    UIViewAnimationOptionCurveEaseOut = 2 << 16,
    UIViewAnimationOptionCurveLinear = 3 << 16,
};

enum class UIViewContentMode {
    ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left, Right,
    TopLeft, TopRight, BottomLeft, BottomRight,
};

enum class UILayoutConstraintAxis { Horizontal = 0, Vertical = 1 };

inline constexpr double UIViewNoIntrinsicMetric = -1;

// The layer's look (CALayer): kept; pictures (Renderer) draw its radius and border, its
// sublayers' pictures and its mask (a CAShapeLayer).
struct CALayer {
    // Drawn over the view's own look and under its subviews, first to last, each clipped
    // to its frame. (This and the mask come first: they are what freeing a layer reads.)
    std::vector<std::shared_ptr<CALayer>> sublayers;
    // Only what the mask covers of the view (a shape layer's filled path) is drawn.
    std::shared_ptr<CALayer> mask;

    double cornerRadius = 0;
    double borderWidth = 0;
    std::optional<UIColor> borderColor;
    bool masksToBounds = false;

    // Key-frame animations (CAKeyframeAnimation.h): logged, kept under the key until
    // the next turn of the main loop.
    void addAnimation(const std::shared_ptr<CAKeyframeAnimation>& animation, const std::string& key);
    std::shared_ptr<CAKeyframeAnimation> animationForKey(const std::string& key) const;
    void removeAllAnimations();

    virtual ~CALayer() = default;
    // A sublayer's or a mask's place in its owner's bounds coordinates (a view's own layer
    // is placed by the view's frame).
    CGRect frame;
    void addSublayer(const std::shared_ptr<CALayer>& layer) { insertSublayer(layer, sublayers.size()); }
    // At `index` from the bottom (past the end: on top); a layer already there moves.
    void insertSublayer(const std::shared_ptr<CALayer>& layer, size_t index);
    // What a sublayer shows in its frame and how it fills it (kinds of layer that show
    // pictures say); nil: nothing.
    virtual std::shared_ptr<UIImage> contentsImageInternal() const { return nullptr; }
    virtual UIViewContentMode contentsGravityInternal() const { return UIViewContentMode::ScaleToFill; }
};

class UIView : public std::enable_shared_from_this<UIView> {
public:
    UIView();
    virtual ~UIView();
    UIView(const UIView&) = delete;
    UIView& operator=(const UIView&) = delete;

    static std::shared_ptr<UIView> create();
    static std::shared_ptr<UIView> initWithFrame(const CGRect& frame);
    // The init step run by every factory after construction: subclasses build their
    // subviews here (overrides and shared_from_this() work, unlike in a constructor).
    // An override calls its base class's initialize() first.
    virtual void initialize() {}

    // ---- Geometry (doubles, read back exactly) ----
    CGRect frame() const;
    virtual void setFrame(const CGRect& frame);
    CGRect bounds() const { return bounds_; }
    virtual void setBounds(const CGRect& bounds);
    CGPoint center() const;
    void setCenter(CGPoint center);
    const CGAffineTransform& transform() const;
    void setTransform(const CGAffineTransform& t);

    // ---- Look ----
    bool isHidden() const { return hidden_; }
    virtual void setHidden(bool hidden);
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    const std::optional<UIColor>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<UIColor> color);
    const std::optional<UIColor>& tintColor() const;
    // Setting the tint tells the view (tintColorDidChange).
    void setTintColor(std::optional<UIColor> color);
    virtual void tintColorDidChange() {}
    bool clipsToBounds() const { return clipsToBounds_ || layer_.masksToBounds; }
    void setClipsToBounds(bool clips) { clipsToBounds_ = clips; }
    CALayer& layer() { return layer_; }
    const CALayer& layer() const { return layer_; }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    UIViewContentMode contentMode() const { return contentMode_; }
    void setContentMode(UIViewContentMode mode) { contentMode_ = mode; }

    // ---- Identity and interaction ----
    int64_t tag() const { return tag_; }
    void setTag(int64_t tag) { tag_ = tag; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool on) { userInteractionEnabled_ = on; }
    // The test id of the driver.
    const std::string& accessibilityIdentifier() const;
    void setAccessibilityIdentifier(const std::string& id);
    const std::string& accessibilityLabel() const;
    void setAccessibilityLabel(const std::string& label);

    // ---- Hierarchy (subviews back to front) ----
    std::shared_ptr<UIView> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
    // The window this view is in, if any.
    std::shared_ptr<UIWindow> window() const;
    void addSubview(const std::shared_ptr<UIView>& view);
    void insertSubview(const std::shared_ptr<UIView>& view, size_t index);
    void insertSubviewBelowSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling);
    void insertSubviewAboveSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const std::shared_ptr<UIView>& view);
    void sendSubviewToBack(const std::shared_ptr<UIView>& view);
    void exchangeSubviewAtIndex(size_t a, size_t b);
    bool isDescendantOfView(const UIView* view) const;
    // Self, then the subviews depth first.
    std::shared_ptr<UIView> viewWithTag(int64_t tag);

    virtual void didAddSubview(const std::shared_ptr<UIView>&) {}
    virtual void willRemoveSubview(const std::shared_ptr<UIView>&) {}
    virtual void willMoveToSuperview(const std::shared_ptr<UIView>&) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(const std::shared_ptr<UIWindow>&) {}
    virtual void didMoveToWindow() {}

    // ---- Layout ----
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }
    bool translatesAutoresizingMaskIntoConstraints() const { return translatesAutoresizing_; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool on);

    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Runs the pending layout of this view's hierarchy now (ancestors first).
    void layoutIfNeeded();
    virtual void layoutSubviews();
    virtual CGSize sizeThatFits(CGSize size) const;
    void sizeToFit();
    // {UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric} when the view has none.
    virtual CGSize intrinsicContentSize() const;
    void invalidateIntrinsicContentSize();

    // Constraints held by this view (installed on the items' nearest common ancestor).
    const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints() const;
    void addConstraint(const std::shared_ptr<NSLayoutConstraint>& c);
    void addConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& cs);
    void removeConstraint(const std::shared_ptr<NSLayoutConstraint>& c);
    void removeConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& cs);
    float contentHuggingPriorityForAxis(UILayoutConstraintAxis axis) const { return hugging_[int(axis)]; }
    void setContentHuggingPriority(float priority, UILayoutConstraintAxis axis);
    float contentCompressionResistancePriorityForAxis(UILayoutConstraintAxis axis) const {
        return compression_[int(axis)];
    }
    void setContentCompressionResistancePriority(float priority, UILayoutConstraintAxis axis);
    // Solves this view's subtree with its own size free and drawn toward `target`
    // (at the given priorities); the solved size. {0, 0} as target: the compressed size.
    CGSize systemLayoutSizeFittingSize(CGSize target, float horizontalPriority = 50, float verticalPriority = 50);

    // Anchors of the constraint maker (LayoutAnchor.h): v->top() == w->bottom() + 8.
    LayoutAnchor left() { return anchor(NSLayoutAttribute::Left); }
    LayoutAnchor right() { return anchor(NSLayoutAttribute::Right); }
    LayoutAnchor top() { return anchor(NSLayoutAttribute::Top); }
    LayoutAnchor bottom() { return anchor(NSLayoutAttribute::Bottom); }
    LayoutAnchor leading() { return anchor(NSLayoutAttribute::Leading); }
    LayoutAnchor trailing() { return anchor(NSLayoutAttribute::Trailing); }
    LayoutAnchor width() { return anchor(NSLayoutAttribute::Width); }
    LayoutAnchor height() { return anchor(NSLayoutAttribute::Height); }
    LayoutAnchor centerX() { return anchor(NSLayoutAttribute::CenterX); }
    LayoutAnchor centerY() { return anchor(NSLayoutAttribute::CenterY); }
    LayoutAnchor baseline() { return anchor(NSLayoutAttribute::Baseline); }

    // ---- Coordinates (nullptr: the window's) ----
    CGPoint convertPointToView(CGPoint point, const UIView* view) const;
    CGPoint convertPointFromView(CGPoint point, const UIView* view) const;
    CGRect convertRectToView(const CGRect& rect, const UIView* view) const;
    CGRect convertRectFromView(const CGRect& rect, const UIView* view) const;

    // ---- Hit testing (point in own coordinates) ----
    // The deepest view under the point, skipping hidden, transparent (alpha < 0.01)
    // and non-interactive views, and subviews outside their parent.
    virtual std::shared_ptr<UIView> hitTest(CGPoint point);
    virtual bool pointInside(CGPoint point) const;

    // ---- Responder ----
    // By default only the root view of a controller that answers true (the responder
    // chain puts the controller right behind its view).
    virtual bool canBecomeFirstResponder() const;
    virtual bool canResignFirstResponder() const { return true; }
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;
    // Resigns the first responder inside this subtree; `force` passes refusals.
    bool endEditing(bool force);
    // The controller whose root view this is, if any.
    std::shared_ptr<UIViewController> viewController() const;

    // ---- Touches (default: pass to the next responder) ----
    virtual void touchesBegan(const std::vector<UITouch>& touches);
    virtual void touchesMoved(const std::vector<UITouch>& touches);
    virtual void touchesEnded(const std::vector<UITouch>& touches);
    virtual void touchesCancelled(const std::vector<UITouch>& touches);

    // ---- Gesture recognisers (owned by the view) ----
    void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

    // ---- Associated values (the system's categories keep their state here) ----
    void setAssociatedValue(const std::string& key, std::any value);
    // nullptr when absent.
    const std::any* associatedValue(const std::string& key) const;

    // ---- Animation: the end state applies at once, the completion runs next turn ----
    static void animateWithDuration(double duration, const std::function<void()>& animations,
                                    std::function<void(bool)> completion = nullptr);
    static void animateWithDuration(double duration, double delay, unsigned options,
                                    const std::function<void()>& animations,
                                    std::function<void(bool)> completion = nullptr);
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();
    static void performWithoutAnimation(const std::function<void()>& actions);

    // ---- Snapshot description (kind, text, flags) ----
    struct Description {
        std::string kind = "view";
        std::optional<std::string> text;
        // Printed in brackets after the text: the placeholder of an input that holds text,
        // which names the input while its text says nothing of what it is for.
        std::optional<std::string> hint;
        std::vector<std::string> flags;
        std::vector<std::pair<std::string, std::string>> extras; // placeholder, image, badge, message
        bool leaf = false;    // children are not listed
        bool omitted = false; // a plain container: children move up
    };
    virtual void describe(Description& d) const;

    // ---- Text input hooks (first-responder changes; text inputs override) ----
    virtual bool isTextInput() const { return false; }
    virtual bool shouldBeginFirstResponder() { return true; }
    virtual bool shouldEndFirstResponder() { return true; }
    virtual void didBeginFirstResponder() {}
    virtual void didEndFirstResponder() {}

    // Internal to the layer: the owning controller link, the layout pass and
    // the record of properties changed inside an animation.
    void setViewControllerInternal(const std::shared_ptr<UIViewController>& vc);
    void runLayoutPassInternal();
    bool coversWindowInternal() const { return coversWindow_; }
    void setCoversWindowInternal(bool covers) { coversWindow_ = covers; }
    static void recordAnimatedChange(const UIView* view, const char* property);

protected:
    // Subclasses that keep content in sync with their size (tables, text views).
    virtual void boundsSizeDidChange(CGSize oldSize);

private:
    LayoutAnchor anchor(NSLayoutAttribute a) { return LayoutAnchor{shared_from_this(), a}; }
    void insertSubviewImpl(const std::shared_ptr<UIView>& view, size_t index);
    void autoresizeSubviews(CGSize oldSize);
    void moveToWindowRecursive(const std::shared_ptr<UIWindow>& window, bool will);
    void forwardTouches(void (UIView::*method)(const std::vector<UITouch>&),
                        const std::vector<UITouch>& touches);

    // What freeing a view reads comes first, together, so that freeing the views of a
    // screen of rows, made long before, reads few lines of memory per view.
    std::weak_ptr<UIView> superview_;
    std::vector<std::shared_ptr<UIView>> subviews_;
    std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers_;
    // What only some views are given: the driver's test id and label, the values other
    // code hangs on a view, a transform, a tint, the controller whose root view it is
    // and the constraints it holds. Made on the first set, so that the many plain views
    // of a long list of rows stay small.
    struct Extras {
        std::string accessibilityIdentifier;
        std::string accessibilityLabel;
        std::map<std::string, std::any> associated;
        CGAffineTransform transform;
        std::optional<UIColor> tintColor;
        std::weak_ptr<UIViewController> viewController;
        std::vector<std::shared_ptr<NSLayoutConstraint>> constraints;
    };
    std::unique_ptr<Extras> extras_;
    Extras& extras();
    CALayer layer_;

    CGPoint position_;    // origin of the untransformed frame
    CGRect bounds_;
    bool hidden_ = false;
    double alpha_ = 1;
    std::optional<UIColor> backgroundColor_;
    bool clipsToBounds_ = false;
    bool opaque_ = true;
    UIViewContentMode contentMode_ = UIViewContentMode::ScaleToFill;
    int64_t tag_ = 0;
    bool userInteractionEnabled_ = true;
    unsigned autoresizingMask_ = UIViewAutoresizingNone;
    bool autoresizesSubviews_ = true;
    bool translatesAutoresizing_ = true;
    bool needsLayout_ = true;
    bool coversWindow_ = false;
    float hugging_[2] = {250, 250};
    float compression_[2] = {750, 750};

protected:
    // Default interaction (labels and image views start without it).
    void setDefaultUserInteraction(bool on) { userInteractionEnabled_ = on; }
};

} // namespace platform::ui
