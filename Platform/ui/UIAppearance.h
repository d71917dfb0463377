#pragma once
// The app-wide appearance (one registry per kind), written once at launch and
// copied by every new bar, tab item, table and switch.
#include "Platform/ui/TextAttributes.h"
#include "Platform/ui/UIColor.h"

#include <map>
#include <memory>
#include <optional>

namespace platform::ui {

class UIImage;

class UIAppearance {
public:
    static UIAppearance& shared();

    struct NavigationBar {
        std::shared_ptr<UIImage> backgroundImage; // default bar metrics
        TextAttributes titleTextAttributes;
        std::optional<UIColor> tintColor;
        std::optional<UIColor> barTintColor;
    } navigationBar;

    struct TabBar {
        std::shared_ptr<UIImage> backgroundImage;
        std::optional<UIColor> tintColor;
        std::optional<UIColor> barTintColor;
    } tabBar;

    struct TabBarItem {
        std::map<unsigned, TextAttributes> titleTextAttributes; // by UIControlState
    } tabBarItem;

    struct TableView {
        std::optional<UIColor> sectionIndexBackgroundColor;
        std::optional<UIColor> sectionIndexTrackingBackgroundColor;
        std::optional<UIColor> sectionIndexColor;
    } tableView;

    struct Switch {
        std::optional<UIColor> onTintColor;
    } switchControl;
};

} // namespace platform::ui
