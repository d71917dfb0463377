/*
 * Edits a daily time window packed into one integer, MISSetting's notifyTime, with a byte each for
 * start hour, start minute, end hour and end minute. The page keeps no copy: the switch and the
 * time sheet write the setting directly and then reload the table, which reads it back. One
 * special value stands for all-day and hides the section with the times. Sending is left to the
 * moment the page is removed from its parent, so several edits cost one request.
 */
#include "Shell/Settings/MISMsgNotifyTimeIntevalViewController.h"

#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Notices/MISDatePickerSheet.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UISwitch.h"
#include "Platform/ui/WeakAction.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/Settings/MISSettingTitleContentSelectCell.h"
#include "Shell/Settings/MISSettingTitleOnlyCell.h"
#include "Shell/Settings/MISSettingTitleSwitchCell.h"

#include <cstdio>
#include <cstdlib>

using namespace platform::ui;

namespace {

// Must agree with the text clockText makes, since showDatePicker parses that text with this
// format.
constexpr char kTimeFormat[] = "HH:mm";

std::string clockText(int hour, int minute) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
    return text;
}

int64_t notifyTime() { return MISSetting::sharedSetting()->notifyTime; }

// The cast keeps the low eight bits after the shift. For 0x08001400 a shift of 24 gives 8, and a
// shift of 8 gives 0x14, which is 20.
uint8_t byteOf(int shift) { return static_cast<uint8_t>(notifyTime() >> shift); }

} // namespace

std::shared_ptr<MISMsgNotifyTimeIntevalViewController> MISMsgNotifyTimeIntevalViewController::create() {
    auto page = platform::ui::create<MISMsgNotifyTimeIntevalViewController>();
    page->setTitle("信息提醒时间段");
    return page;
}

void MISMsgNotifyTimeIntevalViewController::viewDidDisappear(bool animated) {
    MISTableViewController::viewDidDisappear(animated);
    // A page merely covered by another one disappears too, but is not moving from its parent, so
    // nothing is sent then.
    if (isMovingFromParentViewController()) MISMessageHandler::handler()->setNoticeTimeSetting();
}

uint8_t MISMsgNotifyTimeIntevalViewController::startHour() const { return byteOf(24); }
uint8_t MISMsgNotifyTimeIntevalViewController::startMinute() const { return byteOf(16); }
uint8_t MISMsgNotifyTimeIntevalViewController::endHour() const { return byteOf(8); }
uint8_t MISMsgNotifyTimeIntevalViewController::endMinute() const { return byteOf(0); }

// Compares the whole value with the all-day marker, not the separate bytes.
bool MISMsgNotifyTimeIntevalViewController::isAllDay() const {
    return notifyTime() == MISSetting::kNoNotifyTimeWindow;
}

// Flips the stored value, not the control's state. Going all-day overwrites the chosen times, so
// switching it off again starts from the default window, 0x08001400. The full reload is needed
// because the number of sections changes.
void MISMsgNotifyTimeIntevalViewController::toggleSwitch() {
    MISSetting::sharedSetting()->notifyTime = isAllDay() ? kDefaultWindow : MISSetting::kNoNotifyTimeWindow;
    table()->reloadData();
}

