/*
 * Gives action sheets a completion function in place of a hand-written delegate. Each show
 * function passes its completion to config and then calls the matching platform method. That order
 * matters: the delegate has to be in place before the sheet can be dismissed.
 */
#include "Shell/UIActionSheet+Block.h"

#include "Platform/ui/UIActionSheet.h"
#include "Shell/MISBlockDelegate.h"

using namespace platform::ui;

namespace Block {

namespace {
// Key under which the sheet's block is attached; alerts use a different one.
constexpr const char* kBlockKey = "mis.actionSheet.block";
} // namespace

void config(const std::shared_ptr<UIActionSheet>& sheet, std::function<void(int64_t)> completion) {
    // An empty std::function tests as false, so a caller that wants no callback can pass nullptr
    // and the sheet's delegate is left alone.
    if (!sheet || !completion) return;
    MISBlockDelegate<UIActionSheetDelegate, UIActionSheet>::attach(*sheet, kBlockKey, std::move(completion));
}

void showInView(const std::shared_ptr<UIActionSheet>& sheet, const std::shared_ptr<UIView>& view,
                std::function<void(int64_t)> completion) {
    // config checks for null too, but its return does not stop this function, which goes on to use
    // the sheet. The other show functions need the check for the same reason.
    if (!sheet) return;
    config(sheet, std::move(completion));
    sheet->showInView(view);
}

void showFromToolbar(const std::shared_ptr<UIActionSheet>& sheet, const std::shared_ptr<UIView>& toolbar,
                     std::function<void(int64_t)> completion) {
    if (!sheet) return;
    config(sheet, std::move(completion));
    sheet->showFromToolbar(toolbar);
}

void showFromTabBar(const std::shared_ptr<UIActionSheet>& sheet, const std::shared_ptr<UIView>& tabBar,
                    std::function<void(int64_t)> completion) {
    if (!sheet) return;
    config(sheet, std::move(completion));
    sheet->showFromTabBar(tabBar);
}

// The rectangle is in the coordinates of the given view, and both are passed on unchanged.
void showFromRect(const std::shared_ptr<UIActionSheet>& sheet, const CGRect& rect, const std::shared_ptr<UIView>& view,
                  bool animated, std::function<void(int64_t)> completion) {
    if (!sheet) return;
    config(sheet, std::move(completion));
    sheet->showFromRect(rect, view, animated);
}

void showFromBarButtonItem(const std::shared_ptr<UIActionSheet>& sheet, const std::shared_ptr<UIBarButtonItem>& item,
                           bool animated, std::function<void(int64_t)> completion) {
    if (!sheet) return;
    config(sheet, std::move(completion));
    sheet->showFromBarButtonItem(item, animated);
}

} // namespace Block
