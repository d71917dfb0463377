#pragma once
// "全文": one long text in full, in a content label that is measured once, when the page
// is made. A long press offers "复制", which puts the text as it was set (without any
// markup) on the general pasteboard; a web link opens in the in-app browser; a mobile
// number asks "拨打电话？" before it is dialled.
#include "Messaging/Widgets/MISContentLabel.h"
#include "Shell/MISTableViewController.h"

#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIMenuController.h"

#include <memory>
#include <string>

class MISShowContentViewController : public MISTableViewController,
                                     public MISContentLabelDelegate,
                                     public platform::ui::UIActionSheetDelegate,
                                     public platform::ui::UIMenuResponder {
public:
    // The call sheet's tag.
    static constexpr int64_t kCallSheetTag = 1011;

    static std::shared_ptr<MISShowContentViewController> initWithText(const std::string& text);

    // Made on first use: (10, 10, screen width − 20, 0), system 15, RGB (53, 53, 53).
    std::shared_ptr<MISContentLabel> label();
    // The number waiting for the call confirmation.
    std::string tempPhone;

    void viewDidLoad() override;
    bool canBecomeFirstResponder() const override { return true; }
    // UIMenuResponder: only "goCopy".
    bool canPerformAction(const std::string& action) override;
    void performMenuAction(const std::string& action) override;
    void goCopy();

    // Table: one row holding the label, 20 higher than it.
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;

    // MISContentLabelDelegate
    void didClickedLabel(MISContentLabel& label) override;
    void didLongPressLabel(MISContentLabel& label) override;
    void didSelectLinkWithURL(MISContentLabel& label, const std::string& url) override;
    // UIActionSheetDelegate: the call sheet.
    void didDismissWithButtonIndex(platform::ui::UIActionSheet& sheet, int64_t buttonIndex) override;

private:
    std::shared_ptr<MISContentLabel> label_;
};
