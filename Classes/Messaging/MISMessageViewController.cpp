#include "Messaging/MISMessageViewController.h"

#include "Platform/ui/UIBarButtonItem.h"

using namespace platform::ui;

std::shared_ptr<MISMessageViewController> MISMessageViewController::create() {
    return platform::ui::create<MISMessageViewController>();
}

void MISMessageViewController::viewDidLoad() {
    MISViewController::viewDidLoad();
    setTitle("互动");
}

std::shared_ptr<UIBarButtonItem> MISMessageViewController::leftBarButtonItem() { return nullptr; }

bool MISMessageViewController::canDragBack() { return false; }

// Filled in with the conversation list.
void MISMessageViewController::didSelectViewController(UITabBarController&, const std::shared_ptr<UIViewController>&) {}
