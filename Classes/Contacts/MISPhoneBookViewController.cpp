/*
 * Shows one of three phone books, picked by bookType, as a searchable table from which people can
 * be called or invited. When the page appears it takes the school or parent-side book from the
 * store if that was downloaded today and asks the server otherwise; a class book is shown with the
 * entries it was given. Replies come as notifications and count only when they answer a wait of
 * this page: loadWait_ for the book, one wait per invitation in invitationsSent_. The book and the
 * search results share the same entry objects.
 */
#include "Contacts/MISPhoneBookViewController.h"

#include "Contacts/MISPhoneBookConsentPanel.h"
#include "Contacts/MISPhoneBookDay.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISPhoneBookContact.h"
#include "Data/Contacts/MISPhonebookHandler.h"
#include "Platform/Bundle.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UTF16.h"
#include "Platform/ui/WeakAction.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/MISNetworkMonitor.h"
#include "Protocol/PhoneBook/MISParentPhoneBookProtocol.h"
#include "Protocol/PhoneBook/MISTeacherClassPhoneBookProtocol.h"
#include "Protocol/PhoneBook/MISTeacherSchoolPhoneBookProtocol.h"
#include "Shell/MISHUD.h"
#include "Store/MISSQLiteHandler.h"

#include <algorithm>
#include <any>

using namespace platform::ui;

namespace {
// Class list and class entries arrive in the same reply type; this value marks the list, which
// ownBookIn must not take for entries.
constexpr int64_t kPhoneBookClassListType = 1;

// bookType is a plain integer, so a value outside the known kinds simply matches none of them.
bool isBook(int64_t bookType, MISPhonebookTypeCode kind) { return bookType == static_cast<int64_t>(kind); }

// "拨打电话给%@" with the name.
std::string phoneBookCallQuestion(const std::string& name) { return "拨打电话给" + name; }
} // namespace

std::shared_ptr<MISPhoneBookViewController> MISPhoneBookViewController::initTitle(const std::string& title,
                                                                                 int64_t bookType) {
    auto page = platform::ui::create<MISPhoneBookViewController>();
    page->setTitle(title);
    // Has to be set before the view loads, since viewDidLoad picks the title and the consent
    // question by it.
    page->bookType = bookType;
    // The class list records the class it opens before it makes the page.
    if (isBook(bookType, MISPhonebookTypeCode::TeacherClass)) page->classId = MISSetting::sharedSetting()->currentPBClassId;
    return page;
}

MISPhoneBookViewController::~MISPhoneBookViewController() {
    // Observers are registered under this page's address, so a page destroyed without having
    // disappeared must still be taken out.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// ---- Screen -------------------------------------------------------------------------------------

void MISPhoneBookViewController::viewDidLoad() {
    MISViewController::viewDidLoad();
    // table() also builds the search bar, as its header. searchController() below then picks up
    // that same bar.
    view()->addSubview(table());
    auto display = searchController();
    display->setDelegate(sharedAs<UISearchDisplayDelegate>(this));
    display->setSearchResultsDataSource(sharedAs<UITableViewDataSource>(this));
    display->setSearchResultsDelegate(sharedAs<UITableViewDelegate>(this));
    if (isBook(bookType, MISPhonebookTypeCode::TeacherClass)) {
        setTitle(selectedClassName);
    } else if (isBook(bookType, MISPhonebookTypeCode::School)) {
        setTitle("校园电话本");
        // Among the three kinds, the school book is the one for which this page asks the consent
        // question.
        showRemindAlertView();
    } else if (isBook(bookType, MISPhonebookTypeCode::ParentClass)) {
        setTitle("班级电话本");
    }
}

void MISPhoneBookViewController::viewDidAppear(bool animated) {
    MISViewController::viewDidAppear(animated);
    auto& center = platform::NotificationCenter::defaultCenter();
    auto self = std::static_pointer_cast<MISPhoneBookViewController>(shared_from_this());
    // Registration is tied to being on screen: added at each appearance, removed at each
    // disappearance. Without the removal, coming back would register the same handlers again.
    for (auto name : {MISTeacherClassPhoneBookNotify, MISTeacherSchoolPhoneBookNotify, MISParentClassPhoneBookNotify})
        center.addObserver(this, name, weakAction(self, &MISPhoneBookViewController::updateUI));
    center.addObserver(this, MISInviteFriendNotify, weakAction(self, &MISPhoneBookViewController::updateInviteState));
    for (auto name : {MISTeacherClassPhoneBookErrorNotify, MISTeacherSchoolPhoneBookErrorNotify,
                      MISParentClassPhoneBookErrorNotify})
        center.addObserver(this, name, weakAction(self, &MISPhoneBookViewController::dismissLoadingWithNotification));
    center.addObserver(this, MISInviteFriendErrorNotify, weakAction(self, &MISPhoneBookViewController::inviteRefused));
    // Comes last, so the observers are already in place when an answer to this request arrives.
    requestPhoneBook();
}

void MISPhoneBookViewController::viewDidDisappear(bool animated) {
    MISViewController::viewDidDisappear(animated);
    // From here on the page hears no replies. The next appearance goes through requestPhoneBook
    // again, which finds a school or parent-side book in the store if another listener stamped it
    // today.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<UIBarButtonItem> MISPhoneBookViewController::rightBarButtonItem() {
    auto item = Utils::buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonRefresh",
                                               "NavigationAndTabBar.bundle/NavigationButtonRefreshHL",
                                               weakAction(this, &MISPhoneBookViewController::reLoad));
    item->setAccessibilityLabel("刷新");
    return item;
}