void MISMsgNotifyTimeIntevalViewController::showDatePicker(int64_t row) {
    // The raw bytes, so an all-day byte (255) gives a time that does not parse and the
    // sheet keeps its own.
    const auto start = Utils::dateFromString(clockText(startHour(), startMinute()), kTimeFormat);
    const auto end = Utils::dateFromString(clockText(endHour(), endMinute()), kTimeFormat);
    auto sheet = MISDatePickerSheet::initWithDatePickerMode(UIDatePickerMode::Time);
    // The other end of the window limits the sheet: with 08:00 to 20:00, the start can be picked
    // up to 20:00 and the end from 08:00 on.
    if (row == 1) {
        sheet->setDate(start);
        sheet->setMaxDate(end);
    } else {
        sheet->setDate(end);
        sheet->setMinDate(start);
    }
    std::weak_ptr<MISMsgNotifyTimeIntevalViewController> weak =
        std::static_pointer_cast<MISMsgNotifyTimeIntevalViewController>(shared_from_this());
    // The sheet's block holds the page weakly, and a pick made after the page is gone changes
    // nothing.
    sheet->setDateBlock([weak, row](platform::Date picked) {
        auto self = weak.lock();
        if (!self) return;
        // Formatting gives two digits, and atoi reads them as decimal, so "09" becomes 9.
        const int64_t hour = std::atoi(Utils::stringFromDate(picked, "HH").c_str());
        const int64_t minute = std::atoi(Utils::stringFromDate(picked, "mm").c_str());
        // Read when the time is picked, not when the sheet opens, so the half that is not being
        // edited keeps its latest value.
        const int64_t old = MISSetting::sharedSetting()->notifyTime;
        // Only one 16-bit half is replaced. From 0x08001400, a start of 09:30 gives 0x091E1400,
        // and an end of 21:15 gives 0x0800150F.
        MISSetting::sharedSetting()->notifyTime =
            row == 1 ? (hour << 24) + (minute << 16) + (old & 0xFFFF) : (old & 0xFFFF0000) + (hour << 8) + minute;
        self->table()->reloadData();
    });
    sheet->show();
}

std::optional<int64_t> MISMsgNotifyTimeIntevalViewController::numberOfSectionsInTableView(UITableView&) {
    return isAllDay() ? 1 : 2;
}

// The second section holds a caption row, then the start and the end. showDatePicker relies on the
// start being row 1.
int64_t MISMsgNotifyTimeIntevalViewController::numberOfRowsInSection(UITableView&, int64_t section) {
    return section == 0 ? 1 : 3;
}

std::shared_ptr<UITableViewCell> MISMsgNotifyTimeIntevalViewController::cellForRowAtIndexPath(UITableView&,
                                                                                              const NSIndexPath& ip) {
    const auto style = UITableViewCellStyle::Default;
    if (ip.section == 0) {
        auto cell = MISSettingTitleSwitchCell::initWithStyle(style, "");
        cell->titleLabel()->setText("全天提醒");
        cell->aSwitch()->setOn(isAllDay());
        cell->aSwitch()->addTarget(weakAction(this, &MISMsgNotifyTimeIntevalViewController::toggleSwitch),
                                   UIControlEventValueChanged);
        return cell;
    }
    if (ip.row == 0) {
        auto cell = MISSettingTitleOnlyCell::initWithStyle(style, "");
        cell->titleLabel()->setText("分时段提醒");
        return cell;
    }
    auto cell = MISSettingTitleContentSelectCell::initWithStyle(style, "");
    if (ip.row == 1) {
        cell->titleLabel()->setText("开始时间");
        // A byte of 255 is not a clock value, so the row shows 0 in its place; the end row below
        // shows 23 and 59. This affects the display only, and notifyTime stays as it is.
        cell->contentLabel()->setText(clockText(startHour() == 255 ? 0 : startHour(), startMinute() == 255 ? 0 : startMinute()));
    } else {
        cell->titleLabel()->setText("结束时间");
        cell->contentLabel()->setText(clockText(endHour() == 255 ? 23 : endHour(), endMinute() == 255 ? 59 : endMinute()));
    }
    return cell;
}

// The hint belongs to the all-day state, where the switch's section is the only one.
std::optional<std::string> MISMsgNotifyTimeIntevalViewController::titleForFooterInSection(UITableView&, int64_t) {
    if (isAllDay()) return "关闭全天提醒后，消息只在设定时间内提醒。";
    return std::nullopt;
}

void MISMsgNotifyTimeIntevalViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    // The switch row and the caption row open no sheet; they only lose their highlight.
    if (ip.section == 1 && (ip.row == 1 || ip.row == 2)) showDatePicker(ip.row);
    tableView.deselectRowAtIndexPath(ip, true);
}
