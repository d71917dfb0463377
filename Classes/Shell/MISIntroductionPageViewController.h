#pragma once
// The guide pages shown on the first start of the app. Their pictures, indicator and
// enter button come with the guide feature; leaving them is here.
#include "Platform/ui/UIViewController.h"

class MISIntroductionPageViewController : public platform::ui::UIViewController {
public:
    static std::shared_ptr<MISIntroductionPageViewController> create();

    // Leaves the guide: stores 1 under "GuidePageHasShowed" in the flag file, then asks
    // the application delegate for the splash page when it should show, else the sign-in page.
    void gotoMain();
};
