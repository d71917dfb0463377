/*
 * Runs the campus tab: a one-row table with a banner carousel as its header and the shortcut grid
 * as its row. Every appearance asks for the banners again, and an accepted reply reloads the
 * carousel. A tap in the grid arrives at selectShortcut, which opens a page or shows a message.
 * The observed count of contact requests drives the badges. The phone-book entries may ask the
 * server first; the answer returns as a notification, checked against subscribeWait_ before a page
 * is chosen.
 */
#include "Campus/MISCampusViewController.h"

#include "Campus/MISCampusShortcutView.h"
#include "Campus/MISScoreMallViewController.h"
#include "Campus/MISSecurityViewController.h"
#include "Campus/MISWXWebViewController.h"
#include "Campus/MISWebViewController.h"
#include "Contacts/MISContactsViewController.h"
#include "Contacts/MISGroupsListViewController.h"
#include "Contacts/MISPhoneBookClassListViewController.h"
#include "Contacts/MISPhoneBookViewController.h"
#include "Core/MISConfig.h"
#include "Core/MISSetting.h"
#include "Core/MISUMEvent.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactPublic.h"
#include "Data/Forum/MISNoticeDataHandler.h"
#include "Forum/MISClassViewController.h"
#include "Lamp/MISEyeLightViewController.h"
#include "Messaging/MISRedPointView.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/MISNetworkMonitor.h"
#include "Protocol/PhoneBook/MISUserGetSubscribeStateProtocol.h"
#include "Shell/MISHUD.h"
#include "Shell/MISMainViewController.h"

#include "Platform/NotificationCenter.h"
#include "Platform/sdk/Analytics.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITabBar.h"
#include "Platform/ui/UITabBarItem.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

namespace {
constexpr const char* kCampusTitle = "校园";
// Used for the header and for the carousel inside it, so the two stay equally high.
constexpr double kCampusHeaderHeight = 120;
constexpr const char* kCampusBannerPlaceholder = "AdScrollViewBg";
constexpr const char* kCampusSchoolPhonePath = "/QlSendMesHtml5/phone/openSchoolPhone.action?mobile=";
constexpr const char* kCampusHelpGuardMessage = "应用开发中敬请期待";

double campusScreenWidth() { return UIScreen::mainScreen()->bounds().width(); }

// Joins the two parts as they are, with no separator added; the paths passed in this class begin
// with a slash.
std::string campusWebPage(MISConfig::HttpServer server, const std::string& path) {
    return MISConfig::httpServerURL(server) + path;
}

void campusEvent(std::string_view event) { platform::sdk::Analytics::event(std::string(event)); }
} // namespace

// The setup is done here and not in a constructor because addKVO and the shortcut grid call
// shared_from_this, which works only once a shared_ptr owns the page.
std::shared_ptr<MISCampusViewController> MISCampusViewController::create() {
    auto page = platform::ui::create<MISCampusViewController>();
    page->setTitle(kCampusTitle);
    // Has to come before updateNewContact below, which builds the shortcut grid and takes its
    // height from shortcutViewRows_.
    page->initWithSetting();
    page->addKVO();
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(page.get(), MISUserGetSubscribeStateNotify,
                       weakAction(page, &MISCampusViewController::updatePhoneBookState));
    center.addObserver(page.get(), MISUserGetSubscribeStateErrorNotify,
                       weakAction(page, &MISCampusViewController::dismissLoadingWithNotification));
    // Requests stored by an earlier run are pending already: show them now rather than at
    // the count's first change.
    page->updateNewContact();
    return page;
}

