/*
 * Lists the contact requests held by the shared contact data and lets the user accept one or clear
 * them all. A row's tap arrives at clickedButtonWithObj, which sends the acceptance under a wait
 * overlay. The outcome comes back as a success notification, a failure notification or the
 * callback for a lost request, and each removes the overlay. The rows are read straight from
 * applyContacts, so the page holds no copy and reloads the table to show a change.
 */
#include "Contacts/MISApplyHistoryViewController.h"

#include "Core/Utils.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactUser.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/MISHUD.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

std::shared_ptr<MISApplyHistoryViewController> MISApplyHistoryViewController::create() {
    auto page = platform::ui::create<MISApplyHistoryViewController>();
    page->setTitle("新联系人");
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(page.get(), MISClassConfirmAddContactSucessNotify,
                       weakAction(page, &MISApplyHistoryViewController::confirmAddContactSucess));
    center.addObserver(page.get(), MISClassConfirmAddContactFaildNotify,
                       weakAction(page, &MISApplyHistoryViewController::confirmAddContactFaild));
    auto contacts = MISContactDataHandler::handler();
    std::weak_ptr<MISApplyHistoryViewController> weak = page;
    // The values are ignored, because the rows come from applyContacts itself. The count can
    // change before the view is loaded, when viewDidLoad has not yet set the table, hence the
    // check.
    contacts->applyContactsCount.addObserver(page.get(), [weak](const int64_t&, const int64_t&) {
        auto self = weak.lock();
        if (self && self->isViewLoaded()) self->table()->reloadData();
    });
    // Remembered weakly so that the destructor unregisters from the very object observed here, and
    // skips it if that object has already gone.
    page->observed_ = contacts;
    return page;
}

// Undoes both kinds of registration from create, with the page's pointer as the key in each.
MISApplyHistoryViewController::~MISApplyHistoryViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (auto contacts = observed_.lock()) contacts->applyContactsCount.removeObserver(this);
}

void MISApplyHistoryViewController::viewDidLoad() {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    // The list is 64 points shorter than the screen: a height of 568 gives 504.
    auto list = UITableView::initWithFrame(CGRectMake(0, 0, screen.width(), screen.height() - 64), UITableViewStyle::Plain);
    list->setSeparatorStyle(UITableViewCellSeparatorStyle::SingleLine);
    list->setRowHeight(MISApplyHistoryCell::heithForCell());
    list->setBackgroundColor(UIColor::clearColor());
    list->setDataSource(sharedAs<UITableViewDataSource>(this));
    list->setDelegate(sharedAs<UITableViewDelegate>(this));
    // Set before the base class's viewDidLoad, so that the list made here is already in place when
    // it runs.
    setTable(list);
    MISTableViewController::viewDidLoad();
    // Takes the campus tab's badge away; the page's own observer reloads the list.
    MISContactDataHandler::handler()->applyContactsCount = 0;
}

std::shared_ptr<UIBarButtonItem> MISApplyHistoryViewController::rightBarButtonItem() {
    auto item = Utils::buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonDelete",
                                               "NavigationAndTabBar.bundle/NavigationButtonDeleteHL",
                                               weakAction(this, &MISApplyHistoryViewController::clearApplys));
    item->setAccessibilityLabel("清空");
    return item;
}

// Called by a row whose button has just been disabled. Each way out without an acceptance must
// reload the table, since only refilling the row enables the button again.
void MISApplyHistoryViewController::clickedButtonWithObj(const std::shared_ptr<MISContactUser>& contact) {
    if (!contact) return;
    auto session = MISMessageHandler::handler();
    if (!session->isConnected()) {
        // No reply would come to take an overlay away: say so, and give the button back.
        Utils::showFailedWithMessage("没有连接网络");
        table()->reloadData();
        return;
    }
    MISHUD::showWait(*this);
    // The request may outlast the page; the weak pointer lets the callback find that out and do
    // nothing.
    std::weak_ptr<MISApplyHistoryViewController> weak =
        std::static_pointer_cast<MISApplyHistoryViewController>(shared_from_this());
    // One acceptWait_ serves all rows, and the two notification handlers compare against it to
    // recognise the answer. The callback handles only a request that got none, and gives the
    // button back as a failure does.
    session->addContactConfirm(contact->contactRelaID, acceptWait_, [weak] {
        auto self = weak.lock();
        if (!self) return;
        MISHUD::hideWait(*self);
        Utils::showFailedWithMessage(kAcceptLostText);
        if (self->isViewLoaded()) self->table()->reloadData();
    });
}

void MISApplyHistoryViewController::clearApplys() {
    MISContactDataHandler::handler()->clearFriendApply();
    // Reloads explicitly: viewDidLoad has already set the count to 0, so emptying the list need
    // not change it and the count's observer cannot be relied on here.
    table()->reloadData();
}

void MISApplyHistoryViewController::confirmAddContactSucess() {
    // Only the answer to this page's own acceptance is its.
    if (!MISMessageHandler::handler()->isAnswerTo(acceptWait_)) return;
    acceptWait_.end();
    MISHUD::hideWait(*this);
    // Asks for the contacts anew instead of changing the accepted one here. The table is not
    // reloaded at this point, so the row's button stays disabled until a later refill.
    MISMessageHandler::handler()->syncAllContacts();
}

// The same check as for success keeps an answer to another request from ending this page's wait.
void MISApplyHistoryViewController::confirmAddContactFaild() {
    if (!MISMessageHandler::handler()->isAnswerTo(acceptWait_)) return;
    acceptWait_.end();
    MISHUD::hideWait(*this);
    // The row's button was disabled by the tap: the reload gives it back.
    if (isViewLoaded()) table()->reloadData();
}

int64_t MISApplyHistoryViewController::numberOfRowsInSection(UITableView&, int64_t) {
    return static_cast<int64_t>(MISContactDataHandler::handler()->applyContacts.size());
}

std::shared_ptr<UITableViewCell> MISApplyHistoryViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                     const NSIndexPath& ip) {
    // Null when no row is waiting for reuse or when it is of another type; either way a new cell
    // is made.
    auto cell = std::dynamic_pointer_cast<MISApplyHistoryCell>(
        tableView.dequeueReusableCellWithIdentifier(MISApplyHistoryCell::kReuseIdentifier));
    if (!cell) {
        cell = MISApplyHistoryCell::initWithReuseIdentifier(MISApplyHistoryCell::kReuseIdentifier);
        // Needed only for a new cell, as prepareForReuse leaves the delegate in place.
        cell->setDelegate(sharedAs<MISApplyHistoryCellDelegate>(this));
    }
    const auto& requests = MISContactDataHandler::handler()->applyContacts;
    // The list is shared and may have shrunk since the table asked for the row count. With 3
    // requests, rows 0 to 2 are filled; row 3 would come back unfilled instead of reading past the
    // end.
    if (ip.row >= 0 && static_cast<size_t>(ip.row) < requests.size()) cell->updateCellWithObj(requests[static_cast<size_t>(ip.row)]);
    return cell;
}
