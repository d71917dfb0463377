/*
 * Lists the messages of the manager's current folder and lets the user open, delete or move them.
 * The folder is looked up in the manager at each use, so the table follows its contents as they
 * change. In edit mode selecteIndexPaths mirrors the rows chosen in the table, and the footer's
 * buttons follow that list; whoever changes the list must call updateEditButtons afterwards.
 * Deleting asks first and then works through the chosen rows, while moving hands the chosen
 * messages to the manager and returns to the folder list. A tap outside edit mode sets
 * curFavoriteMsg and pushes the detail page, which builds its bubble from it.
 */
#include "Messaging/Favorites/MISFavoriteMessageViewController.h"

#include "Core/Utils.h"
#include "Data/Favorites/MISFavorite.h"
#include "Data/Favorites/MISFavoriteManager.h"
#include "Data/Favorites/MISFavoriteMessage.h"
#include "Messaging/Favorites/MISFavoriteMessageDetailViewController.h"
#include "Messaging/Favorites/MISFavoriteViewController.h"
#include "Messaging/Sessions/MISTopicCell.h"
#include "Shell/UIView+AutoLayout.h"
#include "Store/MISSQLiteHandler.h"

#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"

#include <algorithm>
#include <set>

using namespace platform::ui;

namespace {

// The same id is used to dequeue a row and to make one; if the two differed, no row would be
// reused.
constexpr const char* kKeptListRowId = "cellId";
constexpr double kKeptListFade = 0.25;
// The status bar, the navigation bar and the footer.
constexpr double kKeptListChrome = 20 + 44 + 44;

} // namespace

// The detail page makes its footer buttons here too, so a change of look reaches both pages.
// Position and action are left to the caller: the button comes without a frame and is placed by
// constraints.
std::shared_ptr<UIButton> MISFavoriteMessageViewController::footerButton(const std::string& title) {
    auto button = AutoLayout::autoLayoutButton();
    button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(16));
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    button->setBackgroundImage(Utils::buttonColorImage(), UIControlStateNormal);
    return button;
}

std::shared_ptr<MISFavoriteMessageViewController> MISFavoriteMessageViewController::create() {
    auto page = platform::ui::create<MISFavoriteMessageViewController>();
    // The title is taken once, when the page is made; without a current folder it stays unset.
    if (auto folder = MISFavoriteManager::manager()->curFavorite()) page->setTitle(folder->favoriteName);
    page->selecteIndexPaths.clear();
    return page;
}

size_t MISFavoriteMessageViewController::folderCount() const {
    // No folder counts as an empty one, which spares the callers a null check.
    auto folder = MISFavoriteManager::manager()->curFavorite();
    return folder ? folder->favoriteMessages.size() : 0;
}

// ---- Screen ----------------------------------------------------------------------------------------------

CGRect MISFavoriteMessageViewController::tableRect() {
    // On a 320 × 568 screen the table is 568 - 108 = 460 high, and the edit footer starts at that
    // same 460, directly below it.
    const CGRect screen = UIScreen::mainScreen()->bounds();
    return CGRect{{0, 0}, {screen.width(), screen.height() - kKeptListChrome}};
}

void MISFavoriteMessageViewController::viewDidLoad() {
    auto table = UITableView::initWithFrame(tableRect(), UITableViewStyle::Plain);
    table->setSeparatorStyle(UITableViewCellSeparatorStyle::SingleLine);
    table->setBackgroundColor(UIColor::clearColor());
    table->setDataSource(sharedAs<UITableViewDataSource>(this));
    table->setDelegate(sharedAs<UITableViewDelegate>(this));
    setTable(table);
    MISTableViewController::viewDidLoad();
    // Comes after the base call and the table, because the footer takes its width from the view
    // and has to lie above the table.
    view()->addSubview(editFooterView());
}

