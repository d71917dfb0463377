#pragma once
// The featured page ("精选"), the root of its tab in both tab bars.
//
// Until its content (the featured articles) is built, the tab shows its title and one
// button, "班级圈", that opens the class-circle list as the page's own link will.
#include "Shell/MISViewController.h"

namespace platform::ui {
class UIButton;
}

class MISChoiceViewController : public MISViewController {
public:
    static std::shared_ptr<MISChoiceViewController> create();
    // The base screen's set-up; the title "精选" and the button.
    void viewDidLoad() override;
    // The root of its tab: no left item.
    std::shared_ptr<platform::ui::UIBarButtonItem> leftBarButtonItem() override;

    // Sends its analytics event and pushes a new class-circle list, the tab bar hidden.
    void goClassCircle();

    const std::shared_ptr<platform::ui::UIButton>& classCircleButton() const { return classCircleButton_; }

private:
    std::shared_ptr<platform::ui::UIButton> classCircleButton_;
};
