#include "Campus/MISChoiceViewController.h"

#include "Core/MISUMEvent.h"
#include "Core/Utils.h"
#include "Forum/MISClassViewController.h"

#include "Platform/sdk/Analytics.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

std::shared_ptr<MISChoiceViewController> MISChoiceViewController::create() { return platform::ui::create<MISChoiceViewController>(); }

void MISChoiceViewController::viewDidLoad() {
    MISViewController::viewDidLoad();
    setTitle("精选");
    const double width = UIScreen::mainScreen()->bounds().width();
    classCircleButton_ = UIButton::initWithFrame(CGRect{{20, 20}, {width - 40, 44}});
    classCircleButton_->setBackgroundImage(Utils::buttonColorImage(), UIControlStateNormal);
    classCircleButton_->setTitle("班级圈", UIControlStateNormal);
    classCircleButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    classCircleButton_->addTarget(weakAction(this, &MISChoiceViewController::goClassCircle), UIControlEventTouchUpInside);
    view()->addSubview(classCircleButton_);
}

std::shared_ptr<UIBarButtonItem> MISChoiceViewController::leftBarButtonItem() { return nullptr; }

void MISChoiceViewController::goClassCircle() {
    platform::sdk::Analytics::event(std::string(MISUMEventSelectedForumList));
    auto page = MISClassViewController::create();
    page->setHidesBottomBarWhenPushed(true);
    if (auto stack = navigationController()) stack->pushViewController(page, true);
}
