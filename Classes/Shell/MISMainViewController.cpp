#include "Shell/MISMainViewController.h"

std::shared_ptr<MISMainViewController> MISMainViewController::create() {
    return platform::ui::create<MISMainViewController>();
}
