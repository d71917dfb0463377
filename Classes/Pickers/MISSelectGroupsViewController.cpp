/*
 * Shows the chosen groups as a horizontal row of chips beside a confirm button. A table view
 * stacks its rows downwards, so the list is turned a quarter to the left and each cell back to the
 * right; row heights thus become lengths along the strip. `groups_` is the list handed to
 * setGroups, and the rows, the chip tags and the button's count have to be brought in line after
 * each change to it. A chip tap runs through clickButton to the delegate and then to the list;
 * confirming first hands the groups to the message handler.
 */
#include "Pickers/MISSelectGroupsViewController.h"

#include "Core/MISCommen.h"
#include "Core/Utils.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Contacts/MISContactGroup.h"

#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"

#include <algorithm>
#include <numbers>

using namespace platform::ui;
using Strip = MISSelectGroupsViewController;

namespace {

constexpr const char* kSelectGroupsChipIdentifier = "MISSelectGroupsChipCell";
// The strip's room right of the chips: the confirm button and its margins.
constexpr double kSelectGroupsConfirmRoom = 80;
// The confirm button's left edge, from the screen's right edge.
constexpr double kSelectGroupsConfirmInset = 75;

UIFont selectGroupsChipFont() { return UIFont::boldSystemFontOfSize(12); }

// One chip: a row of the turned list, turned back upright. The strip tags the chip with
// its row each time the row is shown.
class SelectGroupsChipCell : public UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    void initialize() override {
        UITableViewCell::initialize();
        // The list's turn of -90 degrees and this one of +90 cancel out, so the text reads level.
        setTransform(CGAffineTransformMakeRotation(std::numbers::pi / 2));
        setBackgroundColor(UIColor::clearColor());
        setSelectionStyle(UITableViewCellSelectionStyle::None);
        chip = UIButton::buttonWithType(UIButtonType::Custom);
        chip->titleLabel()->setFont(selectGroupsChipFont());
        chip->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        if (auto image = UIImage::imageNamed(Strip::kChipImage)) {
            const CGSize size = image->size();
            // Half the size as caps leaves the corners unstretched: an image 21 wide gets a left
            // cap of 10, and the one point after it stretches to the chip's width.
            auto stretched = image->stretchableImageWithLeftCapWidth(static_cast<int>(size.width / 2),
                                                                     static_cast<int>(size.height / 2));
            chip->setBackgroundImage(stretched, UIControlStateNormal);
            chip->setBackgroundImage(stretched, UIControlStateHighlighted);
        }
        // The cell owns the chip and the chip owns this action, so a strong capture would be a
        // cycle that never frees the cell.
        std::weak_ptr<UIView> weakCell = shared_from_this();
        chip->addTargetWithSender(
            [weakCell](UIControl& sender) {
                auto cell = std::static_pointer_cast<SelectGroupsChipCell>(weakCell.lock());
                auto* button = dynamic_cast<UIButton*>(&sender);
                if (!cell || !button) return;
                if (auto strip = cell->strip.lock()) strip->clickButton(*button);
            },
            UIControlEventTouchUpInside);
        contentView()->addSubview(chip);
    }
    std::shared_ptr<UIButton> chip;
    std::weak_ptr<Strip> strip;
};

} // namespace

std::shared_ptr<Strip> Strip::create() { return platform::ui::create<Strip>(); }

void Strip::loadView() {
    const double width = UIScreen::mainScreen()->bounds().width();
    footerView_ = UIView::initWithFrame(CGRectMake(0, 0, width, kBarHeight));
    footerView_->setBackgroundColor(UIColor::whiteColor());
    footerView_->layer().borderWidth = 1;
    footerView_->layer().borderColor = UIColor::rgb(245, 245, 245);
    setView(footerView_);

    // Turned a quarter to the left, the list's rows run from left to right; its frame
    // is set after the turn, so the bounds take the strip's sides crosswise.
    table_ = UITableView::initWithFrame(CGRectMake(0, 0, kBarHeight, width - kSelectGroupsConfirmRoom),
                                        UITableViewStyle::Plain);
    table_->setTransform(CGAffineTransformMakeRotation(-std::numbers::pi / 2));
    // On a 320-point screen the frame is 240 wide and kBarHeight high, while the bounds are
    // kBarHeight wide and 240 high, the direction the list scrolls in.
    table_->setFrame(CGRectMake(0, 0, width - kSelectGroupsConfirmRoom, kBarHeight));
    table_->setShowsVerticalScrollIndicator(false);
    table_->setShowsHorizontalScrollIndicator(false);
    table_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    table_->setBackgroundColor(UIColor::clearColor());
    table_->registerClass<SelectGroupsChipCell>(kSelectGroupsChipIdentifier);
    table_->setDataSource(sharedAs<UITableViewDataSource>(this));
    table_->setDelegate(sharedAs<UITableViewDelegate>(this));
    footerView_->addSubview(table_);

    confirmButton_ = UIButton::initWithFrame(CGRectMake(width - kSelectGroupsConfirmInset, (kBarHeight - kConfirmHeight) / 2,
                                                        kConfirmWidth, kConfirmHeight));
    confirmButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    confirmButton_->titleLabel()->setFont(UIFont::boldSystemFontOfSize(12));
    confirmButton_->setBackgroundImage(UIImage::imageNamed("ConfirmPressed.png"), UIControlStateHighlighted);
    confirmButton_->addTarget(weakAction(this, &Strip::confirmButtonClicked), UIControlEventTouchUpInside);
    footerView_->addSubview(confirmButton_);
    // setView has already run, so view() inside updateButton finds the view and does not start
    // loadView again.
    updateButton();
}

