/*
 * Lists the teacher's phone-book classes in a table and pushes a contacts page for the one tapped.
 * Both the list and a class's entries come from the local store when their day stamp is today's,
 * and otherwise through askForBook, whose answer returns as a notification to updateUI or, when
 * refused, to dismissLoadingWithNotification. The two kinds of request share one wait, loadWait_,
 * which decides whether an answer belongs to this page. Entries must also match currentPBClassId,
 * so a tap has to record the class before asking for its book.
 */
#include "Contacts/MISPhoneBookClassListViewController.h"

#include "Contacts/MISPhoneBookConsentPanel.h"
#include "Contacts/MISPhoneBookDay.h"
#include "Contacts/MISPhoneBookViewController.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISClassInfo.h"
#include "Data/Contacts/MISPhoneBookContact.h"
#include "Data/Contacts/MISPhonebookHandler.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/MISNetworkMonitor.h"
#include "Protocol/PhoneBook/MISTeacherClassPhoneBookProtocol.h"
#include "Shell/MISHUD.h"

#include <any>

using namespace platform::ui;

namespace {
// Tells apart the two answers that share one notification: type 1 carries the class list, and
// another type is handled as one class's entries.
constexpr int64_t kClassListReplyType = 1;
}

std::shared_ptr<MISPhoneBookClassListViewController> MISPhoneBookClassListViewController::create() {
    auto page = platform::ui::create<MISPhoneBookClassListViewController>();
    page->setTitle("班级电话本");
    return page;
}

// Covers a page destroyed while still registered, since the observers are keyed by this object's
// address.
MISPhoneBookClassListViewController::~MISPhoneBookClassListViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// ---- Screen -------------------------------------------------------------------------------------

void MISPhoneBookClassListViewController::viewDidLoad() {
    MISViewController::viewDidLoad();
    view()->addSubview(classTable());
    showRemindAlertView();
}

// Runs at each appearance, so coming back from a pushed book registers the observers again and
// loads the list anew.
void MISPhoneBookClassListViewController::viewDidAppear(bool animated) {
    MISViewController::viewDidAppear(animated);
    auto& center = platform::NotificationCenter::defaultCenter();
    auto self = std::static_pointer_cast<MISPhoneBookClassListViewController>(shared_from_this());
    center.addObserver(this, MISTeacherClassPhoneBookNotify, weakAction(self, &MISPhoneBookClassListViewController::updateUI));
    center.addObserver(this, MISTeacherClassPhoneBookErrorNotify,
                       weakAction(self, &MISPhoneBookClassListViewController::dismissLoadingWithNotification));
    // Comes after both registrations, so that neither a reply nor a refusal can be posted before
    // someone listens.
    requestPhoneBook();
}

void MISPhoneBookClassListViewController::viewDidDisappear(bool animated) {
    MISViewController::viewDidDisappear(animated);
    // One call drops both observers, because both were added under this same key.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<UIBarButtonItem> MISPhoneBookClassListViewController::rightBarButtonItem() {
    auto item = Utils::buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonRefresh",
                                               "NavigationAndTabBar.bundle/NavigationButtonRefreshHL",
                                               weakAction(this, &MISPhoneBookClassListViewController::reLoad));
    item->setAccessibilityLabel("刷新");
    return item;
}

// Built on the first call and cached. The height is the screen's less 64, so a screen 667 points
// high gives a table of 603.
const std::shared_ptr<UITableView>& MISPhoneBookClassListViewController::classTable() {
    if (classTable_) return classTable_;
    const CGRect screen = UIScreen::mainScreen()->bounds();
    classTable_ = UITableView::initWithFrame(CGRect{{0, 0}, {screen.width(), screen.height() - 64}}, UITableViewStyle::Grouped);
    classTable_->setSeparatorStyle(UITableViewCellSeparatorStyle::SingleLine);
    classTable_->setBackgroundColor(UIColor::clearColor());
    classTable_->setRowHeight(kRowHeight);
    classTable_->setDataSource(sharedAs<UITableViewDataSource>(this));
    classTable_->setDelegate(sharedAs<UITableViewDelegate>(this));
    return classTable_;
}

// The page owns the panel and reuses it. The panel's own handlers hold it only weakly, so it has
// to be kept here for its buttons to work.
const std::shared_ptr<MISPhoneBookConsentPanel>& MISPhoneBookClassListViewController::consentPanel() {
    if (!consentPanel_) consentPanel_ = MISPhoneBookConsentPanel::create();
    return consentPanel_;
}

void MISPhoneBookClassListViewController::showRemindAlertView() { consentPanel()->showRemindAlertView(view()); }

// ---- Loading ------------------------------------------------------------------------------------

void MISPhoneBookClassListViewController::requestPhoneBook() {
    // With today's stamp the rows come straight from the store, with no overlay and no request;
    // otherwise the list is asked for and updateUI fills it in later.
    if (MISPhoneBookDay::isBookOfDay(MISPhoneBookDay::kClassListKey, MISPhoneBookDay::today())) {
        pbClasses = MISPhonebookHandler::handler()->getAllTeacherPBClasses();
        classTable()->reloadData();
        return;
    }
    askForBook(MISPhoneBookDay::kClassListKey);
}

// Skips the day stamp, unlike requestPhoneBook. The rows on screen stay as they are until updateUI
// replaces pbClasses.
void MISPhoneBookClassListViewController::reLoad() {
    if (MISNetworkMonitor::currentNetworkStatus() == 0) {
        MISHUD::showErrorMessage(*this, "没有连接网络");
        return;
    }
    askForBook(MISPhoneBookDay::kClassListKey);
}