void MISPhoneBookViewController::updateLeftBarButtonItem() {
    navigationItem()->setLeftBarButtonItem(leftBarButtonItem());
    table()->reloadData();
}

// ---- Views --------------------------------------------------------------------------------------

const std::shared_ptr<UITableView>& MISPhoneBookViewController::table() {
    if (table_) return table_;
    const CGRect screen = UIScreen::mainScreen()->bounds();
    table_ = UITableView::initWithFrame(CGRect{{0, 0}, {screen.width(), screen.height() - 64}}, UITableViewStyle::Grouped);
    table_->setSeparatorStyle(UITableViewCellSeparatorStyle::SingleLine);
    table_->setBackgroundColor(UIColor::clearColor());
    table_->setRowHeight(kRowHeight);
    table_->setDataSource(sharedAs<UITableViewDataSource>(this));
    table_->setDelegate(sharedAs<UITableViewDelegate>(this));
    // table_ is assigned before this call, and searchBar() does not call back into table(), so the
    // lazy getters cannot recurse.
    table_->setTableHeaderView(searchBar());
    return table_;
}

// The table header and the search display controller must share one bar, which is why it is built
// once and kept.
const std::shared_ptr<UISearchBar>& MISPhoneBookViewController::searchBar() {
    if (searchBar_) return searchBar_;
    searchBar_ = UISearchBar::initWithFrame(CGRect{{0, 0}, {UIScreen::mainScreen()->bounds().width(), kSearchBarHeight}});
    searchBar_->sizeToFit();
    searchBar_->setDelegate(sharedAs<UISearchBarDelegate>(this));
    return searchBar_;
}

// Built on first call. isSearchTable reads the member directly instead, so asking about a table
// does not create the controller.
const std::shared_ptr<UISearchDisplayController>& MISPhoneBookViewController::searchController() {
    if (!searchController_)
        searchController_ = UISearchDisplayController::initWithSearchBar(searchBar(), sharedAs<UIViewController>(this));
    return searchController_;
}

const std::shared_ptr<MISPhoneBookConsentPanel>& MISPhoneBookViewController::consentPanel() {
    // Kept by the page rather than made per showing, so the panel outlives its removal from the
    // view while its own save is awaited.
    if (!consentPanel_) consentPanel_ = MISPhoneBookConsentPanel::create();
    return consentPanel_;
}

void MISPhoneBookViewController::showRemindAlertView() { consentPanel()->showRemindAlertView(view()); }

// ---- Loading ------------------------------------------------------------------------------------

void MISPhoneBookViewController::setPbContacts(const Entries& contacts) {
    // Copies the list, not the people: the entries are shared pointers, so a change to one shows
    // wherever the same object is held.
    pbContacts_ = contacts;
    // A null entry counts as an empty pinyin and sorts to the front; equal pinyin keep the order
    // they came in. The comparison is by bytes, so "Zhang" comes before "li".
    std::stable_sort(pbContacts_.begin(), pbContacts_.end(), [](const auto& a, const auto& b) {
        return (a ? a->pinyin : std::string()) < (b ? b->pinyin : std::string());
    });
}

