#pragma once
// The visitor tab page, the window's root in visitor mode: the main page's four tabs,
// with "互动" and "校园" replaced by sign-in pages (MISVisitorMessageViewController of
// type 1 and 2). It opens on "学习" and answers none of its containers' callbacks.
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UITabBarController.h"

class MISVisitorMainViewController : public platform::ui::UITabBarController,
                                     public platform::ui::UINavigationControllerDelegate {
public:
    static std::shared_ptr<MISVisitorMainViewController> create();
    // Builds the four tabs and selects "学习".
    void viewDidLoad() override;
};
