/*
 * Lists either the user's groups or the followed public accounts, chosen by groupListType_, and
 * lets the user filter, open, delete or look them up. The main table reads groups_ and the search
 * results table reads searchedDisplayArray_; since the page serves both tables, the callbacks
 * first settle which one is asking. Deleting a group runs from the swipe through an alert to a
 * request, and the list changes when a notification comes back. Looking up an account on the
 * server also starts with an alert, and its answer arrives as a notification matched against
 * searchWait_. Notifications are observed while the page is on screen, the account count for its
 * whole life.
 */
#include "Contacts/MISGroupsListViewController.h"

#include "Contacts/MISContactSections.h"
#include "Contacts/MISContactTitleCell.h"
#include "Contacts/MISGroupDetailViewController.h"
#include "Contacts/MISPubAccountDetailViewController.h"
#include "Contacts/MISSearchedPubAccountListViewController.h"
#include "Core/MISUMEvent.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactGroupCustom.h"
#include "Data/Contacts/MISContactPublic.h"
#include "Data/Contacts/MISPubAccountInfo.h"
#include "Protocol/Account/MISPubAccountSearchProtocol.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/MISHUD.h"

#include "Platform/NotificationCenter.h"
#include "Platform/sdk/Analytics.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/WeakAction.h"

#include <algorithm>
#include <any>

using namespace platform::ui;

namespace {
// Shared by the main table and the results table, so that rows keep their height when a search
// starts.
constexpr double kGroupsListRowHeight = 55;

// A name of spaces only is as blank as an empty one.
bool groupsListBlank(const std::string& text) { return Utils::trim(text).empty(); }
} // namespace

// Type 0 is the list of groups and type 1 the list of accounts. Deleting depends on 0, while the
// server search button and the refresh of accounts depend on 1.
std::shared_ptr<MISGroupsListViewController> MISGroupsListViewController::initWithGroups(
    const std::vector<std::shared_ptr<MISContactBase>>& groups, int64_t groupListType) {
    auto page = platform::ui::create<MISGroupsListViewController>();
    page->groups_ = groups;
    page->groupListType_ = groupListType;
    page->searchedDisplayArray_.clear();
    page->setTitle(groupListType == 0 ? "群通知" : "订阅号");
    auto contacts = MISContactDataHandler::handler();
    // The callback is stored with the data handler, so it holds the page weakly; a strong pointer
    // there would keep the page alive after it was closed.
    std::weak_ptr<MISGroupsListViewController> weak = page;
    contacts->publicAccountsCount.addObserver(page.get(), [weak](const int64_t&, const int64_t&) {
        if (auto self = weak.lock()) self->publicAccountsCountChanged();
    });
    // Remembers the handler that was observed, so the destructor unregisters from that same
    // object, and skips this when the handler is already gone.
    page->observed_ = contacts;
    return page;
}

MISGroupsListViewController::~MISGroupsListViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (auto contacts = observed_.lock()) contacts->publicAccountsCount.removeObserver(this);
    // The search controller was given this page as delegate, data source and table delegate;
    // clearing all three keeps it from calling into a destroyed page.
    if (searchController_) {
        searchController_->setDelegate(nullptr);
        searchController_->setSearchResultsDataSource(nullptr);
        searchController_->setSearchResultsDelegate(nullptr);
    }
}

// ---- Screen -------------------------------------------------------------------------------------

