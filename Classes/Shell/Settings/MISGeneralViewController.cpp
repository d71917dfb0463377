/*
 * Presents the earpiece switch, the font size and the software reset. The switch changes
 * MISSetting in place, while the font size is edited on a pushed page and comes back through an
 * observer. A reset goes from queryResetAllSettings through the alert's dismissal to
 * goResetAllSettings, which clears data, logs out and loads the login page.
 */
#include "Shell/Settings/MISGeneralViewController.h"

#include "Core/AppDelegate.h"
#include "Core/MISSetting.h"
#include "Core/MISUserLoginSetting.h"
#include "Core/Utils.h"
#include "Platform/Singletons.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UISwitch.h"
#include "Platform/ui/WeakAction.h"
#include "Shell/Settings/MISFontSizeViewController.h"
#include "Shell/Settings/MISRecMsgNotifySettingViewController.h"
#include "Shell/Settings/MISSettingTitleContentSelectCell.h"
#include "Shell/Settings/MISSettingTitleSelectCell.h"
#include "Shell/Settings/MISSettingTitleSwitchCell.h"

using namespace platform::ui;

std::shared_ptr<MISGeneralViewController> MISGeneralViewController::create() {
    auto page = platform::ui::create<MISGeneralViewController>();
    page->setTitle("通用");
    std::weak_ptr<MISGeneralViewController> weak = page;
    // This page stays in the stack while the font page above it changes the value, so its row has
    // to be refreshed from here. The weak pointer keeps MISSetting from holding the page, and the
    // view check leaves an unloaded table alone.
    MISSetting::sharedSetting()->fontSizeType.addObserver(page.get(), [weak](const int64_t&, const int64_t&) {
        if (auto self = weak.lock(); self && self->isViewLoaded()) self->table()->reloadData();
    });
    return page;
}

MISGeneralViewController::~MISGeneralViewController() {
    // The observer is keyed by this page; once MISSetting is gone there is nothing left to remove
    // it from.
    if (auto setting = platform::Singletons::existing<MISSetting>()) setting->fontSizeType.removeObserver(this);
}

// The numbers are row indexes of the font size page; 0 and any unexpected value read as small.
std::string MISGeneralViewController::fontSizeName(int64_t fontSizeType) {
    if (fontSizeType == 2) return "大字体";
    if (fontSizeType == 1) return "中字体";
    return "小字体";
}

void MISGeneralViewController::toggleSwitch() {
    auto setting = MISSetting::sharedSetting();
    // Flips the stored flag without reading the switch. The two stay in step because the cell
    // starts from the same flag and one change of the switch means one flip.
    setting->isSpeakerMode = !setting->isSpeakerMode;
}

void MISGeneralViewController::goFontSizePage() {
    auto page = MISFontSizeViewController::create();
    page->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void MISGeneralViewController::goRevNewMsgNofifySettingPage() {
    auto page = MISRecMsgNotifySettingViewController::create();
    page->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void MISGeneralViewController::queryResetAllSettings() {
    // Cancel takes index 0 and the confirming button index 1, the number didDismissWithButtonIndex
    // tests for.
    auto alert = Utils::alertWithTitle("重要提示", "本操作将注销登录并进行云同步（消息、联系人），是否继续重置？",
                                       sharedAs<UIAlertViewDelegate>(this), std::string("取消"), {"确认"});
    alert->setTag(kResetAlert);
    alert->show();
}

void MISGeneralViewController::didDismissWithButtonIndex(UIAlertView& alertView, int64_t buttonIndex) {
    // The tag singles out the reset alert. As this runs on dismissal, the alert has closed before
    // the root page is replaced.
    if (alertView.tag() == kResetAlert && buttonIndex == 1) goResetAllSettings();
}

void MISGeneralViewController::goResetAllSettings() {
    // The page goes with the old root page: keep it until the end.
    auto keep = shared_from_this();
    // The login page is loaded last, after the login settings, the session and the databases have
    // been dealt with, so it does not start on top of the old account's state.
    MISUserLoginSetting::sharedSetting()->resetAndClearDB();
    MISSetting::sharedSetting()->logout();
    Utils::clearAllSqlite();
    if (auto app = std::dynamic_pointer_cast<AppDelegate>(Utils::appDeletegate())) app->loadLoginPage();
}

std::optional<int64_t> MISGeneralViewController::numberOfSectionsInTableView(UITableView&) { return 2; }

int64_t MISGeneralViewController::numberOfRowsInSection(UITableView&, int64_t section) { return section == 0 ? 2 : 1; }

std::shared_ptr<UITableViewCell> MISGeneralViewController::cellForRowAtIndexPath(UITableView&, const NSIndexPath& ip) {
    auto setting = MISSetting::sharedSetting();
    const auto style = UITableViewCellStyle::Default;
    if (ip.section == 0 && ip.row == 0) {
        auto cell = MISSettingTitleSwitchCell::initWithStyle(style, "");
        cell->titleLabel()->setText("听筒模式");
        // Inverted, because the title names the earpiece and the flag the speaker: isSpeakerMode
        // false shows the switch on.
        cell->aSwitch()->setOn(!setting->isSpeakerMode);
        cell->aSwitch()->addTarget(weakAction(this, &MISGeneralViewController::toggleSwitch), UIControlEventValueChanged);
        return cell;
    }
    // Row 0 has already returned, so this is the font size row.
    if (ip.section == 0) {
        auto cell = MISSettingTitleContentSelectCell::initWithStyle(style, "");
        cell->titleLabel()->setText("字体大小");
        cell->contentLabel()->setText(fontSizeName(setting->fontSizeType.get()));
        return cell;
    }
    auto cell = MISSettingTitleSelectCell::initWithStyle(style, "");
    cell->titleLabel()->setText("重置软件");
    return cell;
}

std::optional<std::string> MISGeneralViewController::titleForFooterInSection(UITableView&, int64_t section) {
    if (section == 1) return "若发现软件数据错误或莫名退出，请尝试“重置软件”。";
    return std::nullopt;
}

void MISGeneralViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    // Row 0 of section 0 is left out because its switch handles the touch itself.
    if (ip.section == 0 && ip.row == 1) goFontSizePage();
    if (ip.section == 1) queryResetAllSettings();
    tableView.deselectRowAtIndexPath(ip, true);
}