void MISPhoneBookViewController::requestPhoneBook() {
    const bool school = isBook(bookType, MISPhonebookTypeCode::School);
    if (!school && !isBook(bookType, MISPhonebookTypeCode::ParentClass)) {
        // A class book came with its entries.
        table()->reloadData();
        return;
    }
    const int64_t key = school ? MISPhoneBookDay::kSchoolBookKey : MISPhoneBookDay::kParentBookKey;
    // The day stamp decides between store and server. It is written by updateUI when a reply
    // arrives, so the first visit of a phone-book day downloads and later ones read the stored
    // copy.
    if (MISPhoneBookDay::isBookOfDay(key, MISPhoneBookDay::today())) {
        auto stored = MISPhonebookHandler::handler();
        setPbContacts(school ? stored->getAllTeacherSchoolPBContacts() : stored->getAllParentClassPBContacts());
        table()->reloadData();
        return;
    }
    askForBook();
}

void MISPhoneBookViewController::askForBook() {
    // Held weakly, so a request still out does not keep a closed page alive; its loss is then
    // reported to nobody.
    std::weak_ptr<MISPhoneBookViewController> weak =
        std::static_pointer_cast<MISPhoneBookViewController>(shared_from_this());
    auto lost = [weak] {
        if (auto self = weak.lock()) MISHUD::showErrorMessage(*self, kLoadLostText);
    };
    auto session = MISMessageHandler::handler();
    // The wait display goes up before the request, so that an error shown by the lost callback
    // replaces it and not the other way round.
    MISHUD::showWait(*this);
    // The last branch takes whatever is neither of the first two as the parent-side book. Both
    // callers rule out unknown kinds beforehand, and a new caller must do the same.
    if (isBook(bookType, MISPhonebookTypeCode::TeacherClass))
        session->requestTeacherClassPhoneBook(classId, loadWait_, lost);
    else if (isBook(bookType, MISPhonebookTypeCode::School))
        session->requestTeacherSchoolPhoneBook(loadWait_, lost);
    else
        session->requestParentClassPhoneBook(loadWait_, lost);
}

// Refreshing by hand skips the day stamp: the book is downloaded again even if today's copy is in
// the store. It is also the way a class book gets fetched from this page.
void MISPhoneBookViewController::reLoad() {
    if (MISNetworkMonitor::currentNetworkStatus() == 0) {
        MISHUD::showErrorMessage(*this, "没有连接网络");
        return;
    }
    // An unknown kind stops here; askForBook would otherwise request the parent-side book for it.
    if (isBook(bookType, MISPhonebookTypeCode::TeacherClass) || isBook(bookType, MISPhonebookTypeCode::School) ||
        isBook(bookType, MISPhonebookTypeCode::ParentClass))
        askForBook();
}

// Returns a pointer into the reply held by the notification, so it is valid only as long as that
// reply lives and the caller must copy what it keeps. Null means that the reply is not this page's
// book.
const MISPhoneBookViewController::Entries* MISPhoneBookViewController::ownBookIn(
    const platform::Notification& notification) const {
    const std::any& object = notification.object;
    if (isBook(bookType, MISPhonebookTypeCode::TeacherClass)) {
        const auto* reply = std::any_cast<std::shared_ptr<MISTeacherClassPhoneBookProtocol>>(&object);
        // The type test drops the class list, and the id test drops another class: a page for
        // class 7 ignores entries filed under class 9.
        if (reply && *reply && (*reply)->type != kPhoneBookClassListType && (*reply)->classId == classId)
            return &(*reply)->contacts;
    } else if (isBook(bookType, MISPhonebookTypeCode::School)) {
        const auto* reply = std::any_cast<std::shared_ptr<MISTeacherSchoolPhoneBookProtocol>>(&object);
        if (reply && *reply) return &(*reply)->contacts;
    } else if (isBook(bookType, MISPhonebookTypeCode::ParentClass)) {
        const auto* reply = std::any_cast<std::shared_ptr<MISParentPhoneBookProtocol>>(&object);
        if (reply && *reply) return &(*reply)->contacts;
    }
    return nullptr;
}

void MISPhoneBookViewController::updateUI(const platform::Notification& notification) {
    // Done before the checks below, so a book that answers some other request is still recorded as
    // downloaded today.
    MISPhoneBookDay::stampReply(notification.object, MISPhoneBookDay::today());
    // Another page's book (or this page's asked before) is not this page's answer.
    if (!MISMessageHandler::handler()->isAnswerTo(loadWait_)) return;
    const Entries* own = ownBookIn(notification);
    // A reply that passes the wait check but holds another book leaves the wait running and the
    // wait display up.
    if (!own) return;
    // The wait ends before the new entries are shown, so the same request can be neither answered
    // a second time nor reported as lost afterwards.
    loadWait_.end();
    MISHUD::hideWait(*this);
    setPbContacts(*own);
    table()->reloadData();
}

