/*
 * Lists the selectable sounds and keeps the chosen row number in MISSetting's notifySoundId. That
 * setting decides the checkmark whenever a cell is made, while curentIndexPath remembers which row
 * to uncheck on the next tap. A tap updates both together, so they stay in step without a table
 * reload.
 */
#include "Shell/Settings/MISNotifySoundSettingViewController.h"

#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Platform/ui/UILabel.h"
#include "Shell/Settings/MISSettingTitleOnlyCell.h"

using namespace platform::ui;

std::shared_ptr<MISNotifySoundSettingViewController> MISNotifySoundSettingViewController::create() {
    auto page = platform::ui::create<MISNotifySoundSettingViewController>();
    page->setTitle("提示音设置");
    return page;
}

void MISNotifySoundSettingViewController::viewDidLoad() {
    MISTableViewController::viewDidLoad();
    // The sound id doubles as the row number in section 0, so the stored value needs no
    // translation.
    curentIndexPath = NSIndexPath::indexPathForRow(MISSetting::sharedSetting()->notifySoundId.get(), 0);
}

int64_t MISNotifySoundSettingViewController::numberOfRowsInSection(UITableView&, int64_t) { return kSoundCount; }

std::shared_ptr<UITableViewCell> MISNotifySoundSettingViewController::cellForRowAtIndexPath(UITableView&,
                                                                                            const NSIndexPath& ip) {
    auto cell = MISSettingTitleOnlyCell::initWithStyle(UITableViewCellStyle::Default, "");
    cell->setSelectionStyle(UITableViewCellSelectionStyle::Default);
    // Ids start at 0 and titles at 1: row 0 reads "铃声1" and row 3 reads "铃声4".
    cell->titleLabel()->setText("铃声" + std::to_string(ip.row + 1));
    cell->setAccessoryType(ip.row == MISSetting::sharedSetting()->notifySoundId.get()
                               ? UITableViewCellAccessoryType::Checkmark
                               : UITableViewCellAccessoryType::None);
    return cell;
}

void MISNotifySoundSettingViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    // The old row is cleared before the new one is checked. In the other order, tapping the row
    // already chosen would leave it without a checkmark. Either cell may be null and is then
    // skipped.
    if (auto old = tableView.cellForRowAtIndexPath(curentIndexPath))
        old->setAccessoryType(UITableViewCellAccessoryType::None);
    curentIndexPath = ip;
    if (auto chosen = tableView.cellForRowAtIndexPath(ip)) chosen->setAccessoryType(UITableViewCellAccessoryType::Checkmark);
    MISSetting::sharedSetting()->notifySoundId = ip.row;
    Utils::playSoundeffectWithSoundId(ip.row);
    tableView.deselectRowAtIndexPath(ip, true);
}
