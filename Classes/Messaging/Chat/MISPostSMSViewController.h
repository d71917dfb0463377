#pragma once
// The page on which the teacher writes the text of a group send. The text starts with
// the kind of send in brackets ("【通知】"), is limited to 190 characters and goes out
// as an ordinary text message to the conversation open in the chat data handler when
// "发送" is tapped; a note under the editor says it also goes out as a free SMS.
#include "Shell/MISTableViewController.h"

#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UITextView.h"

#include <memory>
#include <string>

namespace platform::ui {
class UILabel;
}

class MISPostSMSViewController : public MISTableViewController,
                                 public platform::ui::UITextViewDelegate,
                                 public platform::ui::UIAlertViewDelegate {
public:
    static std::shared_ptr<MISPostSMSViewController> create();

    // The kind of send: the title and the bracketed prefix. Set before the page loads.
    std::string messageFrom;
    // Pushed on the app's main stack (closes by popping) rather than presented in a
    // stack of its own (closes by dismissing).
    bool isPopView = false;
    // The remaining characters of the counter, and the longest text sent.
    static constexpr int64_t kMaxTextLength = 190;
    // The tag of the cancel confirmation.
    static constexpr int64_t kCancelAlertTag = 1009;

    std::shared_ptr<platform::ui::UITextView> contentTextView();
    std::shared_ptr<platform::ui::UILabel> countLabel();

    void viewDidLoad() override;
    // The keyboard opens with the page: the editor lives in the table's only row, which
    // is on screen only once the page is.
    void viewDidAppear(bool animated) override;
    std::shared_ptr<platform::ui::UIBarButtonItem> leftBarButtonItem() override;
    std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem() override;
    std::shared_ptr<platform::ui::UIView> footerView() override;

    void updateCountLabel();
    void doPost();
    void sendMessageAndSMSWithText(const std::string& text);
    void doCancel();
    void goCancel();
    // The picture preview's delegate call: the table is shown again.
    void deleteImageWithIndex(int64_t index);

    // ---- Table ----
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    void scrollViewWillBeginDragging(platform::ui::UIScrollView& scrollView) override;

    // ---- Text view and alerts ----
    std::optional<bool> shouldChangeTextInRange(platform::ui::UITextView& textView, platform::ui::NSRange range,
                                                const std::string& text) override;
    void textViewDidChange(platform::ui::UITextView& textView) override;
    void clickedButtonAtIndex(platform::ui::UIAlertView& alertView, int64_t buttonIndex) override;

private:
    std::shared_ptr<platform::ui::UITextView> contentTextView_;
    std::shared_ptr<platform::ui::UILabel> countLabel_;
    bool hasAppeared_ = false;
};