// The observers are registered under this page's address, so they are removed before that address
// stops being valid.
MISCampusViewController::~MISCampusViewController() {
    removeKVO();
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void MISCampusViewController::initWithSetting() {
    // Six items or seven, the grid is two rows high for either kind of account.
    shortcutViewRows_ = 2;
}

// The handler observed is remembered weakly, so removeKVO detaches from that same object and does
// nothing if it is already gone. The callback holds the page weakly too, so observing does not
// keep the page alive.
void MISCampusViewController::addKVO() {
    auto contacts = MISContactDataHandler::handler();
    observedContacts_ = contacts;
    std::weak_ptr<MISCampusViewController> weak = std::static_pointer_cast<MISCampusViewController>(shared_from_this());
    contacts->applyContactsCount.addObserver(this, [weak](const int64_t&, const int64_t&) {
        if (auto self = weak.lock()) self->updateNewContact();
    });
}

void MISCampusViewController::removeKVO() {
    if (auto contacts = observedContacts_.lock()) contacts->applyContactsCount.removeObserver(this);
}

// ---- Screen -------------------------------------------------------------------------------------

void MISCampusViewController::viewDidLoad() {
    auto list = UITableView::initWithFrame(tableRect(), UITableViewStyle::Grouped);
    list->setSeparatorStyle(UITableViewCellSeparatorStyle::SingleLine);
    list->setBackgroundView(nullptr);
    list->setBackgroundColor(UIColor::clearColor());
    // One table row holds the whole grid, a quarter of the screen width for each grid row: 375 *
    // 0.25 * 2 = 187.5 points. The same formula sizes the frame in shortcutView, and the two must
    // change together.
    list->setRowHeight(campusScreenWidth() * 0.25 * static_cast<double>(shortcutViewRows_));
    list->setDataSource(sharedAs<UITableViewDataSource>(this));
    list->setDelegate(sharedAs<UITableViewDelegate>(this));
    list->setTableHeaderView(headerView());
    setTable(list);
    MISTableViewController::viewDidLoad();
    table()->reloadData();
}

void MISCampusViewController::viewWillAppear(bool animated) {
    MISTableViewController::viewWillAppear(animated);
    // The reply usually comes after the page is on screen, so the carousel shows the banners it
    // already has until then.
    updateHeaderView();
}

std::shared_ptr<UIBarButtonItem> MISCampusViewController::leftBarButtonItem() { return nullptr; }

bool MISCampusViewController::canDragBack() { return false; }

// The badge belongs to the item, so a replaced item needs the current count written to it again.
void MISCampusViewController::setTabBarItem(const std::shared_ptr<UITabBarItem>& item) {
    MISTableViewController::setTabBarItem(item);
    updateNewContact();
}

// With contact requests pending, choosing the tab scrolls the list back to its top. The table is
// set in viewDidLoad, hence the test that the view is loaded before it is used.
void MISCampusViewController::didSelectTabBar() {
    if (MISContactDataHandler::handler()->applyContactsCount.get() > 0 && isViewLoaded())
        table()->setContentOffset(CGPointMake(0, 0), true);
}

CGRect MISCampusViewController::tableRect() {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    // Takes 113 points off the screen's height: 554 remain of 667.
    return CGRectMake(0, 0, screen.width(), screen.height() - 20 - 44 - 49);
}

std::shared_ptr<UIView> MISCampusViewController::headerView() {
    if (!headerView_) {
        headerView_ = UIView::initWithFrame(CGRectMake(0, 0, campusScreenWidth(), kCampusHeaderHeight));
        headerView_->addSubview(adScrollView());
    }
    return headerView_;
}

// Either the header or an arriving banner reply may be the first to ask for the carousel; both get
// the same object, so a reply taken in before the header exists is not lost.
std::shared_ptr<MISAdScrollView> MISCampusViewController::adScrollView() {
    if (!adScrollView_) {
        adScrollView_ = MISAdScrollView::initWithFrame(CGRectMake(0, 0, campusScreenWidth(), kCampusHeaderHeight));
        adScrollView_->delegate = sharedAs<MISAdScrollViewDelegate>(this);
        adScrollView_->placeholderImage = UIImage::imageNamed(kCampusBannerPlaceholder);
    }
    return adScrollView_;
}

// The first call comes from updateNewContact during create, before the view is loaded. The grid is
// then kept for the page's lifetime, and with it the choice of items made at that moment.
std::shared_ptr<MISCampusShortcutView> MISCampusViewController::shortcutView() {
    if (!shortcutView_) {
        const double width = campusScreenWidth();
        shortcutView_ = MISCampusShortcutView::initWithFrame(
            CGRectMake(0, 0, width, width * 0.25 * static_cast<double>(shortcutViewRows_)));
        // The page owns the grid and the grid keeps this block, so a strong pointer here would
        // form a cycle and neither would be freed.
        std::weak_ptr<MISCampusViewController> weak =
            std::static_pointer_cast<MISCampusViewController>(shared_from_this());
        shortcutView_->setSelectBlock([weak](int64_t index) {
            if (auto self = weak.lock()) self->selectShortcut(index);
        });
    }
    return shortcutView_;
}

std::shared_ptr<MISRedPointView> MISCampusViewController::notifyView() {
    if (!notifyView_) {
        notifyView_ = MISRedPointView::initForTabBar();
        const CGSize size = notifyView_->bounds().size;
        // Five eighths of the width is the centre of the third of four equal parts. The dot starts
        // 10 points to the right of it, at x = 210 on a 320-point screen.
        notifyView_->setFrame(CGRectMake(campusScreenWidth() * 5 / 8 + 10, 2.5, size.width, size.height));
    }
    // The main tab bar may not be there yet when the tab is made: the dot joins it as
    // soon as it is.
    if (!notifyView_->superview())
        if (auto main = Utils::mainViewController()) main->tabBar()->addSubview(notifyView_);
    return notifyView_;
}

// ---- List ---------------------------------------------------------------------------------------

int64_t MISCampusViewController::numberOfRowsInSection(UITableView&, int64_t) { return 1; }

std::shared_ptr<UITableViewCell> MISCampusViewController::cellForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return customGridViewCell();
}

