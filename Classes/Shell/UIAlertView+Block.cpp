/*
 * Shows an alert, first attaching the completion if there is one, so that the delegate is in place
 * before the user can dismiss the alert.
 */
#include "Shell/UIAlertView+Block.h"

#include "Platform/ui/UIAlertView.h"
#include "Shell/MISBlockDelegate.h"

using namespace platform::ui;

namespace Block {

namespace {
constexpr const char* kAlertBlockKey = "mis.alertView.block";
} // namespace

void showWithCompletion(const std::shared_ptr<UIAlertView>& alert, std::function<void(int64_t)> completion) {
    if (!alert) return;
    if (completion) MISBlockDelegate<UIAlertViewDelegate, UIAlertView>::attach(*alert, kAlertBlockKey, std::move(completion));
    alert->show();
}

} // namespace Block