void MISFavoriteMessageViewController::viewDidAppear(bool animated) {
    MISTableViewController::viewDidAppear(animated);
    // Runs at each appearance, because the detail page may have deleted a message meanwhile: the
    // edit item and the rows are brought back in line with the folder.
    setRightItemEnabled(folderCount() > 0);
    table()->reloadData();
}

std::shared_ptr<UIBarButtonItem> MISFavoriteMessageViewController::rightBarButtonItem() {
    auto item = Utils::buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonEdit",
                                               "NavigationAndTabBar.bundle/NavigationButtonEditHL",
                                               weakAction(this, &MISFavoriteMessageViewController::goEdit));
    item->setAccessibilityLabel("编辑");
    return item;
}

void MISFavoriteMessageViewController::goBack() {
    if (auto stack = navigationController()) stack->popViewControllerAnimated(true);
}

void MISFavoriteMessageViewController::setRightItemEnabled(bool enabled) {
    // Acts on whichever item is in the bar at this moment, edit or cancel. Replacing the item
    // afterwards loses the setting.
    if (auto item = navigationItem()->rightBarButtonItem()) item->setEnabled(enabled);
}

// ---- Footer ----------------------------------------------------------------------------------------------

std::shared_ptr<UIButton> MISFavoriteMessageViewController::selectButton() {
    if (!selectButton_) {
        selectButton_ = footerButton("全选");
        selectButton_->addTarget(weakAction(this, &MISFavoriteMessageViewController::goSelecteAll),
                                 UIControlEventTouchUpInside);
    }
    return selectButton_;
}

std::shared_ptr<UIButton> MISFavoriteMessageViewController::deleteButton() {
    if (!deleteButton_) {
        deleteButton_ = footerButton("删除");
        deleteButton_->addTarget(weakAction(this, &MISFavoriteMessageViewController::goDelete),
                                 UIControlEventTouchUpInside);
        // Starts disabled, since nothing is chosen yet; updateEditButtons switches it from then
        // on.
        deleteButton_->setEnabled(false);
    }
    return deleteButton_;
}

std::shared_ptr<UIButton> MISFavoriteMessageViewController::reGroupButton() {
    if (!reGroupButton_) {
        reGroupButton_ = footerButton("重新分组");
        reGroupButton_->addTarget(weakAction(this, &MISFavoriteMessageViewController::goReGroup),
                                  UIControlEventTouchUpInside);
        reGroupButton_->setEnabled(false);
    }
    return reGroupButton_;
}

std::shared_ptr<UIView> MISFavoriteMessageViewController::editFooterView() {
    if (editFooterView_) return editFooterView_;
    const double height = UIScreen::mainScreen()->bounds().height();
    editFooterView_ = UIView::initWithFrame(
        CGRect{{0, height - kKeptListChrome}, {view()->bounds().width(), kFooterHeight}});
    // Starts invisible, and a view with alpha 0 takes no touches; goEdit and goCancelEdit fade it
    // in and out.
    editFooterView_->setAlpha(0);
    const std::map<std::string, std::shared_ptr<UIView>> views{
        {"selectButton", selectButton()}, {"deleteButton", deleteButton()}, {"reGroupButton", reGroupButton()}};
    for (const auto& [name, button] : views) editFooterView_->addSubview(button);
    // Three equal widths with four gaps of 5: at 320 that leaves 300, so 100 for each button. Gaps
    // of 2.5 above and below leave 39 of a height of 44.
    for (const char* format : {"H:|-5-[selectButton]-5-[deleteButton(selectButton)]-5-[reGroupButton(selectButton)]-5-|",
                               "V:|-2.5-[selectButton]-2.5-|", "V:|-2.5-[deleteButton(selectButton)]-2.5-|",
                               "V:|-2.5-[reGroupButton(selectButton)]-2.5-|"})
        NSLayoutConstraint::activateConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));
    return editFooterView_;
}

