#pragma once
// The delegate the block categories give an action sheet or an alert
// (UIActionSheet(Block), UIAlertView(Block)): the view keeps it as an associated value
// under the category's own key and reports its dismissal to it, and it calls the
// block once with the dismissed button's index, even if the view is shown again.
#include <cstdint>
#include <functional>
#include <memory>

template <class Delegate, class Sender>
class MISBlockDelegate : public Delegate {
public:
    explicit MISBlockDelegate(std::function<void(int64_t)> block) : block_(std::move(block)) {}

    // The sender keeps a delegate of the block under `key` and becomes its delegate.
    static void attach(Sender& sender, const char* key, std::function<void(int64_t)> block) {
        auto delegate = std::make_shared<MISBlockDelegate>(std::move(block));
        sender.setAssociatedValue(key, std::shared_ptr<Delegate>(delegate));
        sender.setDelegate(delegate);
    }

    void didDismissWithButtonIndex(Sender&, int64_t index) override {
        auto block = std::move(block_);
        block_ = nullptr;
        if (block) block(index);
    }

private:
    std::function<void(int64_t)> block_;
};
