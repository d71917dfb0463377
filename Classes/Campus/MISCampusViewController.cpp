#include "Campus/MISCampusViewController.h"

#include "Platform/ui/UIBarButtonItem.h"

std::shared_ptr<MISCampusViewController> MISCampusViewController::create() { return platform::ui::create<MISCampusViewController>(); }

void MISCampusViewController::viewDidLoad() {
    MISViewController::viewDidLoad();
    setTitle("校园");
}

std::shared_ptr<platform::ui::UIBarButtonItem> MISCampusViewController::leftBarButtonItem() { return nullptr; }
