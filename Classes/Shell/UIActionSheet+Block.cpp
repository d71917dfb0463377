#include "Shell/UIActionSheet+Block.h"

#include "Platform/ui/UIActionSheet.h"

#include <any>

using namespace platform::ui;

namespace Block {

namespace {
constexpr const char* kBlockKey = "mis.actionSheet.block";

// The sheet's own delegate: kept by the sheet, it hands the dismissal to the block.
class BlockSheetDelegate : public UIActionSheetDelegate {
public:
    explicit BlockSheetDelegate(std::function<void(int64_t)> block) : block_(std::move(block)) {}
    void didDismissWithButtonIndex(UIActionSheet&, int64_t index) override {
        auto block = std::move(block_); // once, even if the sheet is shown again
        block_ = nullptr;
        if (block) block(index);
    }

private:
    std::function<void(int64_t)> block_;
};
} // namespace

void config(const std::shared_ptr<UIActionSheet>& sheet, std::function<void(int64_t)> completion) {
    if (!sheet || !completion) return;
    auto delegate = std::make_shared<BlockSheetDelegate>(std::move(completion));
    sheet->setAssociatedValue(kBlockKey, std::shared_ptr<UIActionSheetDelegate>(delegate));
    sheet->setDelegate(delegate);
}

void showInView(const std::shared_ptr<UIActionSheet>& sheet, const std::shared_ptr<UIView>& view,
                std::function<void(int64_t)> completion) {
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
