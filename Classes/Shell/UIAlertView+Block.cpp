#include "Shell/UIAlertView+Block.h"

#include "Platform/ui/UIAlertView.h"

#include <any>

using namespace platform::ui;

namespace Block {

namespace {
constexpr const char* kBlockKey = "mis.alertView.block";

// The alert's own delegate: kept by the alert, it hands the dismissal to the block.
class BlockAlertDelegate : public UIAlertViewDelegate {
public:
    explicit BlockAlertDelegate(std::function<void(int64_t)> block) : block_(std::move(block)) {}
    void didDismissWithButtonIndex(UIAlertView&, int64_t index) override {
        auto block = std::move(block_); // once, even if the alert is shown again
        block_ = nullptr;
        if (block) block(index);
    }

private:
    std::function<void(int64_t)> block_;
};
} // namespace

void showWithCompletion(const std::shared_ptr<UIAlertView>& alert, std::function<void(int64_t)> completion) {
    if (!alert) return;
    if (completion) {
        auto delegate = std::make_shared<BlockAlertDelegate>(std::move(completion));
        alert->setAssociatedValue(kBlockKey, std::shared_ptr<UIAlertViewDelegate>(delegate));
        alert->setDelegate(delegate);
    }
    alert->show();
}

} // namespace Block
