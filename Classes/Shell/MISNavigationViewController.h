#pragma once
// The navigation container of the tabs and of a few presented stacks, with drag-back:
// a drag to the right that starts within 44 points of the window's left edge moves the
// top screen aside over a still picture of the screen below, and pops it when released
// more than 50 points to the right of where it began; otherwise it springs back.
//
// The picture is a capture of the key window taken just before each push. Entry i of
// screenShotsList is the picture taken before stack[i + 1] was pushed, so the list always
// holds one entry fewer than the stack: pushes add one, pops and every other change of
// the stack (to the root, to a given screen, a new stack) cut it to the stack's size
// less one, oldest kept. Screens that came by a new stack rather than a push have no
// picture (a null entry), and a drag over them shows none but still pops.
#include "Platform/ui/UIGestureRecognizer.h"
#include "Platform/ui/UINavigationController.h"

#include <memory>
#include <vector>

namespace platform::ui {
class UIImage;
class UIImageView;
class UIPanGestureRecognizer;
} // namespace platform::ui

class MISNavigationViewController : public platform::ui::UINavigationController,
                                    public platform::ui::UIGestureRecognizerDelegate {
public:
    static std::shared_ptr<MISNavigationViewController> create();
    // The root adds no picture.
    static std::shared_ptr<MISNavigationViewController> initWithRootViewController(
        const std::shared_ptr<platform::ui::UIViewController>& root);
    void initialize() override;

    // The platform's, then the pan recogniser on the container's view, its delegate the container.
    void viewDidLoad() override;

    // A capture of the key window joins the list, then the platform's push.
    void pushViewController(const std::shared_ptr<platform::ui::UIViewController>& vc, bool animated) override;
    // The shown picture is cleared, then the platform's pop; the newest picture goes with
    // the popped screen (nothing goes, and nothing is logged, on the root).
    std::shared_ptr<platform::ui::UIViewController> popViewControllerAnimated(bool animated) override;
    std::vector<std::shared_ptr<platform::ui::UIViewController>> popToRootViewControllerAnimated(bool animated) override;
    std::vector<std::shared_ptr<platform::ui::UIViewController>> popToViewController(
        const std::shared_ptr<platform::ui::UIViewController>& vc, bool animated) override;
    void setViewControllers(const std::vector<std::shared_ptr<platform::ui::UIViewController>>& controllers,
                            bool animated = false) override;

    // The key window's picture, at the screen's scale; null without a key window.
    std::shared_ptr<platform::ui::UIImage> capture();
    // Only touches left of x 44 in the key window.
    std::optional<bool> shouldReceiveTouch(platform::ui::UIGestureRecognizer& recognizer,
                                           const platform::ui::UITouch& touch) override;
    // One drag position: the container's view at x (kept within 0 … its width), the
    // picture below at 95 % growing with x, the black mask from alpha 0.5 down.
    void moveViewWithX(double x);
    // The drag: began, moves, and the release that pops or springs back.
    void paningGestureReceive(platform::ui::UIPanGestureRecognizer& recognizer);

    platform::ui::CGPoint startTouch() const { return startTouch_; }
    bool isMoving() const { return isMoving_; }
    // Behind the container during a drag: the picture, and above it the black mask.
    std::shared_ptr<platform::ui::UIView> backgroundView();
    std::shared_ptr<platform::ui::UIView> blackMask();
    std::shared_ptr<platform::ui::UIImageView> lastScreenShotView();
    const std::vector<std::shared_ptr<platform::ui::UIImage>>& screenShotsList() const { return screenShotsList_; }
    std::shared_ptr<platform::ui::UIPanGestureRecognizer> recognizer() const { return recognizer_; }

private:
    // Cuts the list to one entry fewer than the stack (null entries for screens that
    // came without a push).
    void fitScreenShotsToStack();
    // Back to offset 0 over 0.3 s; then the drag is over and the background hides.
    void springBack();

    platform::ui::CGPoint startTouch_;
    bool isMoving_ = false;
    std::shared_ptr<platform::ui::UIView> backgroundView_;
    std::shared_ptr<platform::ui::UIView> blackMask_;
    std::vector<std::shared_ptr<platform::ui::UIImage>> screenShotsList_;
    std::shared_ptr<platform::ui::UIPanGestureRecognizer> recognizer_;
    std::shared_ptr<platform::ui::UIImageView> lastScreenShotView_;
};
