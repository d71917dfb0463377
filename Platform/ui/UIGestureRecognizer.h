#pragma once
// Gesture recognisers. The driver delivers touches to the recognisers of the hit view
// and its ancestors, nearest first: shouldReceiveTouch, then shouldBegin; a control under
// the point wins over its ancestors' tap recognisers. Recognised actions run, then, unless
// touches are cancelled in the view, the hit view handles the touch. Tests may also drive
// a recogniser's states directly with simulate().
#include "Platform/ui/Geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::ui {

class UIView;
class UIGestureRecognizer;
struct UITouch;

enum class UIGestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed };
inline constexpr UIGestureRecognizerState UIGestureRecognizerStateRecognized = UIGestureRecognizerState::Ended;

class UIGestureRecognizerDelegate {
public:
    virtual ~UIGestureRecognizerDelegate() = default;
    virtual std::optional<bool> gestureRecognizerShouldBegin(UIGestureRecognizer&) { return std::nullopt; }
    virtual std::optional<bool> shouldReceiveTouch(UIGestureRecognizer&, const UITouch&) { return std::nullopt; }
    virtual std::optional<bool> shouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer&,
                                                                                   UIGestureRecognizer&) {
        return std::nullopt;
    }
};

class UIGestureRecognizer : public std::enable_shared_from_this<UIGestureRecognizer> {
public:
    // The platform's target and action as one function.
    using Action = std::function<void(UIGestureRecognizer&)>;

    virtual ~UIGestureRecognizer() = default;

    size_t addTarget(Action action);
    void removeTarget(size_t token);

    UIGestureRecognizerState state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on);
    std::shared_ptr<UIView> view() const { return view_.lock(); }
    std::shared_ptr<UIGestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIGestureRecognizerDelegate>& d) { delegate_ = d; }
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool on) { cancelsTouchesInView_ = on; }
    bool delaysTouchesBegan() const { return delaysTouchesBegan_; }
    void setDelaysTouchesBegan(bool on) { delaysTouchesBegan_ = on; }
    // The current touch location in `view`'s coordinates (nullptr: the window's).
    CGPoint locationInView(const UIView* view) const;
    size_t numberOfTouches() const { return state_ == UIGestureRecognizerState::Possible ? 0 : 1; }

    // Sets the state with the touch at `locationInWindow` and runs the actions when the
    // state is one that reports (began, changed, ended, cancelled).
    void simulate(UIGestureRecognizerState state, CGPoint locationInWindow);

    // ---- Internal to the layer ----
    enum class Kind { Other, Tap, LongPress, Pan };
    virtual Kind kindInternal() const { return Kind::Other; }
    void setViewInternal(const std::shared_ptr<UIView>& v) { view_ = v; }
    // The delegate's checks, defaulting to yes.
    bool shouldReceiveTouchInternal(const UITouch& touch);
    bool shouldBeginInternal();
    void resetInternal();

protected:
    virtual void willReport(UIGestureRecognizerState, CGPoint) {}

private:
    struct Target {
        size_t token;
        Action action;
    };
    std::vector<Target> targets_;
    size_t nextToken_ = 1;
    UIGestureRecognizerState state_ = UIGestureRecognizerState::Possible;
    bool enabled_ = true, cancelsTouchesInView_ = true, delaysTouchesBegan_ = false;
    std::weak_ptr<UIView> view_;
    std::weak_ptr<UIGestureRecognizerDelegate> delegate_;
    CGPoint location_;
};

} // namespace platform::ui