void MISPhoneBookViewController::dismissLoadingWithNotification(const platform::Notification& notification) {
    // Error notifications reach every observing page, so without this check one page would show
    // the failure of another page's request.
    if (!MISMessageHandler::handler()->isAnswerTo(loadWait_)) return;
    loadWait_.end();
    // The notification's object is the text to show when it is a string; with anything else the
    // message is empty.
    const auto* text = std::any_cast<std::string>(&notification.object);
    MISHUD::showErrorMessage(*this, text ? *text : std::string());
}

// ---- Invitations --------------------------------------------------------------------------------

std::string MISPhoneBookViewController::storedInviteTime(const MISPhoneBookContact& contact) const {
    // Each kind of book has its own lookup, and a class book also needs the class id. An unknown
    // kind or a person without a record gives an empty text, which equals no day stamp and so
    // counts as not invited.
    auto store = MISSQLiteHandler::handler();
    std::optional<std::string> day;
    if (isBook(bookType, MISPhonebookTypeCode::TeacherClass))
        day = store->getInviteTimeTeacherClassPBClassId(classId, contact.userId);
    else if (isBook(bookType, MISPhonebookTypeCode::School))
        day = store->getInviteTimeTeacherCampusPBWithContactId(contact.userId);
    else if (isBook(bookType, MISPhonebookTypeCode::ParentClass))
        day = store->getInviteTimePatentClassPBWithContactId(contact.userId);
    return day.value_or(std::string());
}

void MISPhoneBookViewController::inviteButtonSelectedWithCell(const NSIndexPath& indexPath,
                                                             const std::shared_ptr<MISPhoneBookContact>& contact) {
    if (!contact) return;
    // One invitation per person and phone-book day.
    if (storedInviteTime(*contact) == MISPhoneBookDay::today()) return;
    // The alert reports back only a button, so the person is remembered here until
    // clickedButtonAtIndex reads it.
    inviteContact = contact;
    inviteIndexPath = indexPath;
    auto alert = Utils::alertWithTitle("确认邀请开通", "", sharedAs<UIAlertViewDelegate>(this), "取消", {"开通"});
    // Both alerts of this page report to the same delegate method; the tag tells them apart.
    alert->setTag(kTagInvite);
    alert->show();
}

void MISPhoneBookViewController::updateInviteState(const platform::Notification&) {
    // The answer is that of the invitation it answers: the entry it was sent for is
    // marked, whichever entry's alert was opened since.
    auto sent = answeredInvitation();
    if (sent == invitationsSent_.end()) return;
    // Copied out first, because the erase below destroys the record together with its wait and
    // makes the iterator invalid.
    auto contact = sent->entry;
    sent->wait->end();
    invitationsSent_.erase(sent);
    MISHUD::showSucessMessage(*this, "邀请开通成功");
    const std::string day = MISPhoneBookDay::today();
    // The day is kept in two places for two uses: the entry's own field picks the button picture
    // in cellForRowAtIndexPath, and the stored one makes inviteButtonSelectedWithCell refuse a
    // second invitation that day.
    contact->inviteTime = day;
    MISPhonebookHandler::handler()->updateInviteTimeWithContact(contact, classId, day, bookType);
    redrawRowsOf(contact);
}

void MISPhoneBookViewController::redrawRowsOf(const std::shared_ptr<MISPhoneBookContact>& contact) {
    // The invited row may be a search result's: every row showing the entry, in the
    // book and in the results, takes the new state.
    std::vector<std::shared_ptr<UITableView>> tables{table()};
    // The results table is added only while it is on screen; at other times its rows need no
    // redrawing.
    if (searchController()->isShowingResultsInternal()) tables.push_back(searchController()->searchResultsTableView());
    for (const auto& shown : tables) {
        std::vector<NSIndexPath> rows;
        for (const auto& ip : shown->indexPathsForVisibleRows()) {
            auto entry = entryAt(*shown, ip);
            // Matched by userId and not by pointer, so a separate entry object for the same person
            // is redrawn too.
            if (entry && entry->userId == contact->userId) rows.push_back(ip);
        }
        if (!rows.empty()) shown->reloadRowsAtIndexPaths(rows, UITableViewRowAnimation::None);
    }
}

// ---- Search -------------------------------------------------------------------------------------

