/*
 * Shows the chosen groups and users as a strip of chips that scrolls sideways, beside a confirm
 * button that counts them. The strip is a table turned a quarter, so a row's height is a chip's
 * room along the strip and each cell is turned back upright. `setGroups` takes the list by shared
 * pointer, so items taken off here are also gone for whoever handed it in. A tap on a chip tells
 * the delegate first, then removes the item, rebuilds the chips and updates the button. `groups_`
 * is read without a null check, so it must always point to a list.
 */
#include "Contacts/MISNoticeSelectedUsersViewController.h"

#include "Core/MISCommen.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISContactGroup.h"
#include "Data/Contacts/MISContactUser.h"

#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITableViewCell.h"
#include "Platform/ui/WeakAction.h"

#include <algorithm>
#include <numbers>

using namespace platform::ui;
using NoticeStrip = MISNoticeSelectedUsersViewController;

namespace {
// Measuring and drawing must use the same font, or the chips would no longer fit their titles.
UIFont noticeStripChipFont() { return UIFont::boldSystemFontOfSize(12); }
double noticeStripScreenWidth() { return UIScreen::mainScreen()->bounds().width(); }
} // namespace

std::shared_ptr<NoticeStrip> NoticeStrip::create() { return platform::ui::create<NoticeStrip>(); }

// `footerView` makes the table and the button as it is built. The last call then puts the button
// in the state that fits the list, disabled while nothing is chosen.
void NoticeStrip::viewDidLoad() {
    MISViewController::viewDidLoad();
    view()->layer().borderWidth = 1;
    view()->layer().borderColor = UIColor::rgb(245, 245, 245);
    view()->addSubview(footerView());
    updateConfirmButton();
}

std::shared_ptr<UIView> NoticeStrip::footerView() {
    if (footerView_) return footerView_;
    footerView_ = UIView::initWithFrame(CGRectMake(0, 0, noticeStripScreenWidth(), kBarHeight));
    footerView_->setBackgroundColor(UIColor::whiteColor());
    footerView_->addSubview(table());
    footerView_->addSubview(confirmButton());
    return footerView_;
}

// The table takes the screen's width less the room kept for the confirm button.
std::shared_ptr<UITableView> NoticeStrip::table() {
    if (table_) return table_;
    const double width = noticeStripScreenWidth() - kConfirmRoom;
    // Turned a quarter to the left the rows run from left to right; the frame is set
    // after the turn, so the bounds take the strip's sides crosswise.
    table_ = UITableView::initWithFrame(CGRectMake(0, 0, kBarHeight, width), UITableViewStyle::Plain);
    // A turn by −π/2 makes the table's downward direction point to the right on screen, so row 0
    // is at the left end.
    table_->setTransform(CGAffineTransformMakeRotation(-std::numbers::pi / 2));
    table_->setFrame(CGRectMake(0, 0, width, kBarHeight));
    table_->setShowsVerticalScrollIndicator(false);
    table_->setShowsHorizontalScrollIndicator(false);
    table_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    table_->setBackgroundColor(UIColor::clearColor());
    table_->setDataSource(sharedAs<UITableViewDataSource>(this));
    table_->setDelegate(sharedAs<UITableViewDelegate>(this));
    return table_;
}

std::shared_ptr<UIButton> NoticeStrip::confirmButton() {
    if (confirmButton_) return confirmButton_;
    confirmButton_ = UIButton::initWithFrame(
        CGRectMake(noticeStripScreenWidth() - kConfirmInset, 5, kConfirmWidth, kConfirmHeight));
    confirmButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    confirmButton_->titleLabel()->setFont(UIFont::boldSystemFontOfSize(12));
    confirmButton_->setBackgroundImage(UIImage::imageNamed("ConfirmNoPressed.png"), UIControlStateNormal);
    confirmButton_->setBackgroundImage(UIImage::imageNamed("ConfirmPressed.png"), UIControlStateHighlighted);
    confirmButton_->addTarget(weakAction(this, &NoticeStrip::confirmButtonClicked), UIControlEventTouchUpInside);
    return confirmButton_;
}

// A null list keeps the present one, but the strip is still refreshed; that serves an owner that
// changed the shared list in place.
void NoticeStrip::setGroups(const std::shared_ptr<ItemList>& groups) {
    if (groups) groups_ = groups;
    table()->reloadData();
    updateConfirmButton();
    // The newest item is the last row, so with four items row 3 is scrolled into view; Bottom is
    // the right end of the turned table. An empty list has no row to scroll to, and its index
    // would be −1. The reload comes first so that the table knows the row.
    if (!groups_->empty())
        table()->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(static_cast<int64_t>(groups_->size()) - 1, 0),
                                        UITableViewScrollPosition::Bottom, true);
}

// Runs after each change of the list. The count covers groups and users alike: three items give
// "确定(3组)".
void NoticeStrip::updateConfirmButton() {
    auto button = confirmButton();
    const auto count = groups_->size();
    if (count == 0) {
        button->setTitle("确定", UIControlStateNormal);
        button->setBackgroundImage(UIImage::imageNamed("ConfirmNoPressed.png"), UIControlStateNormal);
        button->setEnabled(false);
        return;
    }
    button->setTitle("确定(" + std::to_string(count) + "组)", UIControlStateNormal);
    button->setBackgroundImage(UIImage::imageNamed("ConfirmPressed.png"), UIControlStateNormal);
    button->setEnabled(true);
}

// The delegate is held weakly, so a tap after the owner has gone does nothing.
void NoticeStrip::confirmButtonClicked() {
    if (auto owner = delegate.lock()) owner->doMasterConfirmNormal();
}