void MISGroupsListViewController::viewDidLoad() {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    // No button bar lies under this list, so only the status bar (20) and the navigation bar (44)
    // are taken off: 568 - 64 = 504 points on a 568-point screen.
    auto list = UITableView::initWithFrame(CGRectMake(0, 0, screen.width(), screen.height() - 64), UITableViewStyle::Plain);
    list->setSeparatorStyle(UITableViewCellSeparatorStyle::SingleLine);
    list->setRowHeight(kGroupsListRowHeight);
    // This is the same search bar that the search controller is built around below; searchBar()
    // makes it once and then returns that object.
    list->setTableHeaderView(searchBar());
    list->setBackgroundColor(UIColor::clearColor());
    list->setDataSource(sharedAs<UITableViewDataSource>(this));
    list->setDelegate(sharedAs<UITableViewDelegate>(this));
    list->registerClass<MISContactTitleCell>(MISContactTitleCell::kReuseIdentifier);
    setTable(list);
    MISTableViewController::viewDidLoad();

    searchController_ = UISearchDisplayController::initWithSearchBar(searchBar(), sharedAs<UIViewController>(this));
    searchController_->setDelegate(sharedAs<UISearchDisplayDelegate>(this));
    searchController_->setSearchResultsDataSource(sharedAs<UITableViewDataSource>(this));
    searchController_->setSearchResultsDelegate(sharedAs<UITableViewDelegate>(this));
    auto results = searchController_->searchResultsTableView();
    results->setRowHeight(kGroupsListRowHeight);
    // The results table is a table of its own with its own registrations. Cells are dequeued from
    // whichever table asks, so the class has to be registered here as well.
    results->registerClass<MISContactTitleCell>(MISContactTitleCell::kReuseIdentifier);
}

void MISGroupsListViewController::viewWillAppear(bool animated) {
    MISTableViewController::viewWillAppear(animated);
    auto& center = platform::NotificationCenter::defaultCenter();
    // Earlier registrations are dropped first, so that appearing twice without disappearing in
    // between does not deliver each notification twice. The account count observer is not kept by
    // this center and stays.
    center.removeObserver(this);
    center.addObserver(this, MISSearchPubAccountSuccessNotify,
                       weakAction(this, &MISGroupsListViewController::searchPubAccountSuccess));
    center.addObserver(this, MISSearchPubAccountErrorNotify,
                       weakAction(this, &MISGroupsListViewController::searchPubAccountError));
    center.addObserver(this, MISNotifyDeleteGroup, weakAction(this, &MISGroupsListViewController::deleteGroupNotify));
    // The contacts read again (a deletion whose answer was lost, settled at the next
    // sign-in): the groups shown are the handler's.
    center.addObserver(this, MISNotifyContactUpdate, weakAction(this, &MISGroupsListViewController::deleteGroupNotify));
}

void MISGroupsListViewController::viewDidDisappear(bool animated) {
    MISTableViewController::viewDidDisappear(animated);
    // While another page covers this one, search answers and group changes do not reach it;
    // viewWillAppear registers again.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<UIBarButtonItem> MISGroupsListViewController::rightBarButtonItem() {
    // The add button leads to the server search for accounts, so the list of groups has none.
    if (groupListType_ != 1) return nullptr;
    auto item = Utils::buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonAdd",
                                               "NavigationAndTabBar.bundle/NavigationButtonAddHL",
                                               weakAction(this, &MISGroupsListViewController::searchPubAccount));
    item->setAccessibilityLabel("查找公众号");
    return item;
}

