/*
 * Shows a banner strip above a short list of services and leads on to their pages. Each appearance
 * fetches the banners into adInfos_, and the strip then reads its pages from there through the
 * delegate methods. A tapped row goes either to the attendance web page or through the disclaimer
 * to the safe-use page. The school query, with its sheet callback, is a separate path that ends in
 * goLocationPage, and system messages arrive through an observer that lives as long as the page.
 */
#include "Campus/MISSecurityViewController.h"

#include "Campus/MISSafeServiceFlow.h"
#include "Campus/MISSecurityCell.h"
#include "Campus/MISSecurityUseViewController.h"
#include "Campus/MISWebViewController.h"
#include "Core/AppDelegate.h"
#include "Core/MISConfig.h"
#include "Core/MISSetting.h"
#include "Core/MISUMEvent.h"
#include "Core/Utils.h"
#include "Protocol/Chat/MISPushSystemMessageProtocol.h"
#include "Protocol/MISMessageHandler.h"

#include "Platform/NotificationCenter.h"
#include "Platform/sdk/Analytics.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"

#include <iterator>

using namespace platform::ui;

namespace {

// The account that demonstrates the app: it has no child to locate.
constexpr const char* kSecurityDemoPhoneNumber = "13800000000";
// Shared by the header container and the banner strip inside it, so the two keep the same height.
constexpr double kSecurityHeaderHeight = 120;

struct SecurityRow {
    const char* title;
    const char* icon;
};
// The position is the row number. didSelectRowAtIndexPath tests the same numbers 0 and 1, and the
// demo account loses the last row by count alone, so a new order here means changes in both
// places.
constexpr SecurityRow kSecurityRows[] = {{"学生考勤", "CheckIn"}, {"孩子在哪儿", "Location"}};

} // namespace

std::shared_ptr<MISSecurityViewController> MISSecurityViewController::create() {
    auto page = platform::ui::create<MISSecurityViewController>();
    page->setTitle("关爱");
    // Done once the page is held by a shared pointer, which weakAction is given; the raw address
    // is the key by which the destructor removes the entry.
    platform::NotificationCenter::defaultCenter().addObserver(
        page.get(), MISPushSystemMessageNotify, weakAction(page, &MISSecurityViewController::pushSystemMessageNotify));
    return page;
}

MISSecurityViewController::~MISSecurityViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// ---- Screen ----------------------------------------------------------------------------------------

void MISSecurityViewController::viewDidLoad() {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    // The height leaves out 20 + 44 + 49 = 113 points: a screen 568 high gives a table of 455.
    auto list = UITableView::initWithFrame(CGRect{{0, 0}, {screen.width(), screen.height() - 20 - 44 - 49}},
                                           UITableViewStyle::Plain);
    list->setSeparatorStyle(UITableViewCellSeparatorStyle::SingleLine);
    list->setBackgroundColor(UIColor::clearColor());
    list->setDataSource(sharedAs<UITableViewDataSource>(this));
    list->setDelegate(sharedAs<UITableViewDelegate>(this));
    list->setTableHeaderView(securityHeaderView());
    setTable(list);
    MISTableViewController::viewDidLoad();
    list->setRowHeight(MISSecurityCell::heightForCell());
}

void MISSecurityViewController::viewWillAppear(bool animated) {
    MISTableViewController::viewWillAppear(animated);
    // Asked for at each appearance, not just at load, so the banners are renewed when the user
    // comes back from another page.
    updateHeaderView();
}

std::shared_ptr<UIBarButtonItem> MISSecurityViewController::leftBarButtonItem() {
    // A user id of 0 gets a back item that leads to the login page; with another id the left side
    // has no item from here.
    if (MISSetting::sharedSetting()->userId != 0) return nullptr;
    return Utils::backItemWith(weakAction(this, &MISSecurityViewController::backToLoginView));
}

void MISSecurityViewController::backToLoginView() {
    // The delegate comes as a more general type; if it is not an AppDelegate the cast gives null
    // and the tap does nothing.
    if (auto app = std::dynamic_pointer_cast<AppDelegate>(Utils::appDeletegate())) app->loadLoginPage();
}

// Built at the first call and kept. viewDidLoad and each updateHeaderView get the same view, so
// the banner strip is added to it only once.
std::shared_ptr<UIView> MISSecurityViewController::securityHeaderView() {
    if (!headerView_) {
        const double width = UIScreen::mainScreen()->bounds().width();
        headerView_ = UIView::initWithFrame(CGRect{{0, 0}, {width, kSecurityHeaderHeight}});
        headerView_->addSubview(adScrollView());
    }
    return headerView_;
}

std::shared_ptr<MISAdScrollView> MISSecurityViewController::adScrollView() {
    // Created on demand because both the header and the fetch callback ask for it; they must share
    // one strip, or the reload would reach a view that is not on screen.
    if (!adScrollView_) {
        const double width = UIScreen::mainScreen()->bounds().width();
        adScrollView_ = MISAdScrollView::initWithFrame(CGRect{{0, 0}, {width, kSecurityHeaderHeight}});
        adScrollView_->delegate = sharedAs<MISAdScrollViewDelegate>(this);
        adScrollView_->placeholderImage = UIImage::imageNamed("AdScrollViewBg");
    }
    return adScrollView_;
}

// ---- Banners ---------------------------------------------------------------------------------------