// Serves both requests: kClassListKey asks for the list, a class's own id for its entries. The
// overlay goes up first and is taken down by updateUI on a matching reply, or gives way to an
// error message.
void MISPhoneBookClassListViewController::askForBook(int64_t classId) {
    MISHUD::showWait(*this);
    // The callback may run long after the tap, so it holds the page weakly and does nothing once
    // the page is gone.
    std::weak_ptr<MISPhoneBookClassListViewController> weak =
        std::static_pointer_cast<MISPhoneBookClassListViewController>(shared_from_this());
    MISMessageHandler::handler()->requestTeacherClassPhoneBook(classId, loadWait_, [weak] {
        if (auto self = weak.lock()) MISHUD::showErrorMessage(*self, kLoadLostText);
    });
}

void MISPhoneBookClassListViewController::goPhoneBookPageWithContacts(
    const std::vector<std::shared_ptr<MISPhoneBookContact>>& contacts) {
    // Checked here because both paths end in this method, stored entries and a fresh reply alike.
    // With none, no page is pushed and the list stays on screen.
    if (contacts.empty()) {
        MISHUD::showErrorMessage(*this, "您查询的班级没有联系人");
        return;
    }
    auto book = MISPhoneBookViewController::initTitle("班级电话本", static_cast<int64_t>(MISPhonebookTypeCode::TeacherClass));
    // The new page gets its entries, class name and hidden bottom bar before the push, so it is
    // complete when it is shown.
    book->setPbContacts(contacts);
    book->selectedClassName = selectedClassName;
    book->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(book, true);
}

void MISPhoneBookClassListViewController::updateUI(const platform::Notification& notification) {
    // The pointer form of any_cast yields null for a payload of another type instead of throwing,
    // so the next line can turn away both a foreign payload and an empty pointer.
    const auto* reply = std::any_cast<std::shared_ptr<MISTeacherClassPhoneBookProtocol>>(&notification.object);
    if (!reply || !*reply) return;
    // Stamps before the isAnswerTo test; after it, replies this page isn't waiting for would leave
    // without a stamp.
    MISPhoneBookDay::stampReply(notification.object, MISPhoneBookDay::today());
    // Another page's book (or this page's asked before) is stored and stamped, but opens
    // nothing here.
    if (!MISMessageHandler::handler()->isAnswerTo(loadWait_)) return;
    const auto& book = **reply;
    // A list reply needs no class check: it ends the wait, replaces the rows and pushes nothing.
    if (book.type == kClassListReplyType) {
        loadWait_.end();
        MISHUD::hideWait(*this);
        pbClasses = book.classes;
        classTable()->reloadData();
        return;
    }
    // Entries of another class than the one being opened (a request left from before)
    // are stored and stamped, but open nothing.
    if (book.classId != MISSetting::sharedSetting()->currentPBClassId) return;
    // The wait ends only after the class check. If class 7 is being opened and entries of class 5
    // arrive, the method has already returned and the overlay stays up for 7.
    loadWait_.end();
    MISHUD::hideWait(*this);
    pbContacts = book.contacts;
    goPhoneBookPageWithContacts(pbContacts);
}

void MISPhoneBookClassListViewController::dismissLoadingWithNotification(const platform::Notification& notification) {
    // A refusal meant for another wait leaves this page's overlay alone.
    if (!MISMessageHandler::handler()->isAnswerTo(loadWait_)) return;
    loadWait_.end();
    // A payload that isn't a string gives null here, and the message is then shown with empty
    // text.
    const auto* text = std::any_cast<std::string>(&notification.object);
    MISHUD::showErrorMessage(*this, text ? *text : std::string());
}

// ---- Table --------------------------------------------------------------------------------------

int64_t MISPhoneBookClassListViewController::numberOfRowsInSection(UITableView&, int64_t) {
    return static_cast<int64_t>(pbClasses.size());
}

std::optional<double> MISPhoneBookClassListViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return kRowHeight;
}

std::shared_ptr<UITableViewCell> MISPhoneBookClassListViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                           const NSIndexPath& ip) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellId);
    if (!cell) {
        cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, kCellId);
        cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    }
    // The row is checked against the current pbClasses and the entry against null before className
    // is read.
    if (ip.row >= 0 && static_cast<size_t>(ip.row) < pbClasses.size() && pbClasses[static_cast<size_t>(ip.row)])
        cell->textLabel()->setText(
            Utils::shownText(pbClasses[static_cast<size_t>(ip.row)]->className, Utils::kShownLineLength));
    return cell;
}

void MISPhoneBookClassListViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    // With 3 classes, rows 0 to 2 can open; any other row, or a null entry, is ignored before the
    // settings are touched.
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= pbClasses.size() || !pbClasses[static_cast<size_t>(ip.row)]) return;
    const auto& info = *pbClasses[static_cast<size_t>(ip.row)];
    // Has to be set before askForBook, because updateUI compares the reply's classId with it and
    // drops entries of any other class.
    MISSetting::sharedSetting()->currentPBClassId = info.classId;
    // Kept in a member because the entries may arrive later, when goPhoneBookPageWithContacts
    // copies the name into the new page.
    selectedClassName = info.className;
    if (MISPhoneBookDay::isClassOfDay(info.classId, MISPhoneBookDay::today())) {
        // Today's entries are in the store, so the book opens within this tap, without overlay or
        // network.
        pbContacts = MISPhonebookHandler::handler()->getAllTeacherClassPBContactsWithClassId(info.classId);
        goPhoneBookPageWithContacts(pbContacts);
        tableView.deselectRowAtIndexPath(ip, true);
    } else if (MISNetworkMonitor::currentNetworkStatus() != 0) {
        askForBook(info.classId);
        tableView.deselectRowAtIndexPath(ip, true);
    } else {
        MISHUD::showErrorMessage(*this, "没有连接网络");
    }
}
