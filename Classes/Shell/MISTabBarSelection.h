#pragma once
// A tab's first page that wants to hear when a tab of the main tab bar is chosen:
// the message tab, as the tab bar controller's delegate, sends didSelectTabBar to the
// first page of the chosen tab's stack when that page is one of these.
class MISTabBarSelection {
public:
    virtual ~MISTabBarSelection() = default;
    virtual void didSelectTabBar() = 0;
};
