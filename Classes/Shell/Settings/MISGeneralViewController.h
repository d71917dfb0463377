#pragma once
// The general settings ("通用"): the earpiece switch, the font size and the reset of the
// app. The reset, after its alert's "确认", signs the account out, deletes every user's
// database and shows the sign-in page. Follows the font size while it lives.
#include "Shell/MISTableViewController.h"

#include "Platform/ui/UIAlertView.h"

#include <memory>

class MISGeneralViewController : public MISTableViewController, public platform::ui::UIAlertViewDelegate {
public:
    static constexpr int64_t kResetAlert = 1001;

    // Title "通用"; observes MISSetting's fontSizeType.
    static std::shared_ptr<MISGeneralViewController> create();
    ~MISGeneralViewController() override;

    // isSpeakerMode flipped; the switch shows the earpiece, on while it is off.
    void toggleSwitch();
    // Push the font page, or (reached by no row) the new-message settings, with the tab
    // bar hidden.
    void goFontSizePage();
    void goRevNewMsgNofifySettingPage();
    // The alert "重要提示" with "取消" and "确认".
    void queryResetAllSettings();
    // Sign-out, every user's database deleted, the sign-in page.
    void goResetAllSettings();
    // "确认" on the reset alert resets.
    void didDismissWithButtonIndex(platform::ui::UIAlertView& alertView, int64_t buttonIndex) override;

    // "大字体" for 2, "中字体" for 1, "小字体" for any other font size.
    static std::string fontSizeName(int64_t fontSizeType);

    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<std::string> titleForFooterInSection(platform::ui::UITableView& tableView, int64_t section) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;
};