// Makes a new cell at each call, but the grid inside is the one kept by shortcutView. Adding it to
// the new cell takes it out of the previous one, so a reload keeps its items and badges.
std::shared_ptr<UITableViewCell> MISCampusViewController::customGridViewCell() {
    auto cell = platform::ui::create<UITableViewCell>(UITableViewCellStyle::Default, std::string());
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    cell->contentView()->addSubview(shortcutView());
    return cell;
}

// Counts can change before the view is loaded, as they may during create, when there is no table
// to reload yet.
void MISCampusViewController::reloadIfLoaded() {
    if (isViewLoaded()) table()->reloadData();
}

// ---- Carousel and banners -----------------------------------------------------------------------

std::optional<int64_t> MISCampusViewController::numberOfPagesInAdScrollView(MISAdScrollView&) {
    return static_cast<int64_t>(adInfos_.count());
}

std::optional<std::string> MISCampusViewController::imageURLAtPageIndex(MISAdScrollView&, int64_t index) {
    // A negative index becomes a very large size_t, fails the list's range test and yields an
    // empty string.
    return adInfos_.pictureURL(static_cast<size_t>(index));
}

void MISCampusViewController::touchedAtPageIndex(MISAdScrollView&, int64_t index) {
    MISBannerList::openPage(adInfos_.pageURL(static_cast<size_t>(index)), navigationController());
}

void MISCampusViewController::fetchCampusAdScrollView() {
    std::weak_ptr<MISCampusViewController> weak = std::static_pointer_cast<MISCampusViewController>(shared_from_this());
    // The block runs on the main loop, and only when the records were replaced, so it can reload
    // the carousel directly. After a failed request the pictures stay as they are.
    adInfos_.fetch("QlClient.getAd2", "/getAd2", MISConfig::HttpServer::OpenAPI, [weak] {
        if (auto self = weak.lock()) self->adScrollView()->reloadData();
    });
}

// Takes in a reply's text without sending a request; a rejected reply causes no reload.
void MISCampusViewController::takeBannerReply(const std::string& reply) {
    if (adInfos_.takeReply(reply)) adScrollView()->reloadData();
}

void MISCampusViewController::updateHeaderView() {
    fetchCampusAdScrollView();
    if (isViewLoaded()) table()->setTableHeaderView(headerView());
}

// ---- Shortcuts ----------------------------------------------------------------------------------

void MISCampusViewController::selectShortcut(int64_t index) {
    // Cases 1 to 6 record an analytics event before they act, while 7 to 9 record none. The grid
    // leaves out the tags 1007 and 1009, so its taps do not produce 7 or 9. An unknown index does
    // nothing.
    switch (index) {
    case 1:
        // A self-registered account has no attendance: the refusal, and no event.
        if (MISSetting::sharedSetting()->isRegisterUser) {
            Utils::showUnavailableAlertViewForRegisterUser();
            return;
        }
        campusEvent(MISUMEventSchoolyardAttendance);
        goCheckInPage();
        return;
    case 2:
        campusEvent(MISUMEventSchoolyardContacts);
        goContactPage();
        return;
    case 3:
        campusEvent(MISUMEventSchoolyardPublicoffice);
        goPublicAccountPage();
        return;
    case 4:
        campusEvent(MISUMEventSchoolyardHilight);
        goEyeLight();
        return;
    case 5:
        campusEvent(MISUMEventSchoolyardMdm);
        goHelpGuard();
        return;
    case 6:
        campusEvent(MISUMEventSchoolyardRecommend);
        goRecommend();
        return;
    case 7: goOmnipotentCard(); return;
    case 8: goMall(); return;
    case 9: goNutritiousFood(); return;
    default: return;
    }
}

