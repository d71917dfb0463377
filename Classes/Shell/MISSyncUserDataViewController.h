#pragma once
// The first-sync page: a picture and the percentage of the contact and history sync
// after a sign-in that needs a full contact sync.
#include "Platform/ui/UIViewController.h"

namespace platform::ui {
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISSyncUserDataViewController : public platform::ui::UIViewController {
public:
    static std::shared_ptr<MISSyncUserDataViewController> create();

    void viewDidLoad() override;
    // A fraction from 0.0 to 1.0, shown as the fraction × 100, truncated, with "%d%%"
    // (0.999 shows "99%"), kept within 0 to 100; a fraction that is not a number shows "0%".
    void updateProgress(float progress);

    std::shared_ptr<platform::ui::UIImageView> fullScreenImageView();
    std::shared_ptr<platform::ui::UILabel> progressLable();

private:
    std::shared_ptr<platform::ui::UIImageView> fullScreenImageView_;
    std::shared_ptr<platform::ui::UILabel> progressLable_;
};
