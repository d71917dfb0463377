#pragma once
// The main page: the tab bar controller that is the window's root while a teacher is
// signed in. Four tabs, each in a MISNavigationViewController: "精选", "互动", "校园" and
// "学习"; it opens on "互动", whose screen is also its delegate (it hears of tab switches).
// It is the delegate of the four containers and answers none of their callbacks.
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UITabBarController.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class UITabBarItem;
}

class MISMainViewController : public platform::ui::UITabBarController,
                              public platform::ui::UINavigationControllerDelegate {
public:
    static std::shared_ptr<MISMainViewController> create();
    // Builds the four tabs and selects "互动".
    void viewDidLoad() override;

    // One tab's item: its title and its two pictures of "NavigationAndTabBar.bundle",
    // each drawn in its own colours (never tinted).
    static std::shared_ptr<platform::ui::UITabBarItem> tabItem(const std::string& title, const std::string& image,
                                                               const std::string& selectedImage);
    // The four tab items in order (shared with the visitor tab page).
    static std::vector<std::shared_ptr<platform::ui::UITabBarItem>> tabItems();
    // Each screen gets its item and a MISNavigationViewController whose delegate is `tabs`.
    static std::vector<std::shared_ptr<platform::ui::UIViewController>> wrapInContainers(
        platform::ui::UITabBarController& tabs, const std::vector<std::shared_ptr<platform::ui::UIViewController>>& screens);
};
