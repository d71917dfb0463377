#pragma once
// The main page: the tab bar controller that is the window's root while the four main
// tabs are shown. Its tabs are built with the tab bar feature.
#include "Platform/ui/UITabBarController.h"

class MISMainViewController : public platform::ui::UITabBarController {
public:
    static std::shared_ptr<MISMainViewController> create();
};
