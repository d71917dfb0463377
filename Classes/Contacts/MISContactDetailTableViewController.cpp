/*
 * Answers the table's questions about sections, rows, heights, headers and footers from sections_
 * alone. Apart from the section count, the answers go through sectionAt or rowAt, which turn a bad
 * index into nullptr, and the caller then gives a neutral value. Code that replaces sections_ has
 * to reload a table already on show, or its rows no longer match.
 */
#include "Contacts/MISContactDetailTableViewController.h"

#include "Platform/ui/UIView.h"

#include <algorithm>

using namespace platform::ui;

const MISContactDetailSection* MISContactDetailTableViewController::sectionAt(int64_t section) const {
    // The sign is tested before the cast, which would turn a negative index into a huge one. The
    // pointer leads into sections_ and holds only until that vector changes.
    if (section < 0 || static_cast<size_t>(section) >= sections_.size()) return nullptr;
    return &sections_[static_cast<size_t>(section)];
}

const MISContactDetailRow* MISContactDetailTableViewController::rowAt(const NSIndexPath& ip) const {
    const auto* section = sectionAt(ip.section);
    if (!section || ip.row < 0 || static_cast<size_t>(ip.row) >= section->items.size()) return nullptr;
    return &section->items[static_cast<size_t>(ip.row)];
}

std::optional<int64_t> MISContactDetailTableViewController::numberOfSectionsInTableView(UITableView&) {
    return static_cast<int64_t>(sections_.size());
}

int64_t MISContactDetailTableViewController::numberOfRowsInSection(UITableView&, int64_t section) {
    const auto* found = sectionAt(section);
    return found ? static_cast<int64_t>(found->items.size()) : 0;
}

std::optional<double> MISContactDetailTableViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& ip) {
    const auto* row = rowAt(ip);
    // A stored height of 50 comes out as 55 and one of 80 stays 80; a missing row also gets 55.
    return std::max(row ? row->height : 0.0, kMinRowHeight);
}

std::shared_ptr<UIView> MISContactDetailTableViewController::viewForHeaderInSection(UITableView&, int64_t section) {
    const auto* found = sectionAt(section);
    return found ? found->header : nullptr;
}

std::shared_ptr<UIView> MISContactDetailTableViewController::viewForFooterInSection(UITableView&, int64_t section) {
    const auto* found = sectionAt(section);
    return found ? found->footer : nullptr;
}

std::optional<double> MISContactDetailTableViewController::heightForHeaderInSection(UITableView&, int64_t section) {
    const auto* found = sectionAt(section);
    return found && found->header ? found->header->frame().height() : 0;
}

std::optional<double> MISContactDetailTableViewController::heightForFooterInSection(UITableView&, int64_t section) {
    const auto* found = sectionAt(section);
    return found && found->footer ? found->footer->frame().height() : 0;
}