void MISFavoriteMessageViewController::setSelectButton(const std::string& title,
                                                       void (MISFavoriteMessageViewController::*action)()) {
    auto button = selectButton();
    button->setTitle(title, UIControlStateNormal);
    // The old action has to go first: targets add up, and one tap would otherwise both select and
    // deselect all rows.
    button->removeAllTargets();
    button->addTarget(weakAction(this, action), UIControlEventTouchUpInside);
}

void MISFavoriteMessageViewController::updateEditButtons() {
    // Deleting and moving need at least one chosen row, so both buttons follow this one test.
    const bool chosen = !selecteIndexPaths.empty();
    deleteButton()->setEnabled(chosen);
    reGroupButton()->setEnabled(chosen);
}

// ---- Edit mode -------------------------------------------------------------------------------------------

void MISFavoriteMessageViewController::goEdit() {
    // Edit mode starts with an empty list, matching a table in which no row is chosen yet.
    selecteIndexPaths.clear();
    updateEditButtons();
    table()->setEditing(true, true);
    navigationItem()->setRightBarButtonItem(
        Utils::cancelItemWith(weakAction(this, &MISFavoriteMessageViewController::goCancelEdit)));
    auto footer = editFooterView();
    // The block holds the footer itself and not the page, so the animation does not keep the page
    // alive.
    UIView::animateWithDuration(kKeptListFade, [footer] { footer->setAlpha(1); });
}

void MISFavoriteMessageViewController::goCancelEdit() {
    selecteIndexPaths.clear();
    updateEditButtons();
    table()->setEditing(false, true);
    // Builds a fresh edit item in place of the cancel item, so any enabled state has to be set
    // after this call.
    navigationItem()->setRightBarButtonItem(rightBarButtonItem());
    auto footer = editFooterView();
    UIView::animateWithDuration(kKeptListFade, [footer] { footer->setAlpha(0); });
}

void MISFavoriteMessageViewController::toggleFooterViewState() {
    // Brings the select button in line with a choice made row by row. In a folder of 3, choosing
    // the third row gives 3 == 3 and switches it to deselecting; giving up the last chosen row
    // switches it back; 2 of 3 leaves it as it is. The test for an empty list keeps an empty
    // folder, 0 == 0, from counting as fully chosen.
    if (!selecteIndexPaths.empty() && selecteIndexPaths.size() == folderCount()) goSelecteAll();
    else if (selecteIndexPaths.empty()) goDeSelecteAll();
    updateEditButtons();
}

void MISFavoriteMessageViewController::goSelecteAll() {
    // Emptied first, because rows chosen by hand are added again below and would otherwise be
    // listed twice.
    selecteIndexPaths.clear();
    setSelectButton("取消选择", &MISFavoriteMessageViewController::goDeSelecteAll);
    auto list = table();
    const auto count = static_cast<int64_t>(folderCount());
    selecteIndexPaths.reserve(static_cast<size_t>(count));
    for (int64_t row = 0; row < count; ++row) {
        const NSIndexPath ip{0, row};
        list->selectRowAtIndexPath(ip, true, UITableViewScrollPosition::None);
        // In UIKit, selecting a row from code does not call didSelectRowAtIndexPath, so the row is
        // recorded here as well.
        selecteIndexPaths.push_back(ip);
    }
    updateEditButtons();
}

void MISFavoriteMessageViewController::goDeSelecteAll() {
    setSelectButton("全选", &MISFavoriteMessageViewController::goSelecteAll);
    auto list = table();
    const auto count = static_cast<int64_t>(folderCount());
    // Goes over all rows of the folder, not just the listed ones, so the table is left without a
    // selection whatever the list holds.
    for (int64_t row = 0; row < count; ++row) list->deselectRowAtIndexPath(NSIndexPath{0, row}, true);
    selecteIndexPaths.clear();
    updateEditButtons();
}

void MISFavoriteMessageViewController::goDelete() {
    // Nothing is deleted yet: the selection stays as it is until the sheet is answered, and
    // toggleDelete reads it then.
    auto sheet = Utils::sheetWithTitle("确定删除所选消息吗？", sharedAs<UIActionSheetDelegate>(this),
                                       std::string("取消"), std::string("确定"));
    sheet->setTag(kTagDeleteSheet);
    sheet->showInView(view());
}

