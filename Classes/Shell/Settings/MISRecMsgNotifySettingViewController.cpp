/*
 * Shows three sections of one row each, filled from MISSetting whenever the table asks for a cell,
 * so the page keeps no copy of the settings. Both the switch and the observer set up in create end
 * in a table reload, which is how a new value reaches the rows. The section number alone picks the
 * cell, the footer and the page a tap pushes, so those methods must agree on the order.
 */
#include "Shell/Settings/MISRecMsgNotifySettingViewController.h"

#include "Core/MISSetting.h"
#include "Platform/Singletons.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UISwitch.h"
#include "Platform/ui/WeakAction.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/Settings/MISMsgNotifyTimeIntevalViewController.h"
#include "Shell/Settings/MISNotifySoundSettingViewController.h"
#include "Shell/Settings/MISSettingTitleContentSelectCell.h"
#include "Shell/Settings/MISSettingTitleSelectCell.h"
#include "Shell/Settings/MISSettingTitleSwitchCell.h"

using namespace platform::ui;

std::shared_ptr<MISRecMsgNotifySettingViewController> MISRecMsgNotifySettingViewController::create() {
    auto page = platform::ui::create<MISRecMsgNotifySettingViewController>();
    page->setTitle("接收新消息提醒");
    // The setting's observer holds the page weakly: a strong pointer would keep the page alive
    // from inside the setting, and the destructor that removes the observer would not run.
    std::weak_ptr<MISRecMsgNotifySettingViewController> weak = page;
    MISSetting::sharedSetting()->notifySoundId.addObserver(page.get(), [weak](const int64_t&, const int64_t&) {
        // Before the view is loaded there is no row to refresh; the first load reads the current
        // sound anyway.
        if (auto self = weak.lock(); self && self->isViewLoaded()) self->table()->reloadData();
    });
    return page;
}

MISRecMsgNotifySettingViewController::~MISRecMsgNotifySettingViewController() {
    // The page's address is the key given to addObserver, so it must be the one removed here. With
    // no MISSetting there is nothing to remove.
    if (auto setting = platform::Singletons::existing<MISSetting>()) setting->notifySoundId.removeObserver(this);
}

void MISRecMsgNotifySettingViewController::toggleSwitch() {
    auto setting = MISSetting::sharedSetting();
    // Flipped before the send, because setSmartSilent is passed no value.
    setting->isFilterConfirmMsg = !setting->isFilterConfirmMsg;
    MISMessageHandler::handler()->setSmartSilent();
    table()->reloadData();
}

void MISRecMsgNotifySettingViewController::notifySoundSetting() {
    auto page = MISNotifySoundSettingViewController::create();
    page->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void MISRecMsgNotifySettingViewController::msgNotifyTimeQuantum() {
    auto page = MISMsgNotifyTimeIntevalViewController::create();
    page->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

std::optional<int64_t> MISRecMsgNotifySettingViewController::numberOfSectionsInTableView(UITableView&) { return 3; }

int64_t MISRecMsgNotifySettingViewController::numberOfRowsInSection(UITableView&, int64_t) { return 1; }

std::shared_ptr<UITableViewCell> MISRecMsgNotifySettingViewController::cellForRowAtIndexPath(UITableView&,
                                                                                             const NSIndexPath& ip) {
    auto setting = MISSetting::sharedSetting();
    const auto style = UITableViewCellStyle::Default;
    switch (ip.section) {
    case 0: {
        auto cell = MISSettingTitleSwitchCell::initWithStyle(style, "");
        cell->titleLabel()->setText("不提醒确认信息");
        cell->aSwitch()->setOn(setting->isFilterConfirmMsg);
        cell->aSwitch()->addTarget(weakAction(this, &MISRecMsgNotifySettingViewController::toggleSwitch),
                                   UIControlEventValueChanged);
        return cell;
    }
    case 1: {
        auto cell = MISSettingTitleContentSelectCell::initWithStyle(style, "");
        cell->titleLabel()->setText("提示音设置");
        // The stored id counts from 0 and the text from 1: id 0 reads "提示音1".
        cell->contentLabel()->setText("提示音" + std::to_string(setting->notifySoundId.get() + 1));
        return cell;
    }
    // Section 2, the last of the three.
    default: {
        auto cell = MISSettingTitleSelectCell::initWithStyle(style, "");
        cell->titleLabel()->setText("信息提醒时间段");
        return cell;
    }
    }
}

std::optional<std::string> MISRecMsgNotifySettingViewController::titleForFooterInSection(UITableView&,
                                                                                          int64_t section) {
    if (section == 0) return "开启将不再对家长的确认信息进行声音提醒。例如：已收到、谢谢等类似的确认信息。";
    return std::nullopt;
}

void MISRecMsgNotifySettingViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    tableView.deselectRowAtIndexPath(ip, true);
    // A tap on section 0 is only deselected; that row changes through its switch.
    if (ip.section == 1) notifySoundSetting();
    if (ip.section == 2) msgNotifyTimeQuantum();
}