// The flag is set before the push because the navigation controller reads it while pushing; set
// later, the tab bar would stay visible. Without a navigation controller nothing is shown.
void MISCampusViewController::push(const std::shared_ptr<UIViewController>& page) {
    page->setHidesBottomBarWhenPushed(true);
    if (auto stack = navigationController()) stack->pushViewController(page, true);
}

// The common way to the web-app browser with its action button. The card page passes false for
// hasUserInfo, the other callers in this class true.
void MISCampusViewController::pushBrowser(const std::string& url, bool hasUserInfo) {
    auto page = MISWXWebViewController::initWithURL(url, hasUserInfo);
    page->setShowActionButton(true);
    push(page);
}

void MISCampusViewController::goCheckInPage() {
    push(MISWebViewController::initWithCheckInURLString(MISConfig::checkInPageURL()));
}

void MISCampusViewController::goContactPage() { push(MISContactsViewController::create()); }

void MISCampusViewController::goPublicAccountPage() {
    auto contacts = MISContactDataHandler::handler();
    // The vector is built from the account collection's iterators, which turns each entry into a
    // pointer to the base type. The sort receives this copy, not the handler's own collection.
    push(MISGroupsListViewController::initWithGroups(
        contacts->GetSortedContacts(std::vector<std::shared_ptr<MISContactBase>>(contacts->publicAccounts.begin(),
                                                                                 contacts->publicAccounts.end())),
        1));
}

void MISCampusViewController::goEyeLight() { push(MISEyeLightViewController::create()); }

// Shows a message on this page and pushes nothing.
void MISCampusViewController::goHelpGuard() { MISHUD::showErrorMessage(*this, kCampusHelpGuardMessage); }

void MISCampusViewController::goRecommend() {
    pushBrowser(campusWebPage(MISConfig::HttpServer::EduCloudWeb, "/classInfo/getUserClassList"), true);
}

void MISCampusViewController::goOmnipotentCard() { pushBrowser(campusWebPage(MISConfig::HttpServer::CardWeb, "/"), false); }

void MISCampusViewController::goMall() { push(MISScoreMallViewController::create()); }

void MISCampusViewController::goNutritiousFood() {
    pushBrowser(campusWebPage(MISConfig::HttpServer::EduCloudWeb, "/mealController/mealList"), true);
}

// ---- Badges -------------------------------------------------------------------------------------

void MISCampusViewController::updateNewContact() {
    // A count of 3 puts "3" on the tab, and zero or less removes the badge. The dot is hidden
    // whatever the count is, and the grid receives the plain number, zero included.
    const int64_t count = MISContactDataHandler::handler()->applyContactsCount.get();
    tabBarItem()->setBadgeValue(count > 0 ? std::optional<std::string>(std::to_string(count)) : std::nullopt);
    notifyView()->setHidden(true);
    shortcutView()->setBadgeValue(count, 1);
    reloadIfLoaded();
}

void MISCampusViewController::updateUnReadCount() {
    // Contact requests come first: 2 requests give the badge "2" whatever the notices say. Without
    // requests, 5 unread notices with 3 unread comment notices give "3", and 5 with none give the
    // dot alone. With no unread notices both are cleared, even if the comment count is above zero.
    // updateNewContact writes the same badge and dot, so the method that ran last decides what is
    // seen.
    const int64_t requests = MISContactDataHandler::handler()->applyContactsCount.get();
    auto notices = MISNoticeDataHandler::handler();
    std::optional<std::string> badge;
    bool dot = false;
    if (requests > 0) badge = std::to_string(requests);
    else if (notices->unReadNoticeCount.get() <= 0) badge = std::nullopt;
    else if (notices->unReadCommentNoticeCount.get() > 0) badge = std::to_string(notices->unReadCommentNoticeCount.get());
    else dot = true;
    tabBarItem()->setBadgeValue(badge);
    notifyView()->setHidden(!dot);
    reloadIfLoaded();
}

// ---- Entries nothing on the screen reaches ------------------------------------------------------

void MISCampusViewController::goSchoolLibrary() {
    push(MISWebViewController::initWithURLString(campusWebPage(MISConfig::HttpServer::ReadingWeb, "/hy/userLoginHyServlet")));
}

void MISCampusViewController::goSecurityPage() { push(MISSecurityViewController::create()); }

void MISCampusViewController::goClassCircle() {
    campusEvent(MISUMEventSchoolyardForum);
    push(MISClassViewController::create());
}