void MISFavoriteMessageViewController::toggleDelete() {
    auto manager = MISFavoriteManager::manager();
    auto folder = manager->curFavorite();
    if (!folder) return;
    // The rows name places in the list as it was when they were chosen: the copy keeps
    // them valid while the messages leave the folder one by one.
    const auto kept = folder->favoriteMessages;
    std::vector<NSIndexPath> gone;
    std::set<int64_t> seen;
    gone.reserve(selecteIndexPaths.size());
    // One transaction for the whole selection: a folder of a thousand messages is
    // deleted as quickly as a few.
    MISSQLiteHandler::handler()->runInOneTransaction([&] {
        for (const auto& ip : selecteIndexPaths) {
            // Skips rows outside the copy and rows already handled: with 5 messages and the choice
            // 4, 1, 4, messages 4 and 1 are deleted and the second 4 is passed over, so gone names
            // each row once.
            if (ip.row < 0 || static_cast<size_t>(ip.row) >= kept.size() || !seen.insert(ip.row).second) continue;
            manager->delFavoriteMsg(kept[static_cast<size_t>(ip.row)], folder);
            gone.push_back(ip);
        }
    });
    // The folder has shrunk by now, as it must: the table compares its new row count with the old
    // one less the rows named here. The rows are given by their places before the deletion, which
    // is what the table expects.
    table()->deleteRowsAtIndexPaths(gone, UITableViewRowAnimation::Fade);
    selecteIndexPaths.clear();
    updateEditButtons();
    // With messages left the page stays in edit mode, ready for another choice; an emptied folder
    // ends it.
    if (!folder->favoriteMessages.empty()) {
        setRightItemEnabled(true);
        setSelectButton("全选", &MISFavoriteMessageViewController::goSelecteAll);
    } else {
        goCancelEdit();
        // Has to follow goCancelEdit, which puts a new edit item in the bar; disabling before it
        // would hit the cancel item instead.
        setRightItemEnabled(false);
    }
}

void MISFavoriteMessageViewController::goReGroup() {
    auto manager = MISFavoriteManager::manager();
    auto folder = manager->curFavorite();
    if (!folder) return;
    const auto kept = folder->favoriteMessages;
    std::vector<std::shared_ptr<MISFavoriteMessage>> chosen;
    chosen.reserve(selecteIndexPaths.size());
    // Turns rows into the messages themselves, in the order they were chosen, so the folder list
    // needs no knowledge of this page's rows.
    for (const auto& ip : selecteIndexPaths)
        if (ip.row >= 0 && static_cast<size_t>(ip.row) < kept.size()) chosen.push_back(kept[static_cast<size_t>(ip.row)]);
    // Replaces whatever an earlier move left in the manager.
    manager->selectedFavoriteMsgs = std::move(chosen);
    auto stack = navigationController();
    if (!stack) return;
    std::shared_ptr<UIViewController> folders;
    for (const auto& page : stack->viewControllers())
        if (std::dynamic_pointer_cast<MISFavoriteViewController>(page)) {
            folders = page;
            break;
        }
    manager->favoriteAction = MISFavoriteManager::kActionMoveMessages;
    // The messages, the mode and the source folder are all in the manager before the pop below.
    // The messages stay in the folder here; this page just describes the move.
    manager->favoriteReAllotFrom = folder;
    if (folders) stack->popToViewController(folders, false);
}

// ---- Table -----------------------------------------------------------------------------------------------

std::optional<int64_t> MISFavoriteMessageViewController::numberOfSectionsInTableView(UITableView&) { return 1; }

int64_t MISFavoriteMessageViewController::numberOfRowsInSection(UITableView&, int64_t) {
    return static_cast<int64_t>(folderCount());
}

