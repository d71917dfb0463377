/*
 * Builds the tab page shown to a visitor: four screens, each wrapped by the main page's own helper
 * with this object passed in, then one of them preselected.
 */
#include "Shell/MISVisitorMainViewController.h"

#include "Campus/MISChoiceViewController.h"
#include "Campus/MISResourceViewController.h"
#include "Shell/MISMainViewController.h"
#include "Shell/MISVisitorMessageViewController.h"

using namespace platform::ui;

namespace {
// Counted from zero, so it must follow MISResourceViewController if the order of the screens list
// changes.
constexpr size_t kResourceTab = 3;
}

std::shared_ptr<MISVisitorMainViewController> MISVisitorMainViewController::create() {
    return platform::ui::create<MISVisitorMainViewController>();
}

void MISVisitorMainViewController::viewDidLoad() {
    UITabBarController::viewDidLoad();
    const std::vector<std::shared_ptr<UIViewController>> screens = {
        MISChoiceViewController::create(), MISVisitorMessageViewController::initWithTitle("互动", 1),
        MISVisitorMessageViewController::initWithTitle("校园", 2), MISResourceViewController::create()};
    setViewControllers(MISMainViewController::wrapInContainers(*this, screens));
    // Comes after setViewControllers, because the index refers to the list set there.
    setSelectedIndex(kResourceTab);
}