void MISGroupsListViewController::goBack() {
    // Leaves editing mode first, so an open delete button does not stay on the table while the
    // page slides away.
    if (isViewLoaded()) table()->setEditing(false, true);
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

bool MISGroupsListViewController::canDragBack() { return false; }

const std::shared_ptr<UISearchBar>& MISGroupsListViewController::searchBar() {
    if (!searchBar_) searchBar_ = UISearchBar::initWithFrame(CGRectMake(0, 0, UIScreen::mainScreen()->bounds().width(), 44));
    return searchBar_;
}

// ---- Rows ---------------------------------------------------------------------------------------

bool MISGroupsListViewController::isSearchTable(const UITableView& tableView) const {
    // Tables are told apart by address. Until viewDidLoad has made the search controller, a table
    // counts as the main one.
    return searchController_ && searchController_->searchResultsTableView().get() == &tableView;
}

std::shared_ptr<MISContactBase> MISGroupsListViewController::rowAt(const UITableView& tableView,
                                                                   const NSIndexPath& ip) const {
    const auto& rows = isSearchTable(tableView) ? searchedDisplayArray_ : groups_;
    // Both tables have a single section, so another section or a row out of range gives null,
    // which callers take as nothing to show or open.
    if (ip.section != 0 || ip.row < 0 || static_cast<size_t>(ip.row) >= rows.size()) return nullptr;
    return rows[static_cast<size_t>(ip.row)];
}

int64_t MISGroupsListViewController::numberOfRowsInSection(UITableView& tableView, int64_t) {
    // The choice of list has to match the one in rowAt, or the table would ask for rows that rowAt
    // cannot give.
    return static_cast<int64_t>(isSearchTable(tableView) ? searchedDisplayArray_.size() : groups_.size());
}

std::shared_ptr<UITableViewCell> MISGroupsListViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                   const NSIndexPath& ip) {
    auto cell = std::static_pointer_cast<MISContactTitleCell>(
        tableView.dequeueReusableCellWithIdentifier(MISContactTitleCell::kReuseIdentifier, ip));
    // Cells are reused, so the arrow left by an account row has to be taken off before a group is
    // shown in the same cell.
    cell->setAccessoryType(UITableViewCellAccessoryType::None);
    auto row = rowAt(tableView, ip);
    if (auto group = std::dynamic_pointer_cast<MISContactGroup>(row)) {
        // The member count is added after shownText has handled the name, so the length limit does
        // not touch it. A group named "Chess" with 12 users reads "Chess(12人)".
        cell->nameLabel()->setText(Utils::shownText(group->displayName().value_or(""), Utils::kShownLineLength) + "(" +
                                   std::to_string(group->users.size()) + "人)");
        ImageLoader::setImageWithURL(cell->avatarImageView(),
                                     Utils::smallAvatarURLFromURLString(group->avatarUrl).value_or(""),
                                     UIImage::imageNamed("Avatar_group_small"), nullptr);
    } else if (auto account = std::dynamic_pointer_cast<MISContactPublic>(row)) {
        cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
        cell->nameLabel()->setText(Utils::shownText(account->displayName().value_or(""), Utils::kShownLineLength));
        ImageLoader::setImageWithURL(cell->avatarImageView(),
                                     Utils::smallAvatarURLFromURLString(account->avatarAdress).value_or(""),
                                     UIImage::imageNamed("Public"), nullptr);
    }
    return cell;
}

// ---- Selecting ----------------------------------------------------------------------------------

void MISGroupsListViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    tableView.deselectRowAtIndexPath(ip, false);
    const bool searched = isSearchTable(tableView);
    // The keyboard belongs to the search bar, so it needs closing only when the row came from the
    // results.
    if (searched) searchBar()->textField()->resignFirstResponder();
    auto row = rowAt(tableView, ip);
    if (!row) return;
    currentIndexPath_ = ip;
    // Set before the page is pushed, so the new page already finds this row as the handler's
    // current contact.
    MISContactDataHandler::handler()->currentContact = row;
    if (auto group = std::dynamic_pointer_cast<MISContactGroup>(row)) {
        pushPage(MISGroupDetailViewController::initWithGroup(group));
    } else if (auto account = std::dynamic_pointer_cast<MISContactPublic>(row)) {
        // The main table lists followed accounts; a filtered row is asked about.
        auto followed = MISPubAccountDetailViewController::followedAccount(account->contactID);
        // The object from the followed accounts is preferred over the row's own. A main table row
        // opens with 1 even if the lookup finds nothing; a search result opens with 1 when
        // followed and with 2 when not.
        if (!searched || followed)
            pushPage(MISPubAccountDetailViewController::initContactPublic(followed ? followed : account, 1));
        else
            pushPage(MISPubAccountDetailViewController::initContactPublic(account, 2));
    }
}

