/*
 * Fills the shared appearance object with the default colours, title attributes and pictures for
 * tab bars, navigation bars, table indexes and switches. One local shadow serves the titles of
 * both kinds of bar, so the order of the steps counts: the tab titles take it while it is clear,
 * and only then does its colour change for the navigation titles.
 */
#include "Shell/MISAppStyle.h"

#include "Platform/ui/UIAppearance.h"
#include "Platform/ui/UIControlState.h"
#include "Platform/ui/UIImage.h"

using namespace platform::ui;

void MISAppStyle::setupStyle() {
    auto& a = UIAppearance::shared();
    NSShadow shadow{UIColor::clearColor(), CGSizeZero, 0};

    // Selected tabs get a green title and the others a grey-blue one; both must be filled in
    // before the shadow's colour changes below.
    TextAttributes selected, normal;
    selected.foregroundColor = UIColor::rgb(73, 185, 83);
    selected.shadow = shadow;
    normal.foregroundColor = UIColor::rgb(134, 142, 161);
    normal.shadow = shadow;
    a.tabBarItem.titleTextAttributes[UIControlStateSelected] = selected;
    a.tabBarItem.titleTextAttributes[UIControlStateNormal] = normal;
    a.tabBar.backgroundImage = UIImage::imageNamed("NavigationAndTabBar.bundle/TabBarBg");
    a.navigationBar.backgroundImage = UIImage::imageNamed("NavigationAndTabBar.bundle/NavigationBarBgTeacher");

    // The navigation bar's titles get the same shadow, turned white.
    shadow.shadowColor = UIColor::whiteColor();
    a.navigationBar.backgroundImage = UIImage::imageNamed("NavigationAndTabBar.bundle/NavigationBarBgTeacher");
    TextAttributes title;
    title.foregroundColor = UIColor::whiteColor();
    title.shadow = shadow;
    title.font = UIFont::boldSystemFontOfSize(20);
    a.navigationBar.titleTextAttributes = title;
    a.navigationBar.tintColor = UIColor::whiteColor();

    a.tableView.sectionIndexBackgroundColor = UIColor::clearColor();
    a.tableView.sectionIndexTrackingBackgroundColor = UIColor::clearColor();
    a.tableView.sectionIndexColor = UIColor::grayColor();
    a.switchControl.onTintColor = UIColor::rgb(64, 206, 84);
}