void MISCampusViewController::goResourceCloud() {
    push(MISWebViewController::initWithURLString(
        campusWebPage(MISConfig::HttpServer::ResourceCloudWeb, "/apps/growup/Index/ziyuanyun")));
}

void MISCampusViewController::goKeepOnLearn() {
    push(MISWebViewController::initWithURLString(campusWebPage(MISConfig::HttpServer::LearnWeb, "/")));
}

void MISCampusViewController::goClassPhonebookPage() {
    campusEvent(MISUMEventSchoolyardClassBook);
    goPhonebookPage(kClassPhoneBook);
}

void MISCampusViewController::goCampusPhonebookPage() {
    campusEvent(MISUMEventSchoolyardSchoolBook);
    goPhonebookPage(kCampusPhoneBook);
}

// Opens one of the two phone books, as a native page for a subscriber and as a web page otherwise.
// With a network status other than 0 the server is asked, and updatePhoneBookState finishes the
// work when the answer arrives. With status 0 the stored hasOrderedPB flag decides at once.
void MISCampusViewController::goPhonebookPage(int64_t bookType) {
    if (MISNetworkMonitor::currentNetworkStatus() != 0) {
        MISHUD::showWait(*this);
        // The chosen book is noted before the question is sent, because updatePhoneBookState picks
        // the page from this field and not from the answer.
        pbSelectType_ = bookType;
        // The answer may be lost after the page has gone, so the callback checks that the page
        // still exists before showing the error.
        std::weak_ptr<MISCampusViewController> weak = std::static_pointer_cast<MISCampusViewController>(shared_from_this());
        MISMessageHandler::handler()->queryUserGetSubscribeStateWithSynType(1, subscribeWait_, [weak] {
            if (auto self = weak.lock()) MISHUD::showErrorMessage(*self, kPhoneBookLostText);
        });
        return;
    }
    const bool ordered = MISSetting::sharedSetting()->hasOrderedPB;
    if (bookType == kClassPhoneBook) ordered ? showClassPhonebook() : showClassHTML();
    else ordered ? showCampusPhonebook() : showCampusHTML();
}

void MISCampusViewController::updatePhoneBookState(const platform::Notification& note) {
    // Only the answer to this page's own question is its.
    if (!MISMessageHandler::handler()->isAnswerTo(subscribeWait_)) return;
    subscribeWait_.end();
    MISHUD::hideWait(*this);
    // This form of any_cast gives null for a payload of another type and does not throw. A wrong
    // type, a null pointer and any userStatus other than 1 all count as not subscribed and lead to
    // the web page.
    const auto* state = std::any_cast<std::shared_ptr<MISUserGetSubscribeStateProtocol>>(&note.object);
    const bool subscribed = state && *state && (*state)->userStatus == 1;
    if (pbSelectType_ == kClassPhoneBook) subscribed ? showClassPhonebook() : showClassHTML();
    else subscribed ? showCampusPhonebook() : showCampusHTML();
}

// The failing counterpart of updatePhoneBookState: it makes the same check, ends the wait and
// takes the indicator down, but opens no page. A payload that is not a string gives an empty
// message.
void MISCampusViewController::dismissLoadingWithNotification(const platform::Notification& note) {
    if (!MISMessageHandler::handler()->isAnswerTo(subscribeWait_)) return;
    subscribeWait_.end();
    MISHUD::hideWait(*this);
    const auto* text = std::any_cast<std::string>(&note.object);
    MISHUD::showErrorMessage(*this, text ? *text : std::string());
}

void MISCampusViewController::showClassPhonebook() { push(MISPhoneBookClassListViewController::create()); }

void MISCampusViewController::showCampusPhonebook() { push(MISPhoneBookViewController::initTitle("校园电话本", 2)); }

// The path ends in "mobile=", so the account's phone number is appended directly as the value of
// that parameter.
void MISCampusViewController::showClassHTML() {
    push(MISWebViewController::initWithURLString(campusWebPage(MISConfig::HttpServer::AdminWeb, kCampusSchoolPhonePath) +
                                                 MISSetting::sharedSetting()->phoneNumber));
}

// Without a subscription both books lead to the same web page, so the choice kept in pbSelectType_
// makes a difference only for subscribers.
void MISCampusViewController::showCampusHTML() { showClassHTML(); }

void MISCampusViewController::requestWebViewWithURL(const std::string& urlString) { pushBrowser(urlString, true); }
