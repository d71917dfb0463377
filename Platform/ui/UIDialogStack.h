#pragma once
// The dialogs on screen (alerts and action sheets), bottom to top; the top one alone
// takes taps. Internal to the layer and the driver.
#include <memory>
#include <vector>

namespace platform::ui {

class UIView;

class UIDialogStack {
public:
    static std::vector<std::shared_ptr<UIView>> dialogs();
    static std::shared_ptr<UIView> top();
    static void push(const std::shared_ptr<UIView>& dialog);
    static void remove(const UIView* dialog);
};

} // namespace platform::ui