void MISSecurityViewController::updateHeaderView() {
    std::weak_ptr<MISSecurityViewController> weak = sharedAs<MISSecurityViewController>(this);
    // The callback holds the page weakly: if the page is gone when it runs, the reload is dropped.
    // The strip reads adInfos_ only through the delegate methods, hence the reload.
    adInfos_.fetch("QlClient.getAd4", "/getAd4", MISConfig::HttpServer::CareOpenAPI, [weak] {
        if (auto self = weak.lock()) self->adScrollView()->reloadData();
    });
    table()->setTableHeaderView(securityHeaderView());
}

std::optional<int64_t> MISSecurityViewController::numberOfPagesInAdScrollView(MISAdScrollView&) {
    return static_cast<int64_t>(adInfos_.count());
}

std::optional<std::string> MISSecurityViewController::imageURLAtPageIndex(MISAdScrollView&, int64_t index) {
    // A negative index is caught before the cast, which would turn -1 into the largest size_t. The
    // upper bound is left to pictureURL.
    return index < 0 ? std::string() : adInfos_.pictureURL(static_cast<size_t>(index));
}

void MISSecurityViewController::touchedAtPageIndex(MISAdScrollView&, int64_t index) {
    // Both ends are checked, since a touch may carry an index that the current banner list no
    // longer has.
    if (index < 0 || static_cast<size_t>(index) >= adInfos_.count()) return;
    MISBannerList::openPage(adInfos_.pageURL(static_cast<size_t>(index)), navigationController());
}

// ---- Rows ------------------------------------------------------------------------------------------

int64_t MISSecurityViewController::numberOfRowsInSection(UITableView&, int64_t) {
    // The demo account keeps row 0, attendance, and loses row 1, the child's location.
    return MISSetting::sharedSetting()->phoneNumber == kSecurityDemoPhoneNumber ? 1 : 2;
}

std::shared_ptr<UITableViewCell> MISSecurityViewController::cellForRowAtIndexPath(UITableView&, const NSIndexPath& ip) {
    auto cell = MISSecurityCell::create();
    // A row outside the table of titles gets a blank cell, not null.
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= std::size(kSecurityRows)) return cell;
    const auto& row = kSecurityRows[ip.row];
    cell->titleLabel()->setText(row.title);
    cell->iconImageView()->setImage(UIImage::imageNamed(row.icon));
    return cell;
}

void MISSecurityViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    // Cleared first, so that the row is not still highlighted when the user returns from the
    // pushed page.
    tableView.deselectRowAtIndexPath(ip, true);
    if (ip.row == 0) {
        // This limit holds for attendance only; row 1 goes on to the disclaimer for a registered
        // user as well.
        if (MISSetting::sharedSetting()->isRegisterUser)
            Utils::showUnavailableAlertViewForRegisterUser();
        else
            goCheckInPage();
    } else if (ip.row == 1) {
        showStatementPage();
    }
}

void MISSecurityViewController::goCheckInPage() {
    auto page = MISWebViewController::initWithCheckInURLString(MISConfig::checkInPageURL());
    // Must be set before the push, since the navigation controller reads it while pushing.
    page->setHidesBottomBarWhenPushed(true);
    if (auto stack = navigationController()) stack->pushViewController(page, true);
}

// ---- The location service ----------------------------------------------------------------------

void MISSecurityViewController::showStatementPage() {
    // Sent at every tap on the row, also when the disclaimer is hidden and the next page opens at
    // once.
    platform::sdk::Analytics::event(std::string(MISUMEventSafeAlter));
    MISSafeServiceFlow::showStatementThen(*this, weakAction(this, &MISSecurityViewController::goSecurityUsePage));
}

void MISSecurityViewController::goSecurityUsePage() {
    auto page = MISSecurityUseViewController::create();
    page->setHidesBottomBarWhenPushed(true);
    if (auto stack = navigationController()) stack->pushViewController(page, true);
}

void MISSecurityViewController::queryEcCode() {
    std::string ecCode;
    // Only a single school goes on from here. With several, didDismissWithButtonIndex takes over
    // after the choice; with none the query ends without a message, unlike on the safe-use page.
    if (MISSafeServiceFlow::querySchool(sharedAs<UIActionSheetDelegate>(this), ecCode) !=
        MISSafeServiceFlow::SchoolQuery::OneSchool)
        return;
    setUserInfoWithEcCode(ecCode);
    goLocationPage();
}

void MISSecurityViewController::goLocationPage() { MISSafeServiceFlow::goLocationPage(*this); }

void MISSecurityViewController::didDismissWithButtonIndex(UIActionSheet& sheet, int64_t buttonIndex) {
    auto ecCode = MISSafeServiceFlow::chosenEcCode(sheet, buttonIndex);
    // An empty code still goes on; only nullopt, meaning no school was picked, stops here.
    if (!ecCode) return;
    setUserInfoWithEcCode(*ecCode);
    goLocationPage();
}

void MISSecurityViewController::pushSystemMessageNotify(const platform::Notification& notification) {
    // The page has no place for system messages; it only measures the content.
    const auto* body = std::any_cast<std::shared_ptr<MISPushSystemMessageProtocol>>(&notification.object);
    // The pointer form of any_cast gives null for another content type instead of throwing. The
    // shared pointer inside can be null too, so both are tested, the outer one first.
    if (body && *body) (void)(*body)->notify_content.size();
}

// These four accept their calls and change nothing: the page keeps no device locations, unread
// count or EC code, so a chosen school has no effect beyond goLocationPage.
void MISSecurityViewController::finishLoadAllDeviceLocation(const std::any&) {}
void MISSecurityViewController::finishLoadLocation(const std::any&, const std::any&) {}
void MISSecurityViewController::updateUnreadSafeMessageCount(int64_t) {}
void MISSecurityViewController::setUserInfoWithEcCode(const std::string&) {}
