#pragma once
// The visitor tab page, the window's root in visitor mode. Its tabs are built with the
// tab bar feature.
#include "Platform/ui/UITabBarController.h"

class MISVisitorMainViewController : public platform::ui::UITabBarController {
public:
    static std::shared_ptr<MISVisitorMainViewController> create();
};
