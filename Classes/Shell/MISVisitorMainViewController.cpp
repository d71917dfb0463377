#include "Shell/MISVisitorMainViewController.h"

std::shared_ptr<MISVisitorMainViewController> MISVisitorMainViewController::create() {
    return platform::ui::create<MISVisitorMainViewController>();
}