void MISGroupsListViewController::pushPage(const std::shared_ptr<UIViewController>& page) {
    // Has to be set before the push, which is when UIKit looks at it.
    page->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

// ---- Local search -------------------------------------------------------------------------------

std::optional<bool> MISGroupsListViewController::shouldReloadTableForSearchString(UISearchDisplayController&,
                                                                                 const std::string& searchString) {
    // Filters the rows already loaded, without asking the server. The result is stored before true
    // is returned, because that makes the results table reload and read it.
    searchedDisplayArray_ = MISContactSections::rowsMatching(groups_, searchString);
    platform::sdk::Analytics::event(std::string(MISUMEventPublicofficeSerch));
    return true;
}

// ---- Deleting a group ---------------------------------------------------------------------------

std::optional<bool> MISGroupsListViewController::canEditRowAtIndexPath(UITableView& tableView, const NSIndexPath&) {
    // Accounts cannot be deleted from this page, and neither can groups while they are shown as
    // search results.
    return groupListType_ == 0 && !isSearchTable(tableView);
}

std::optional<UITableViewCellEditingStyle> MISGroupsListViewController::editingStyleForRowAtIndexPath(
    UITableView& tableView, const NSIndexPath&) {
    if (groupListType_ != 0 || isSearchTable(tableView)) return UITableViewCellEditingStyle::None;
    // In editing mode the row gets both styles combined, and a swipe gets plain Delete.
    // commitEditingStyle acts on plain Delete alone, so the combined value starts no deletion.
    if (tableView.isEditing()) return UITableViewCellEditingStyle::Delete | UITableViewCellEditingStyle::Insert;
    return UITableViewCellEditingStyle::Delete;
}

void MISGroupsListViewController::commitEditingStyle(UITableView& tableView, UITableViewCellEditingStyle style,
                                                     const NSIndexPath& ip) {
    if (groupListType_ != 0 || isSearchTable(tableView) || style != UITableViewCellEditingStyle::Delete) return;
    currentIndexPath_ = ip;
    // Checked before the question is asked, so the user does not confirm a deletion that could not
    // be sent.
    if (!MISMessageHandler::handler()->isConnected()) {
        Utils::showFailedWithMessage("没有连接网络");
        return;
    }
    auto row = rowAt(tableView, ip);
    if (!row) return;
    MISContactDataHandler::handler()->currentContact = row;
    if (!std::dynamic_pointer_cast<MISContactGroup>(row)) return;
    // Keeps the group itself and not its row number, since the list may change while the alert is
    // open. The row stays in the table until a notification brings the new list.
    confirmingGroup_ = row;
    auto alert = Utils::alertWithTitle("提示", "您确定要删除此通知吗？", sharedAs<UIAlertViewDelegate>(this),
                                       std::string("取消"), {"确定"});
    // Both alerts of this page report to the same delegate method, which tells them apart by this
    // tag.
    alert->setTag(kTagDeleteGroup);
    alert->show();
}

void MISGroupsListViewController::deleteConfirmedGroup() {
    auto kept = std::dynamic_pointer_cast<MISContactGroup>(confirmingGroup_);
    // Emptied before anything is sent, so one confirmation leads to at most one request.
    confirmingGroup_ = nullptr;
    if (!kept) return;
    // The list may have been rebuilt under the alert: the group swiped is the one meant,
    // and only while the data handler still holds it.
    if (auto held = MISContactDataHandler::handler()->getGroup(kept->groupId))
        MISMessageHandler::handler()->deleteCustomGroup(held);
}

void MISGroupsListViewController::deleteGroupNotify() {
    if (groupListType_ != 0) return;
    const auto& held = MISContactDataHandler::handler()->groups;
    // The whole list is copied again from the handler instead of removing one row, so the same
    // method serves a single deletion and a full update of the contacts.
    groups_.assign(held.begin(), held.end());
    if (isViewLoaded()) table()->reloadData();
}

// ---- Server search ------------------------------------------------------------------------------

void MISGroupsListViewController::searchPubAccount() {
    auto alert = Utils::alertWithTitle("查找公众号", "", sharedAs<UIAlertViewDelegate>(this), std::string("取消"),
                                       {"确认"});
    // This style gives the alert the text field that willDismissWithButtonIndex reads at index 0.
    alert->setAlertViewStyle(UIAlertViewStyle::PlainTextInput);
    alert->setTag(kTagSearchPubAccount);
    alert->show();
}

void MISGroupsListViewController::searchWithName(const std::string& name) {
    // Counted before the name is checked, so blank input and attempts without a connection are
    // counted too.
    platform::sdk::Analytics::event(std::string(MISUMEventPublicofficeAttention));
    if (groupsListBlank(name)) {
        Utils::showAlert("输入内容不能为空");
        return;
    }
    auto session = MISMessageHandler::handler();
    if (!session->isConnected()) {
        // No reply would come to take the overlay away.
        Utils::showFailedWithMessage("没有连接网络");
        return;
    }
    // The overlay goes up before the request. It is then taken over by the success handler, the
    // error handler or the callback for a lost answer.
    MISHUD::showWait(*this);
    // The callback may run after the page has been closed; the weak pointer then makes it do
    // nothing.
    std::weak_ptr<MISGroupsListViewController> weak =
        std::static_pointer_cast<MISGroupsListViewController>(shared_from_this());
    session->searchPubAccountWithPubAccountName(name, searchWait_, [weak] {
        if (auto self = weak.lock()) MISHUD::showErrorMessage(*self, kSearchLostText);
    });
}

void MISGroupsListViewController::searchPubAccountSuccess(const platform::Notification& notification) {
    // Another page's search is not this one's answer.
    if (!MISMessageHandler::handler()->isAnswerTo(searchWait_)) return;
    // The wait is ended here and in the error handler, once the answer is known to belong to this
    // page's own search.
    searchWait_.end();
    MISHUD::hideWait(*this);
    view()->endEditing(true);
    std::vector<std::shared_ptr<MISContactPublic>> found;
    // The pointer form of any_cast gives null for another type instead of throwing. A wrong type
    // or a null reply leaves found empty, and the result page is still pushed with no accounts.
    if (const auto* reply = std::any_cast<std::shared_ptr<MISPubAccountSearchProtocol>>(&notification.object);
        reply && *reply) {
        for (const auto& info : (*reply)->pubAccounts) {
            if (!info) continue;
            // Each result becomes a new contact object filled from the reply, so the accounts held
            // by the data handler are not changed by a search.
            auto account = MISContactPublic::create();
            account->contactID = info->pubAccount;
            account->contactName = info->userName;
            account->avatarAdress = info->avatarURL;
            account->signature = info->signature;
            account->bExist = info->bExist;
            found.push_back(std::move(account));
        }
    }
    pushPage(MISSearchedPubAccountListViewController::initWithSearchedPubAccountsList(found));
}

void MISGroupsListViewController::searchPubAccountError(const platform::Notification& notification) {
    // The same test as for a success: a failure that belongs to another page's search must not end
    // this wait.
    if (!MISMessageHandler::handler()->isAnswerTo(searchWait_)) return;
    searchWait_.end();
    view()->endEditing(true);
    // An error without a string shows an empty message. The message is put up without a call to
    // hideWait, as in the callback for a lost answer.
    const auto* text = std::any_cast<std::string>(&notification.object);
    MISHUD::showErrorMessage(*this, text ? *text : std::string());
}

void MISGroupsListViewController::publicAccountsCountChanged() {
    // The observer lives as long as the page, so this also runs for the list of groups and before
    // the view exists; both cases are left alone.
    if (groupListType_ != 1 || !isViewLoaded()) return;
    auto contacts = MISContactDataHandler::handler();
    // The accounts are copied into a list of the base type for sorting. groups_ has to be renewed
    // before the filter below runs, since the filter reads it.
    groups_ = contacts->GetSortedContacts(
        std::vector<std::shared_ptr<MISContactBase>>(contacts->publicAccounts.begin(), contacts->publicAccounts.end()));
    // Old results may hold accounts that are gone, so they are dropped even when no search is
    // active.
    searchedDisplayArray_.clear();
    table()->reloadData();
    // Results still on screen would keep showing, and leading nowhere from, an account no
    // longer followed: they are filtered again under the text typed.
    if (searchController_ && searchController_->isActive()) {
        searchedDisplayArray_ = MISContactSections::rowsMatching(groups_, searchBar()->textField()->text());
        searchController_->searchResultsTableView()->reloadData();
    }
}

// ---- Alerts -------------------------------------------------------------------------------------

void MISGroupsListViewController::willDismissWithButtonIndex(UIAlertView& alert, int64_t buttonIndex) {
    switch (alert.tag()) {
    case kTagDeleteGroup:
        // Index 0 is the cancel button and 1 the confirming one. Cancelling lets go of the kept
        // group, so a later confirmation cannot delete it.
        if (buttonIndex == 1) deleteConfirmedGroup();
        else confirmingGroup_ = nullptr;
        break;
    case kTagSearchPubAccount: {
        if (buttonIndex == 1) {
            auto field = alert.textFieldAtIndex(0);
            // A missing text field counts as empty input, which searchWithName answers with its
            // own alert instead of a request.
            searchWithName(field ? field->text() : std::string());
        }
        // Closes the keyboard after cancelling as well as after confirming.
        view()->endEditing(true);
        break;
    }
    default: break;
    }
}
