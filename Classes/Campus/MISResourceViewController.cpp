#include "Campus/MISResourceViewController.h"

#include "Platform/ui/UIBarButtonItem.h"

std::shared_ptr<MISResourceViewController> MISResourceViewController::create() { return platform::ui::create<MISResourceViewController>(); }

void MISResourceViewController::viewDidLoad() {
    MISViewController::viewDidLoad();
    setTitle("学习");
}

std::shared_ptr<platform::ui::UIBarButtonItem> MISResourceViewController::leftBarButtonItem() { return nullptr; }
