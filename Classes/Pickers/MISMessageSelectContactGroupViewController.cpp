/*
 * Keeps one group choice in three places that have to agree: the `checked` flag on each shared
 * group object, the ordered list behind `selectedGroups()`, and the strip at the bottom. A tap on
 * a row changes the flag and the list, then hands the list to the strip; a removal reported by the
 * strip comes back as a delegate call that clears the flag and redraws the rows. Confirming also
 * arrives through delegate calls, which open either the chat screen or the text composer. Going on
 * to the person picker, or coming back into view, empties the choice first.
 */
#include "Pickers/MISMessageSelectContactGroupViewController.h"

#include "Core/Utils.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactGroup.h"
#include "Data/Contacts/MISContactGroupClass.h"
#include "Data/Contacts/MISContactGroupCustom.h"
#include "Messaging/Chat/MISChatViewController.h"
#include "Messaging/Chat/MISPostSMSViewController.h"
#include "Pickers/MISContactGroupSelectCell.h"
#include "Pickers/MISMessageMultiSelectContactUserViewController.h"
#include "Shell/UIAlertView+Block.h"
#include "Shell/UIView+AutoLayout.h"

#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"

#include <algorithm>

using namespace platform::ui;
using GroupPicker = MISMessageSelectContactGroupViewController;

namespace {
// Taken off the screen height both for the list's rectangle and for the bar's position. The two
// have to use the same value, or the list and the bar would overlap or leave a gap.
constexpr double kGroupPickerNavigationHeight = 64;
} // namespace

std::shared_ptr<GroupPicker> GroupPicker::create() {
    auto page = platform::ui::create<GroupPicker>();
    page->setTitle(kDefaultTitle);
    auto contacts = MISContactDataHandler::handler();
    contacts->clearCheckedAll();
    // Null entries are left out here and in the next loop, which is why the rest of the page reads
    // entries of `groupArray_` without a null check.
    for (const auto& cls : contacts->classes)
        if (cls) page->groupArray_.push_back(cls);
    for (const auto& group : contacts->groups)
        if (group) page->groupArray_.push_back(group);
    return page;
}

void GroupPicker::setPipeType(int64_t type) {
    pipeType_ = type;
    // A strip that does not exist yet is not created just for this: `selectGroupsViewController()`
    // copies `pipeType_` when it makes one, so the type may be set before or after.
    if (selectGroupsViewController_) selectGroupsViewController_->pipeType = type;
}

void GroupPicker::setCurrentTitle(const std::string& title) {
    currentTitle_ = title;
    setTitle(title);
}

const std::shared_ptr<GroupPicker::GroupList>& GroupPicker::selectedGroups() {
    // Made once and afterwards only emptied or edited in place, so the pointer given to the strip
    // keeps naming the page's current list.
    if (!selectedGroups_) selectedGroups_ = std::make_shared<GroupList>();
    return selectedGroups_;
}

const std::shared_ptr<MISSelectGroupsViewController>& GroupPicker::selectGroupsViewController() {
    if (!selectGroupsViewController_) {
        selectGroupsViewController_ = MISSelectGroupsViewController::create();
        selectGroupsViewController_->delegate = sharedAs<MISSelectGroupsVCDelegate>(this);
        selectGroupsViewController_->pipeType = pipeType_;
    }
    return selectGroupsViewController_;
}

std::string GroupPicker::messageFromForPipeType(int64_t pipeType) {
    switch (pipeType) {
    case 2: return "通知";
    case 3: return "作业";
    case 4: return "评语";
    case 5: return "聊天";
    default: return "短信";
    }
}

// ---- Life cycle ---------------------------------------------------------------------------------------

CGRect GroupPicker::tableRect() {
    // On a screen 568 points high the list gets 568 - 64 = 504 points less the strip's height,
    // which is also the y at which `viewDidLoad` places the bar.
    const CGRect screen = UIScreen::mainScreen()->bounds();
    return CGRectMake(0, 0, screen.width(),
                      screen.height() - kGroupPickerNavigationHeight - MISSelectGroupsViewController::kBarHeight);
}

