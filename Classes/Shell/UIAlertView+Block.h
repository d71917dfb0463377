#pragma once
// The block form of alerts (the UIAlertView(Block) category).
#include <cstdint>
#include <functional>
#include <memory>

namespace platform::ui {
class UIAlertView;
}

namespace Block {

// With a completion: the alert becomes its own delegate, keeps the block, is shown, and
// when it is dismissed calls the block once with the button index (the cancel button,
// when there is one, is 0). Without one the alert is only shown, keeping its delegate.
void showWithCompletion(const std::shared_ptr<platform::ui::UIAlertView>& alert,
                        std::function<void(int64_t buttonIndex)> completion);

} // namespace Block
