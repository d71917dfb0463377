#pragma once
// The progress overlay: a view filling its host and taking all its taps, with a spinner
// (or a custom view, or a ring) and a label. A hide before the minimum show time has
// passed (by the stand-in clock) waits on a timer; then the overlay fades to alpha 0 and,
// if asked, leaves its host (on the next turn when animated). An overlay asked to hide
// counts as hiding at once, and lookups skip it.
#include "Platform/ui/UIView.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {
class Timer;
}

namespace platform::ui {

class UIActivityIndicatorView;
class UILabel;

enum class ProgressOverlayMode { Indeterminate, Determinate, AnnularDeterminate, CustomView, Text };

class ProgressOverlay : public UIView {
public:
    // A new overlay filling `view`, added to it and shown.
    static std::shared_ptr<ProgressOverlay> showOverlayAddedTo(const std::shared_ptr<UIView>& view, bool animated);
    // A new overlay the size of `view`, not yet added.
    static std::shared_ptr<ProgressOverlay> initWithView(const std::shared_ptr<UIView>& view);
    // The last overlay among the view's direct subviews that is not hiding.
    static std::shared_ptr<ProgressOverlay> overlayForView(const std::shared_ptr<UIView>& view);
    // Hides overlayForView(view); false when there is none.
    static bool hideOverlayForView(const std::shared_ptr<UIView>& view, bool animated);
    void initialize() override;

    ProgressOverlayMode mode() const { return mode_; }
    void setMode(ProgressOverlayMode m);
    const std::string& labelText() const { return labelText_; }
    void setLabelText(const std::string& t) { labelText_ = t; }
    const std::string& detailsLabelText() const { return detailsText_; }
    void setDetailsLabelText(const std::string& t) { detailsText_ = t; }
    std::shared_ptr<UIView> customView() const { return customView_; }
    void setCustomView(const std::shared_ptr<UIView>& v);
    double minShowTime() const { return minShowTime_; }
    void setMinShowTime(double s) { minShowTime_ = s; }
    bool removeFromSuperViewOnHide() const { return removeOnHide_; }
    void setRemoveFromSuperViewOnHide(bool on) { removeOnHide_ = on; }
    double progress() const { return progress_; }
    void setProgress(double p) { progress_ = p; }
    std::function<void()> completionBlock;

    bool isHiding() const { return hiding_; }
    // When it was shown (stand-in clock), 0 before.
    double showStarted() const { return showStarted_; }

    void show(bool animated);
    void hide(bool animated);
    void hide(bool animated, double afterDelay);

    void layoutSubviews() override;
    void describe(Description& d) const override;

private:
    void finishHide(bool animated);

    ProgressOverlayMode mode_ = ProgressOverlayMode::Indeterminate;
    std::string labelText_, detailsText_;
    std::shared_ptr<UIView> customView_;
    std::shared_ptr<UIActivityIndicatorView> spinner_;
    double minShowTime_ = 0, progress_ = 0, showStarted_ = 0;
    bool removeOnHide_ = false, hiding_ = false, hidden_ = false;
    std::shared_ptr<Timer> timer_;
};

} // namespace platform::ui
