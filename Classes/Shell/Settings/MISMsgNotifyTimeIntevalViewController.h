#pragma once
// The daily reminding window ("信息提醒时间段"): all-day reminding, or a start and an end
// time chosen in a time sheet (the start never after the end). The window is MISSetting's
// notifyTime, changed locally while the page is open and sent to the server (0x2120)
// once, when the page leaves its navigation stack, whichever way it leaves.
#include "Shell/MISTableViewController.h"

#include <cstdint>
#include <memory>

class MISMsgNotifyTimeIntevalViewController : public MISTableViewController {
public:
    // The window that switching all-day off gives: 08:00 to 20:00.
    static constexpr int64_t kDefaultWindow = 0x08001400;

    // Title "信息提醒时间段".
    static std::shared_ptr<MISMsgNotifyTimeIntevalViewController> create();

    // The base's; a page leaving its stack (back item, drag-back, a pop past it) sends
    // the window.
    void viewDidDisappear(bool animated) override;

    // The four bytes of notifyTime, from the high one.
    uint8_t startHour() const;
    uint8_t startMinute() const;
    uint8_t endHour() const;
    uint8_t endMinute() const;
    // notifyTime is all-day.
    bool isAllDay() const;

    // All-day on: the default window; off: all-day. Then the table reloads.
    void toggleSwitch();
    // The time sheet for the start (row 1) or the end (row 2).
    void showDatePicker(int64_t row);

    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<std::string> titleForFooterInSection(platform::ui::UITableView& tableView, int64_t section) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;
};