void GroupPicker::viewDidLoad() {
    MISTableViewController::viewDidLoad();
    // A title given before the view loaded is applied again after the base class has run; with
    // none given, the one from `create` is left alone.
    if (currentTitle_) setTitle(*currentTitle_);
    table()->setRowHeight(kRowHeight);
    table()->registerClass<MISContactGroupSelectCell>(MISContactGroupSelectCell::kReuseIdentifier);

    const CGRect screen = UIScreen::mainScreen()->bounds();
    auto bar = UIImageView::initWithImage(UIImage::imageNamed("TabBarBg"));
    // An image view ignores touches by default, and that would also block the strip placed inside
    // it.
    bar->setUserInteractionEnabled(true);
    bar->setFrame(CGRectMake(0, screen.height() - kGroupPickerNavigationHeight - MISSelectGroupsViewController::kBarHeight,
                             screen.width(), MISSelectGroupsViewController::kBarHeight));
    bar->addSubview(selectGroupsViewController()->view());
    footerBar_ = bar;
    view()->addSubview(bar);
}

void GroupPicker::viewWillAppear(bool animated) {
    MISTableViewController::viewWillAppear(animated);
    // Runs on the first showing and on each return from a pushed page. The flags have to be
    // cleared before the reload below, because the rows draw their ticks from them.
    if (!selectedGroups()->empty()) clearSelectedGroups();
    selectGroupsViewController()->setGroups(selectedGroups());
    table()->reloadData();
}

std::shared_ptr<UIBarButtonItem> GroupPicker::leftBarButtonItem() {
    // The button's action holds the page weakly, so the item does not keep the page alive.
    std::weak_ptr<GroupPicker> weak = std::static_pointer_cast<GroupPicker>(shared_from_this());
    return Utils::cancelItemWith([weak] {
        if (auto self = weak.lock()) self->dismissViewControllerAnimated(true);
    });
}

// ---- Steps --------------------------------------------------------------------------------------------

void GroupPicker::clearSelectedGroups() {
    // Walks all groups of the page rather than just the chosen ones, so no flag stays set once the
    // list is empty.
    for (const auto& group : groupArray_) group->checked = false;
    selectedGroups()->clear();
}

void GroupPicker::goToSelectUsers() {
    if (selectedGroups()->empty()) {
        clearSelectedGroupsAndPushToSelectUserVC();
        return;
    }
    auto alert = Utils::alertWithTitle("", kClearGroupsAlert, nullptr, "取消", {"确定"});
    std::weak_ptr<GroupPicker> weak = std::static_pointer_cast<GroupPicker>(shared_from_this());
    // Index 0 is "取消" and 1 is "确定", so only 1 goes on. The page is held weakly because it may be
    // gone by the time the alert is answered.
    Block::showWithCompletion(alert, [weak](int64_t buttonIndex) {
        auto self = weak.lock();
        if (self && buttonIndex == 1) self->clearSelectedGroupsAndPushToSelectUserVC();
    });
}

void GroupPicker::clearSelectedGroupsAndPushToSelectUserVC() {
    if (!selectedGroups()->empty()) clearSelectedGroups();
    // The strip is given the emptied list before the push, so it shows no groups left over from
    // the dropped choice.
    selectGroupsViewController()->setGroups(selectedGroups());
    auto persons = MISMessageMultiSelectContactUserViewController::create();
    persons->setPipeType(pipeType_);
    persons->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(persons, true);
}

void GroupPicker::updateUIWithCancelSelectedGroup(const std::shared_ptr<MISContactGroup>& group) {
    if (!group) return;
    const auto& chosen = *selectedGroups();
    // The group must still be in the chosen list when this is called, otherwise nothing happens.
    // Only flags are changed here; taking the entry out of the list is left to the caller.
    if (std::find(chosen.begin(), chosen.end(), group) == chosen.end()) return;
    // A class and a custom group may share an id: only the same kind of group is the
    // same group.
    for (const auto& entry : groupArray_)
        if (entry->checked && entry->groupId == group->groupId && entry->groupType == group->groupType)
            entry->checked = false;
    table()->reloadData();
}

void GroupPicker::doConfirmNormal() {
    // Keeps the page while the stack it lies in is dismissed under it.
    auto keep = shared_from_this();
    // The presented stack goes first, since the chat screen belongs on the tab's stack beneath it.
    // Without such a stack the method ends after the dismissal.
    dismissViewControllerAnimated(true);
    auto nav = Utils::navigationController();
    if (!nav) return;
    // Popped without animation, so the push that follows is the only transition on this stack.
    nav->popToRootViewControllerAnimated(false);
    auto chat = MISChatViewController::create();
    chat->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(chat, true);
}

void GroupPicker::doConfirmWithMessageType(int64_t messageType) {
    // The group-send types 2 to 5 fit into `int8_t`, so the cast keeps their value.
    goSMSViewControllerWithMessageType(static_cast<int8_t>(messageType));
}

