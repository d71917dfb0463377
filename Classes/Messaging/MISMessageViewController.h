#pragma once
// The message tab ("互动"): the conversation list of the signed-in teacher. In the main
// tab bar it is also the tab bar controller's delegate, to hear of tab switches.
//
// Until the conversation list is built, the tab shows its title and an empty page; it
// is the tab bar's delegate already, and its tab-switch hook does nothing yet.
#include "Shell/MISViewController.h"

#include "Platform/ui/UITabBarController.h"

class MISMessageViewController : public MISViewController, public platform::ui::UITabBarControllerDelegate {
public:
    static std::shared_ptr<MISMessageViewController> create();
    // The base screen's set-up; the title "互动".
    void viewDidLoad() override;

    // The root of its tab: no left item.
    std::shared_ptr<platform::ui::UIBarButtonItem> leftBarButtonItem() override;
    // The conversation list never goes back by a drag.
    bool canDragBack() override;
    // The settings button: goMeViewPage.
    std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem() override;
    // Pushes the personal page with the tab bar hidden.
    void goMeViewPage();

    // Tab switches of the main tab bar; the conversation list reacts to them.
    void didSelectViewController(platform::ui::UITabBarController& tabBarController,
                                 const std::shared_ptr<platform::ui::UIViewController>& viewController) override;
};
