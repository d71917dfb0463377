#include "Campus/MISChoiceViewController.h"

#include "Platform/ui/UIBarButtonItem.h"

std::shared_ptr<MISChoiceViewController> MISChoiceViewController::create() { return platform::ui::create<MISChoiceViewController>(); }

void MISChoiceViewController::viewDidLoad() {
    MISViewController::viewDidLoad();
    setTitle("精选");
}

std::shared_ptr<platform::ui::UIBarButtonItem> MISChoiceViewController::leftBarButtonItem() { return nullptr; }