void MISPhoneBookViewController::filterContentForSearchText(const std::string& searchText) {
    pbSearchContacts_.clear();
    // An empty search gives no results rather than the whole book.
    if (searchText.empty()) return;
    // Text and fields pass through the same folding before they are compared. A match may lie
    // anywhere in a field: "38" finds the number 13800000000. Results keep the order of
    // pbContacts_.
    const std::string needle = UTF16::folded(searchText);
    auto holds = [&](const std::string& field) { return UTF16::folded(field).find(needle) != std::string::npos; };
    for (const auto& entry : pbContacts_)
        if (entry && (holds(entry->pinyin) || holds(entry->username) || holds(entry->mobile)))
            pbSearchContacts_.push_back(entry);
}

void MISPhoneBookViewController::textDidChange(UISearchBar&, const std::string& searchText) {
    // Must precede the reload, since the results table reads its rows from pbSearchContacts_.
    filterContentForSearchText(searchText);
    searchController()->searchResultsTableView()->reloadData();
}

// ---- Table --------------------------------------------------------------------------------------

bool MISPhoneBookViewController::isSearchTable(const UITableView& tableView) const {
    // Two tables share this data source and are told apart by address. Before the search
    // controller exists, any table counts as the book.
    return searchController_ && searchController_->searchResultsTableView().get() == &tableView;
}

std::shared_ptr<MISPhoneBookContact> MISPhoneBookViewController::entryAt(const UITableView& tableView,
                                                                         const NSIndexPath& ip) const {
    const Entries& rows = isSearchTable(tableView) ? pbSearchContacts_ : pbContacts_;
    // A row outside the list gives null instead of reading past its end: with 3 entries, rows 0 to
    // 2 are valid and row 3 is not. The sign is tested before the cast, which would turn -1 into a
    // huge number.
    if (ip.section != 0 || ip.row < 0 || static_cast<size_t>(ip.row) >= rows.size()) return nullptr;
    return rows[static_cast<size_t>(ip.row)];
}

int64_t MISPhoneBookViewController::numberOfRowsInSection(UITableView& tableView, int64_t) {
    return static_cast<int64_t>(isSearchTable(tableView) ? pbSearchContacts_.size() : pbContacts_.size());
}

std::optional<double> MISPhoneBookViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return MISPhoneBookTableViewCell::heightForCell();
}

std::shared_ptr<UITableViewCell> MISPhoneBookViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                  const NSIndexPath& ip) {
    const char* identifier = isSearchTable(tableView) ? kSearchCellId : kCellId;
    auto cell = std::dynamic_pointer_cast<MISPhoneBookTableViewCell>(tableView.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = MISPhoneBookTableViewCell::initWithStyle(UITableViewCellStyle::Default, identifier);
        cell->setAccessoryType(UITableViewCellAccessoryType::None);
        // Set once at creation, since reuse leaves the delegate in place.
        cell->delegate = sharedAs<MISPhoneBookTableViewCellDelegate>(this);
    }
    auto entry = entryAt(tableView, ip);
    // Also reached for a null entry, which numberOfRowsInSection counts: the row stays, without a
    // name or number.
    if (!entry) return cell;

    const bool parentSide = isBook(bookType, MISPhonebookTypeCode::ParentClass);
    // The school book holds teachers throughout, while the parent-side book mixes them with
    // parents and goes by role. A teacher's class book shows parents.
    const bool teacher = isBook(bookType, MISPhonebookTypeCode::School) || (parentSide && entry->role == 1);
    cell->avatarImageView()->setImage(
        UIImage::imageNamed(teacher ? "Login.bundle/PhoneBookIcon_Teacher" : "Login.bundle/PhoneBookIcon_Parent"));
    cell->callImageView()->setImage(UIImage::imageNamed(teacher ? "Login.bundle/Call_Teacher" : "Login.bundle/Call_Parent"));
    cell->nameLabel()->setText(Utils::shownText(entry->username, Utils::kShownLineLength));
    cell->phoneLabel()->setText(entry->mobile);
    // These two travel with a tap on the invite button, so they must be renewed on each fill or a
    // reused cell would invite the previous person.
    cell->indexPath = ip;
    cell->currentContact = entry;

    if (entry->flag == 1) {
        // Nothing here shows the button again for other rows; that relies on prepareForReuse.
        cell->inviteButton()->setHidden(true);
        return cell;
    }
    // A parent on the parent side who does not use the service cannot be called.
    if (parentSide && entry->role == 2)
        cell->callImageView()->setImage(UIImage::imageNamed("Login.bundle/Call_Parent_Invalid"));
    // An unset invite time counts as not invited. A time from an earlier day does too, so the open
    // picture returns once the phone-book day turns.
    const bool invitedToday = entry->inviteTime && *entry->inviteTime == MISPhoneBookDay::today();
    cell->inviteButton()->setImage(
        UIImage::imageNamed(invitedToday ? "Login.bundle/InvitePressed" : "Login.bundle/InviteOpen"), UIControlStateNormal);
    return cell;
}

void MISPhoneBookViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    auto entry = entryAt(tableView, ip);
    if (!entry) return;
    // Remembered for the call alert, whose answer arrives after this method has returned.
    currentPbContact = entry;
    // Same people as those given the invalid call picture in cellForRowAtIndexPath: on the parent
    // side, role 2 with a flag other than 1. Both conditions have to change together.
    if (isBook(bookType, MISPhonebookTypeCode::ParentClass) && entry->role == 2 && entry->flag != 1) {
        tableView.deselectRowAtIndexPath(ip, true);
        return;
    }
    if (MISDeviceCall::deviceCannotCall()) {
        Utils::showAlert("您的设备不能拨打电话");
    } else {
        auto alert = Utils::alertWithTitle("提示", phoneBookCallQuestion(entry->username),
                                           sharedAs<UIAlertViewDelegate>(this), "取消", {"确定"});
        alert->setTag(kTagCall);
        alert->show();
    }
    tableView.deselectRowAtIndexPath(ip, true);
}

void MISPhoneBookViewController::clickedButtonAtIndex(UIAlertView& alertView, int64_t buttonIndex) {
    // Tested before the tags, so cancelling either alert does nothing.
    if (buttonIndex == alertView.cancelButtonIndex()) return;
    if (alertView.tag() == kTagCall) {
        table()->setEditing(false);
        if (currentPbContact) Utils::callPhone(currentPbContact->mobile);
    } else if (alertView.tag() == kTagInvite) {
        if (inviteContact) invite(inviteContact);
    }
}

void MISPhoneBookViewController::invite(const std::shared_ptr<MISPhoneBookContact>& contact) {
    // Recorded before sending, so that the answer or the loss can find it. Several invitations may
    // be out at once, each with its own wait; the wait sits on the heap, so its address holds when
    // erasing a neighbour moves the records.
    invitationsSent_.push_back(Invitation{contact, std::make_unique<MISRequestWait>()});
    MISRequestWait* wait = invitationsSent_.back().wait.get();
    std::weak_ptr<MISPhoneBookViewController> weak =
        std::static_pointer_cast<MISPhoneBookViewController>(shared_from_this());
    // The callback carries the raw wait pointer merely as a key for invitationLost, which compares
    // it and does not read through it. The record may already be gone by then.
    MISMessageHandler::handler()->inviteFriendOpenPhonebookWithContact(contact, 1, *wait, [weak, wait] {
        if (auto self = weak.lock()) self->invitationLost(wait);
    });
}

void MISPhoneBookViewController::invitationLost(const MISRequestWait* wait) {
    auto lost = std::find_if(invitationsSent_.begin(), invitationsSent_.end(),
                             [&](const Invitation& out) { return out.wait.get() == wait; });
    // The invitation was answered or refused already, so there is nothing to report.
    if (lost == invitationsSent_.end()) return;
    invitationsSent_.erase(lost);
    MISHUD::showErrorMessage(*this, kInviteLostText);
}

std::deque<MISPhoneBookViewController::Invitation>::iterator MISPhoneBookViewController::answeredInvitation() {
    auto session = MISMessageHandler::handler();
    // Asks the session about each wait in sending order and gives the first match, or end() when
    // the answer belongs to no invitation of this page. Callers must test for end() before using
    // it.
    return std::find_if(invitationsSent_.begin(), invitationsSent_.end(),
                        [&](const Invitation& out) { return session->isAnswerTo(*out.wait); });
}

void MISPhoneBookViewController::inviteRefused(const platform::Notification& notification) {
    // Only the refusal of an invitation of this page's is its.
    auto refused = answeredInvitation();
    if (refused == invitationsSent_.end()) return;
    refused->wait->end();
    // Neither the entry nor the store is given an invite day here, so the same person can be
    // invited again at once.
    invitationsSent_.erase(refused);
    const auto* text = std::any_cast<std::string>(&notification.object);
    MISHUD::showErrorMessage(*this, text ? *text : std::string());
}
