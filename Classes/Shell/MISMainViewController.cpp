/*
 * Builds the signed-in tab bar by pairing two lists by position: the titles and pictures in kTabs
 * and the screens that viewDidLoad creates. wrapInContainers gives each screen its item and a
 * navigation container, and the tab bar then takes the containers as its pages. The helpers are
 * static and keep no state, so another tab bar controller can pass itself and its own screens.
 */
#include "Shell/MISMainViewController.h"

#include "Campus/MISCampusViewController.h"
#include "Campus/MISChoiceViewController.h"
#include "Campus/MISResourceViewController.h"
#include "Messaging/MISMessageViewController.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UITabBarItem.h"
#include "Shell/MISNavigationViewController.h"

using namespace platform::ui;

namespace {
// Position of the message screen in both kTabs and the screens of viewDidLoad; reordering either
// list means changing this too.
constexpr size_t kMessageTab = 1;

struct TabSpec {
    const char* title;
    const char* image;
    const char* selectedImage;
};
// The order must match the screens in viewDidLoad, because item i goes to screen i without any
// other check.
constexpr TabSpec kTabs[] = {
    {"精选", "NavigationAndTabBar.bundle/TabChoice", "NavigationAndTabBar.bundle/TabChoiceHLTeacher"},
    {"互动", "NavigationAndTabBar.bundle/TabMessage", "NavigationAndTabBar.bundle/TabMessageHLTeacher"},
    {"校园", "NavigationAndTabBar.bundle/TabClass", "NavigationAndTabBar.bundle/TabClassHLTeacher"},
    {"学习", "NavigationAndTabBar.bundle/TabResource", "NavigationAndTabBar.bundle/TabResourceHLTeacher"},
};

std::shared_ptr<UIImage> original(const std::string& name) {
    auto image = UIImage::imageNamed(name);
    // A picture that isn't found gives a null image, and the item is still built with its title.
    return image ? image->imageWithRenderingMode(UIImageRenderingMode::AlwaysOriginal) : nullptr;
}
} // namespace

std::shared_ptr<MISMainViewController> MISMainViewController::create() {
    return platform::ui::create<MISMainViewController>();
}

std::shared_ptr<UITabBarItem> MISMainViewController::tabItem(const std::string& title, const std::string& image,
                                                             const std::string& selectedImage) {
    return UITabBarItem::initWithTitle(title, original(image), original(selectedImage));
}

std::vector<std::shared_ptr<UITabBarItem>> MISMainViewController::tabItems() {
    std::vector<std::shared_ptr<UITabBarItem>> items;
    for (const auto& tab : kTabs) items.push_back(tabItem(tab.title, tab.image, tab.selectedImage));
    return items;
}

std::vector<std::shared_ptr<UIViewController>> MISMainViewController::wrapInContainers(
    UITabBarController& tabs, const std::vector<std::shared_ptr<UIViewController>>& screens) {
    const auto items = tabItems();
    std::vector<std::shared_ptr<UIViewController>> containers;
    // Null when `tabs` doesn't implement the navigation delegate protocol; the containers then get
    // a null delegate.
    auto delegate = std::dynamic_pointer_cast<UINavigationControllerDelegate>(tabs.shared_from_this());
    // Stops at the shorter list: three screens give three containers, and a fifth screen would get
    // none.
    for (size_t i = 0; i < screens.size() && i < items.size(); ++i) {
        screens[i]->setTabBarItem(items[i]);
        auto container = MISNavigationViewController::initWithRootViewController(screens[i]);
        container->setDelegate(delegate);
        containers.push_back(container);
    }
    return containers;
}

void MISMainViewController::viewDidLoad() {
    UITabBarController::viewDidLoad();
    // Kept in a variable because the same object serves as the second tab's screen and as the tab
    // bar's delegate.
    auto message = MISMessageViewController::create();
    const std::vector<std::shared_ptr<UIViewController>> screens = {
        MISChoiceViewController::create(), message, MISCampusViewController::create(),
        MISResourceViewController::create()};
    setDelegate(message);
    setViewControllers(wrapInContainers(*this, screens));
    // The index refers to the containers, so it is set after they are in place.
    setSelectedIndex(kMessageTab);
}
