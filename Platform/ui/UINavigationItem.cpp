/*
 * Holds what one screen puts in the bar and reports changes through a single handler. The setters
 * store first and call changed afterwards, so the handler reads the new values. Nothing is
 * compared with the old value, so setting an equal one reports too.
 */
#include "Platform/ui/UINavigationItem.h"

#include "Platform/ui/UIBarButtonItem.h"

namespace platform::ui {

std::shared_ptr<UINavigationItem> UINavigationItem::initWithTitle(const std::string& title) {
    auto item = std::make_shared<UINavigationItem>();
    item->title_ = title;
    return item;
}

void UINavigationItem::changed() {
    if (onChange_) {
        // Called through a copy, so the handler may replace or clear onChange_ without destroying
        // the function that is running.
        auto f = onChange_;
        f();
    }
}

void UINavigationItem::setTitle(const std::string& title) {
    title_ = title;
    changed();
}
void UINavigationItem::setTitleView(const std::shared_ptr<UIView>& view) {
    titleView_ = view;
    changed();
}
std::shared_ptr<UIBarButtonItem> UINavigationItem::leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
void UINavigationItem::setLeftBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item, bool) {
    // The single setter replaces the whole list: three items become one, or none when given null.
    left_.clear();
    if (item) left_.push_back(item);
    changed();
}
std::shared_ptr<UIBarButtonItem> UINavigationItem::rightBarButtonItem() const {
    return right_.empty() ? nullptr : right_.front();
}
void UINavigationItem::setRightBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item, bool) {
    right_.clear();
    if (item) right_.push_back(item);
    changed();
}
void UINavigationItem::setLeftBarButtonItems(const std::vector<std::shared_ptr<UIBarButtonItem>>& items) {
    left_.clear();
    // Nulls are left out, so code that walks the list, such as the bar's rebuild, can use the
    // entries without checking.
    for (auto& i : items)
        if (i) left_.push_back(i);
    changed();
}
void UINavigationItem::setRightBarButtonItems(const std::vector<std::shared_ptr<UIBarButtonItem>>& items) {
    right_.clear();
    for (auto& i : items)
        if (i) right_.push_back(i);
    changed();
}
void UINavigationItem::setBackBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item) {
    back_ = item;
    changed();
}
void UINavigationItem::setHidesBackButton(bool hides) {
    hidesBackButton_ = hides;
    changed();
}

} // namespace platform::ui