// Takes one item off the strip, with the chip's tag as its row.
void NoticeStrip::chipClicked(UIButton& chip) {
    const int64_t row = chip.tag();
    // A tag outside the list (a row already gone) takes nothing off.
    if (row < 0 || row >= static_cast<int64_t>(groups_->size())) return;
    // A copy of the shared pointer, not a reference into the list: the owner's calls below may
    // change or replace the list, and the item must outlive that.
    const auto item = (*groups_)[static_cast<size_t>(row)];
    // The item is still in the list while the owner is told. An item that is neither a group nor a
    // user is removed without a call.
    if (auto owner = delegate.lock()) {
        if (auto group = std::dynamic_pointer_cast<MISContactGroup>(item))
            owner->updateUIWithCancelSelectedGroup(group);
        else if (auto user = std::dynamic_pointer_cast<MISContactUser>(item))
            owner->updateUIWithCancelSelectedUser(user);
    }
    // The owner may have changed the list meanwhile: the chip's item is what goes.
    auto at = std::find(groups_->begin(), groups_->end(), item);
    // If the owner has already taken the item out, nothing is erased and the reload below is
    // enough.
    if (at != groups_->end()) {
        // The row is worked out before the erase, which makes the iterator invalid. The erase in
        // turn comes before the table's deletion, because the table compares its row count with
        // the data source afterwards.
        const auto removedRow = static_cast<int64_t>(at - groups_->begin());
        groups_->erase(at);
        table()->deleteRowsAtIndexPaths({NSIndexPath::indexPathForRow(removedRow, 0)}, UITableViewRowAnimation::Automatic);
    }
    // Rebuilds the chips so that their tags match the rows again: with row 1 of four gone, the
    // chips tagged 2 and 3 must become 1 and 2, or the next tap would take off the wrong item.
    table()->reloadData();
    updateConfirmButton();
}

// Both the row's length and the chip's title come from here, so the measured text is the shown
// text.
std::string NoticeStrip::nameOfItem(const std::shared_ptr<MISContactBase>& item) {
    // A chip is one line, measured at every layout: a long name shows its start.
    if (auto group = std::dynamic_pointer_cast<MISContactGroup>(item))
        return Utils::shownText(group->groupName, Utils::kShownLineLength);
    if (auto user = std::dynamic_pointer_cast<MISContactUser>(item))
        return Utils::shownText(user->contactName, Utils::kShownLineLength);
    return "";
}

// The row is 8 points longer than its chip, which is the text's width plus 8. Text 40 points wide
// gives a row of 56 and a chip of 48, leaving 8 for the offset `kChipX` and the gap after the
// chip.
double NoticeStrip::rowLengthForName(const std::string& name) {
    return MISCommen::mis_sizeWithFont(name, noticeStripChipFont()).width + 16;
}

int64_t NoticeStrip::numberOfRowsInSection(UITableView&, int64_t) { return static_cast<int64_t>(groups_->size()); }

std::optional<double> NoticeStrip::heightForRowAtIndexPath(UITableView&, const NSIndexPath& ip) {
    // The list is shared and can shrink before the table is reloaded, so a row past its end gets
    // no length instead of being read.
    if (ip.row < 0 || ip.row >= static_cast<int64_t>(groups_->size())) return 0.0;
    return rowLengthForName(nameOfItem((*groups_)[static_cast<size_t>(ip.row)]));
}

std::shared_ptr<UITableViewCell> NoticeStrip::cellForRowAtIndexPath(UITableView&, const NSIndexPath& ip) {
    // A new cell for every row: its content view turned back upright, holding one chip.
    auto cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "");
    cell->setBackgroundColor(UIColor::clearColor());
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    cell->contentView()->setTransform(CGAffineTransformMakeRotation(std::numbers::pi / 2));
    // A row past the list's end gets the cell without a chip.
    if (ip.row < 0 || ip.row >= static_cast<int64_t>(groups_->size())) return cell;
    const std::string name = nameOfItem((*groups_)[static_cast<size_t>(ip.row)]);
    auto chip = UIButton::buttonWithType(UIButtonType::Custom);
    chip->setFrame(
        CGRectMake(kChipX, kChipY, MISCommen::mis_sizeWithFont(name, noticeStripChipFont()).width + 8, kChipHeight));
    if (auto image = UIImage::imageNamed("selectedGroupBg.png")) {
        // Caps of half the size leave only the middle of the picture to stretch: one 20 points
        // wide keeps its left 10 as they are, so the ends do not distort on a long chip.
        const CGSize size = image->size();
        auto stretched = image->stretchableImageWithLeftCapWidth(static_cast<int>(size.width / 2),
                                                                 static_cast<int>(size.height / 2));
        chip->setBackgroundImage(stretched, UIControlStateNormal);
        chip->setBackgroundImage(stretched, UIControlStateHighlighted);
    }
    chip->setTitle(name, UIControlStateNormal);
    chip->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    chip->titleLabel()->setFont(noticeStripChipFont());
    // `chipClicked` finds the item through this tag, which is right only until rows move; hence
    // the reload after each removal.
    chip->setTag(ip.row);
    // This page holds the table, which holds the cell and its chip, so a strong pointer in the
    // action would close a circle and keep the page alive.
    chip->addTargetWithSender(
        [weak = std::weak_ptr<NoticeStrip>(std::static_pointer_cast<NoticeStrip>(shared_from_this()))](UIControl& sender) {
            auto self = weak.lock();
            auto* button = dynamic_cast<UIButton*>(&sender);
            if (self && button) self->chipClicked(*button);
        },
        UIControlEventTouchUpInside);
    cell->contentView()->addSubview(chip);
    return cell;
}