// The pointer is kept, not a copy of the list, so a chip taken off here also leaves the caller's
// list. Null changes nothing.
void Strip::setGroups(const std::shared_ptr<GroupList>& groups) {
    if (!groups) return;
    groups_ = groups;
    view();
    table_->reloadData();
    updateButton();
    // The last chip is brought into view; an empty list would ask for row -1.
    if (!groups_->empty())
        table_->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(static_cast<int64_t>(groups_->size()) - 1, 0),
                                       UITableViewScrollPosition::Bottom, true);
}

void Strip::updateButton() {
    view();
    // Three groups give "确定(3组)"; none gives the plain title on a disabled button, so an empty
    // choice cannot be confirmed by a tap.
    const auto count = static_cast<int64_t>(groups_->size());
    if (count < 1) {
        confirmButton_->setTitle("确定", UIControlStateNormal);
        confirmButton_->setBackgroundImage(UIImage::imageNamed("ConfirmNoPressed.png"), UIControlStateNormal);
        confirmButton_->setEnabled(false);
    } else {
        confirmButton_->setTitle("确定(" + std::to_string(count) + "组)", UIControlStateNormal);
        confirmButton_->setBackgroundImage(UIImage::imageNamed("ConfirmPressed.png"), UIControlStateNormal);
        confirmButton_->setEnabled(true);
    }
}

void Strip::confirmButtonClicked() {
    // A false answer from the handler ends the confirmation before the delegate hears of it.
    if (!MISMessageDataHandler::handler()->setTopicTitleWithGroups(*groups_)) return;
    auto answer = delegate.lock();
    if (!answer) return;
    if (pipeType == 1)
        answer->doConfirmNormal();
    else
        answer->doConfirmWithMessageType(pipeType);
}

void Strip::clickButton(UIButton& chip) {
    const int64_t row = chip.tag();
    // A tag outside the list (a row already gone) takes nothing off.
    if (row < 0 || row >= static_cast<int64_t>(groups_->size())) return;
    // A copy of the pointer, which keeps the group alive and lets it be looked up again after the
    // delegate has run.
    const auto group = (*groups_)[static_cast<size_t>(row)];
    if (auto answer = delegate.lock()) answer->updateUIWithCancelSelectedGroup(group);
    // The delegate may have changed the list; the chip's group is what goes.
    auto at = std::find(groups_->begin(), groups_->end(), group);
    if (at == groups_->end()) {
        table_->reloadData();
        updateButton();
        return;
    }
    const auto removedRow = static_cast<int64_t>(at - groups_->begin());
    // The entry goes first: a table view checks after a deletion that its data source's row count
    // has dropped by the deleted rows.
    groups_->erase(at);
    table_->deleteRowsAtIndexPaths({NSIndexPath::indexPathForRow(removedRow, 0)}, UITableViewRowAnimation::Middle);
    // Renews the tags of the chips that moved up: after row 1 of 4 goes, the chips tagged 2 and 3
    // are rows 1 and 2, and an old tag would take off the wrong group.
    table_->reloadData();
    updateButton();
}

// ---- The chips' list ----------------------------------------------------------------------------------

double Strip::chipWidthForName(const std::string& name) {
    // A text 40 wide makes a chip of 48 in a row of 56, which leaves 4 on either side and 8
    // between neighbours.
    return MISCommen::mis_sizeWithFont(name, selectGroupsChipFont()).width + 8;
}

double Strip::rowLengthForName(const std::string& name) {
    return MISCommen::mis_sizeWithFont(name, selectGroupsChipFont()).width + 16;
}

int64_t Strip::numberOfRowsInSection(UITableView&, int64_t) { return static_cast<int64_t>(groups_->size()); }

// Has to measure the same shortened name as cellForRowAtIndexPath, or the chip would not fit its
// row.
std::optional<double> Strip::heightForRowAtIndexPath(UITableView&, const NSIndexPath& ip) {
    if (ip.row < 0 || ip.row >= static_cast<int64_t>(groups_->size())) return 0.0;
    const auto& group = (*groups_)[static_cast<size_t>(ip.row)];
    return rowLengthForName(Utils::shownText(group ? group->groupName : "", Utils::kShownLineLength));
}

std::shared_ptr<UITableViewCell> Strip::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    auto cell = std::static_pointer_cast<SelectGroupsChipCell>(
        tableView.dequeueReusableCellWithIdentifier(kSelectGroupsChipIdentifier, ip));
    if (ip.row < 0 || ip.row >= static_cast<int64_t>(groups_->size())) return cell;
    const auto& group = (*groups_)[static_cast<size_t>(ip.row)];
    // A chip is one line: a long name shows its start, as the row's length measured it.
    const std::string name = Utils::shownText(group ? group->groupName : "", Utils::kShownLineLength);
    const double rowLength = rowLengthForName(name);
    const double chipWidth = chipWidthForName(name);
    cell->chip->setFrame(CGRectMake((rowLength - chipWidth) / 2, (kBarHeight - kChipHeight) / 2, chipWidth, kChipHeight));
    cell->chip->setTitle(name, UIControlStateNormal);
    cell->chip->setTag(ip.row);
    // Set at each fill, since the table makes the cells and initialize has no strip to give them;
    // until then a tap does nothing.
    cell->strip = std::static_pointer_cast<Strip>(shared_from_this());
    return cell;
}
