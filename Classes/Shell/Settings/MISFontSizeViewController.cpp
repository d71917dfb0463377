/*
 * Offers three text sizes, where a row's index is at once its place in kRows and the stored
 * fontSizeType. New cells take their check mark from MISSetting; a tap moves the mark on the
 * visible cells and then stores the index.
 */
#include "Shell/Settings/MISFontSizeViewController.h"

#include "Core/MISSetting.h"
#include "Platform/ui/UILabel.h"
#include "Shell/Settings/MISSettingTitleOnlyCell.h"

#include <iterator>

using namespace platform::ui;

namespace {
struct FontRow {
    const char* title;
    double size;
};
// The order is part of the stored setting, and MISGeneralViewController::fontSizeName relies on it
// too: 0 small, 1 medium, 2 large.
constexpr FontRow kRows[] = {{"小字体", 14}, {"中字体", 16}, {"大字体", 18}};
} // namespace

std::shared_ptr<MISFontSizeViewController> MISFontSizeViewController::create() {
    auto page = platform::ui::create<MISFontSizeViewController>();
    page->setTitle("字体大小");
    return page;
}

void MISFontSizeViewController::viewDidLoad() {
    MISTableViewController::viewDidLoad();
    curentIndexPath = NSIndexPath::indexPathForRow(MISSetting::sharedSetting()->fontSizeType.get(), 0);
}

int64_t MISFontSizeViewController::numberOfRowsInSection(UITableView&, int64_t) {
    return static_cast<int64_t>(std::size(kRows));
}

std::shared_ptr<UITableViewCell> MISFontSizeViewController::cellForRowAtIndexPath(UITableView&, const NSIndexPath& ip) {
    auto cell = MISSettingTitleOnlyCell::initWithStyle(UITableViewCellStyle::Default, "");
    cell->setSelectionStyle(UITableViewCellSelectionStyle::Default);
    // The sign is tested before the cast, which would turn a negative row into a huge index.
    if (ip.row >= 0 && static_cast<size_t>(ip.row) < std::size(kRows)) {
        const FontRow& row = kRows[static_cast<size_t>(ip.row)];
        cell->titleLabel()->setText(row.title);
        cell->titleLabel()->setFont(UIFont::systemFontOfSize(row.size));
    }
    cell->setAccessoryType(ip.row == MISSetting::sharedSetting()->fontSizeType.get()
                               ? UITableViewCellAccessoryType::Checkmark
                               : UITableViewCellAccessoryType::None);
    return cell;
}

void MISFontSizeViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    // The old mark goes first, so tapping the checked row again leaves it checked. A row without a
    // visible cell is skipped and gets its mark when built.
    if (auto old = tableView.cellForRowAtIndexPath(curentIndexPath))
        old->setAccessoryType(UITableViewCellAccessoryType::None);
    if (auto chosen = tableView.cellForRowAtIndexPath(ip)) chosen->setAccessoryType(UITableViewCellAccessoryType::Checkmark);
    curentIndexPath = ip;
    // The assignment also triggers the value's observers, among them the general page, which
    // reloads its size name.
    MISSetting::sharedSetting()->fontSizeType = ip.row;
    tableView.deselectRowAtIndexPath(ip, true);
}