std::shared_ptr<UITableViewCell> MISFavoriteMessageViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                        const NSIndexPath& ip) {
    auto cell = std::dynamic_pointer_cast<MISTopicCell>(tableView.dequeueReusableCellWithIdentifier(kKeptListRowId));
    if (!cell) cell = MISTopicCell::initWithStyle(UITableViewCellStyle::Default, kKeptListRowId);
    auto folder = MISFavoriteManager::manager()->curFavorite();
    // The row is checked against the folder as it is now. If it has no message the cell is still
    // returned, just not updated, because the table needs a cell for the row.
    if (folder && ip.row >= 0 && static_cast<size_t>(ip.row) < folder->favoriteMessages.size())
        if (const auto& message = folder->favoriteMessages[static_cast<size_t>(ip.row)])
            cell->updateCellWithFavoriteMessage(*message);
    return cell;
}

std::optional<double> MISFavoriteMessageViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return kRowHeight;
}

std::optional<bool> MISFavoriteMessageViewController::canEditRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return true;
}

std::optional<UITableViewCellEditingStyle> MISFavoriteMessageViewController::editingStyleForRowAtIndexPath(
    UITableView& tableView, const NSIndexPath&) {
    // Delete and Insert together give UIKit's round check marks for choosing several rows; Delete
    // alone gives the swipe to delete.
    if (tableView.isEditing()) return UITableViewCellEditingStyle::Delete | UITableViewCellEditingStyle::Insert;
    return UITableViewCellEditingStyle::Delete;
}

void MISFavoriteMessageViewController::commitEditingStyle(UITableView& tableView, UITableViewCellEditingStyle style,
                                                          const NSIndexPath& ip) {
    if (style != UITableViewCellEditingStyle::Delete) return;
    auto manager = MISFavoriteManager::manager();
    auto folder = manager->curFavorite();
    if (!folder || ip.row < 0 || static_cast<size_t>(ip.row) >= folder->favoriteMessages.size()) return;
    // Copies the shared pointer, because the deletion takes the entry out of the very list it is
    // read from.
    const auto message = folder->favoriteMessages[static_cast<size_t>(ip.row)];
    manager->delFavoriteMsg(message, folder);
    // Follows the removal from the folder, so that numberOfRowsInSection already gives one row
    // less when the table checks.
    tableView.deleteRowsAtIndexPaths({ip}, UITableViewRowAnimation::Fade);
}

void MISFavoriteMessageViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    if (tableView.isEditing()) {
        // Rows are added in the order of the taps, so the list is not sorted by row.
        selecteIndexPaths.push_back(ip);
        toggleFooterViewState();
        return;
    }
    // Clears the highlight, so the row is not still marked when the user comes back from the
    // detail page.
    tableView.deselectRowAtIndexPath(ip, false);
    auto manager = MISFavoriteManager::manager();
    auto folder = manager->curFavorite();
    if (!folder || ip.row < 0 || static_cast<size_t>(ip.row) >= folder->favoriteMessages.size()) return;
    // Must be set before the push: the detail page builds its bubble from it as soon as its view
    // loads.
    manager->curFavoriteMsg = folder->favoriteMessages[static_cast<size_t>(ip.row)];
    auto detail = MISFavoriteMessageDetailViewController::create();
    detail->setHidesBottomBarWhenPushed(true);
    if (auto stack = navigationController()) stack->pushViewController(detail, true);
}

void MISFavoriteMessageViewController::didDeselectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    if (!tableView.isEditing()) return;
    // Removes all entries equal to this row, so none is left behind for a row no longer marked.
    std::erase(selecteIndexPaths, ip);
    toggleFooterViewState();
}

void MISFavoriteMessageViewController::didDismissWithButtonIndex(UIActionSheet& sheet, int64_t buttonIndex) {
    // Index 0 is the confirming button; cancelling keeps the selection and edit mode as they were.
    if (sheet.tag() == kTagDeleteSheet && buttonIndex == 0) toggleDelete();
}