void GroupPicker::goSMSViewControllerWithMessageType(int8_t messageType) {
    auto composer = MISPostSMSViewController::create();
    // The message type is read as a pipe type here: 3 gives "作业", for example.
    composer->messageFrom = messageFromForPipeType(messageType);
    // Inside the presented stack: sending or cancelling dismisses the whole stack.
    composer->isPopView = false;
    if (auto nav = navigationController()) nav->pushViewController(composer, true);
}

// ---- List ---------------------------------------------------------------------------------------------

int64_t GroupPicker::numberOfRowsInSection(UITableView&, int64_t) {
    // With 3 classes and 2 custom groups this is 2 + 5 = 7 rows.
    return kTitleRows + static_cast<int64_t>(groupArray_.size());
}

std::optional<double> GroupPicker::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return kRowHeight; }

std::shared_ptr<UITableViewCell> GroupPicker::titleCell(const char* iconName, const char* text) {
    // Built anew on each call instead of being taken from the reuse queue; just the two fixed rows
    // use it.
    auto cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "");
    auto icon = AutoLayout::autoLayoutImageView();
    icon->setImage(UIImage::imageNamed(iconName));
    auto label = AutoLayout::autoLayoutLabel();
    label->setText(text);
    label->setFont(UIFont::boldSystemFontOfSize(16));
    label->setTextColor(UIColor::blackColor());
    auto content = cell->contentView();
    content->addSubview(icon);
    content->addSubview(label);
    const std::map<std::string, std::shared_ptr<UIView>> views{{"icon", icon}, {"text", label}};
    // The icon starts at 10 and is 24 wide, so the text starts at 10 + 24 + 10 = 44. The alignment
    // option ties the text's vertical centre to the icon's, and the last constraint centres the
    // icon in the cell. The names in the format strings must match the keys of `views`.
    content->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat("H:|-10-[icon(24)]-10-[text]",
                                                                           NSLayoutFormatAlignAllCenterY, {}, views));
    content->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat("V:[icon(24)]", 0, {}, views));
    content->addConstraint(NSLayoutConstraint::constraintWithItem(icon, NSLayoutAttribute::CenterY,
                                                                  NSLayoutRelation::Equal, content,
                                                                  NSLayoutAttribute::CenterY, 1, 0));
    return cell;
}

std::shared_ptr<UITableViewCell> GroupPicker::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    if (ip.row == 0) {
        auto cell = titleCell("MISSendToPerson", kToPersonsText);
        cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    if (ip.row == 1) {
        auto cell = titleCell("MISSendToMuti", kGroupsCaption);
        cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
        return cell;
    }
    auto cell = std::static_pointer_cast<MISContactGroupSelectCell>(
        tableView.dequeueReusableCellWithIdentifier(MISContactGroupSelectCell::kReuseIdentifier, ip));
    // Row 2 is the first group, index 0. An index past the end returns the cell without filling
    // it.
    const auto index = static_cast<size_t>(ip.row - kTitleRows);
    if (index >= groupArray_.size()) return cell;
    const auto& group = groupArray_[index];
    cell->nameLabel()->setText(Utils::shownText(group->groupName, Utils::kShownLineLength) + "(" + std::to_string(group->users.size()) + "人)");
    // Set for ticked and unticked groups alike, because a reused cell still carries the tick of
    // the row it showed before.
    cell->setIsChecked(group->checked);
    return cell;
}

void GroupPicker::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    if (ip.row == 0) {
        tableView.deselectRowAtIndexPath(ip, true);
        goToSelectUsers();
        return;
    }
    // Without this return, row 1 would give 1 - 2 = -1, which turns into a huge unsigned index.
    if (ip.row < kTitleRows) return; // the caption
    const auto index = static_cast<size_t>(ip.row - kTitleRows);
    if (index >= groupArray_.size()) return;
    tableView.deselectRowAtIndexPath(ip, false);
    const auto& group = groupArray_[index];
    group->checked = !group->checked;
    auto& chosen = *selectedGroups();
    // Ticking appends and unticking removes, so the list keeps ticking order: tick A, tick B,
    // untick A, tick A again leaves B, A. The removal compares pointers, which works because the
    // list holds the same objects as `groupArray_`.
    if (group->checked)
        chosen.push_back(group);
    else
        chosen.erase(std::remove(chosen.begin(), chosen.end(), group), chosen.end());
    tableView.reloadRowsAtIndexPaths({ip}, UITableViewRowAnimation::Automatic);
    selectGroupsViewController()->setGroups(selectedGroups());
}
