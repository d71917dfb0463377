/*
 * Runs a fixed settings menu and the sign-out flow. A tapped row goes from didSelectRowAtIndexPath
 * to one of the go methods, which hands a new page to push. The footer button opens a confirmation
 * sheet, whose dismissal comes back through the delegate method and may lead to signOut. The row
 * counts, the titles and the tap handling each spell out the same section and row numbers, so a
 * new row has to be added in all three places.
 */
#include "Shell/Settings/MISSettingViewController.h"

#include "Core/AppDelegate.h"
#include "Core/MISSetting.h"
#include "Core/MISUMEvent.h"
#include "Core/MISUserLoginSetting.h"
#include "Core/Utils.h"
#include "Forum/MISClassViewController.h"
#include "Forum/MISUserPageViewController.h"
#include "Platform/NotificationCenter.h"
#include "Platform/sdk/Analytics.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/Profile/MISUserChildViewController.h"
#include "Shell/Profile/MISUserInfoViewController.h"
#include "Shell/Settings/MISAboutViewController.h"
#include "Shell/Settings/MISGeneralViewController.h"
#include "Shell/Settings/MISPrivateViewController.h"
#include "Shell/Settings/MISRecMsgNotifySettingViewController.h"
#include "Shell/Settings/MISSettingTitleSelectCell.h"
#include "Shell/Settings/MISTeachInfoViewController.h"

using namespace platform::ui;

namespace {
void sendSettingEvent(std::string_view event) { platform::sdk::Analytics::event(std::string(event)); }
} // namespace

std::shared_ptr<MISSettingViewController> MISSettingViewController::create() {
    auto page = platform::ui::create<MISSettingViewController>();
    page->setTitle("设置");
    // The observer is registered under the page's raw pointer, the same key the destructor removes
    // it by. The callback is built from the shared pointer, so the page must already exist as one.
    platform::NotificationCenter::defaultCenter().addObserver(page.get(), MISNotifyLogout,
                                                              weakAction(page, &MISSettingViewController::logoutNotify));
    return page;
}

MISSettingViewController::~MISSettingViewController() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

void MISSettingViewController::logoutNotify(const platform::Notification&) {}

// The button is placed by fixed margins inside a footer 60 high: on a screen 320 wide it is 300 by
// 40, with 10 points left on each side.
std::shared_ptr<UIView> MISSettingViewController::footerView() {
    const double width = UIScreen::mainScreen()->bounds().width();
    auto footer = UIView::initWithFrame(CGRect{{0, 0}, {width, 60}});
    footer->setBackgroundColor(UIColor::clearColor());
    auto button = UIButton::initWithFrame(CGRect{{10, 10}, {width - 20, 40}});
    button->setTitle(std::string("退出登录"), UIControlStateNormal);
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(16));
    button->setBackgroundImage(Utils::buttonRedColorImage(), UIControlStateNormal);
    button->layer().cornerRadius = 5;
    // The corner radius alone does not cut the background image; clipping makes the image follow
    // the rounded corners.
    button->setClipsToBounds(true);
    button->addTarget(weakAction(this, &MISSettingViewController::doLogout), UIControlEventTouchUpInside);
    footer->addSubview(button);
    return footer;
}

// ---- Pushes ------------------------------------------------------------------------------------------

void MISSettingViewController::push(const std::shared_ptr<UIViewController>& page) {
    page->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

// The pages reached from the table send an analytics event before the push; the go methods without
// a row only push.
void MISSettingViewController::goNewMsgNotifyPage() {
    sendSettingEvent(MISUMEventSettingNewMessageAlter);
    push(MISRecMsgNotifySettingViewController::create());
}

void MISSettingViewController::goGeneralPage() {
    sendSettingEvent(MISUMEventSettingGeneral);
    push(MISGeneralViewController::create());
}

void MISSettingViewController::goPrivatePage() {
    sendSettingEvent(MISUMEventSettingPrivacy);
    push(MISPrivateViewController::create());
}

void MISSettingViewController::goAboutPage() {
    sendSettingEvent(MISUMEventSettingAbout);
    push(MISAboutViewController::create());
}

void MISSettingViewController::goUserInfoPage() { push(MISUserInfoViewController::create()); }

// Reads the user id at the moment of the call, so the page is for whoever is signed in then.
void MISSettingViewController::goUserHomePage() {
    push(MISUserPageViewController::initWithUserId(MISSetting::sharedSetting()->userId));
}

void MISSettingViewController::goUserChildPage() { push(MISUserChildViewController::create()); }

void MISSettingViewController::goTeachInfoPage() { push(MISTeachInfoViewController::create()); }

void MISSettingViewController::goForumPage() { push(MISClassViewController::create()); }

// ---- Sign-out --------------------------------------------------------------------------------------------

void MISSettingViewController::doLogout() {
    // This only opens the sheet and returns. The answer arrives later in
    // didDismissWithButtonIndex, with this page as the sheet's delegate.
    auto sheet = Utils::sheetWithTitle("确定退出登录？", sharedAs<UIActionSheetDelegate>(this), std::string("取消"),
                                       std::string("确定"));
    sheet->setTag(kLogoutSheet);
    sheet->showInView(view());
}

void MISSettingViewController::didDismissWithButtonIndex(UIActionSheet& sheet, int64_t buttonIndex) {
    // Button 0 is the confirming one. The tag check keeps the dismissal of a sheet with another
    // tag from signing the user out.
    if (sheet.tag() == kLogoutSheet && buttonIndex == 0) signOut();
}

void MISSettingViewController::signOut() {
    // The page goes with the old root page: keep it until the end.
    auto keep = shared_from_this();
    // The event goes out before the account state is reset, and the sign-in page is loaded last,
    // once the account is signed out.
    sendSettingEvent(MISUMEventSettingExit);
    MISUserLoginSetting::sharedSetting()->resetAndClearDB();
    MISSetting::sharedSetting()->logout();
    if (auto app = std::dynamic_pointer_cast<AppDelegate>(Utils::appDeletegate())) app->loadLoginPage();
}

// ---- Table -----------------------------------------------------------------------------------------------

std::optional<int64_t> MISSettingViewController::numberOfSectionsInTableView(UITableView&) { return 3; }

int64_t MISSettingViewController::numberOfRowsInSection(UITableView&, int64_t section) { return section == 1 ? 2 : 1; }

std::shared_ptr<UITableViewCell> MISSettingViewController::cellForRowAtIndexPath(UITableView&, const NSIndexPath& ip) {
    auto cell = MISSettingTitleSelectCell::initWithStyle(UITableViewCellStyle::Default, "");
    // Starts with the title for section 2; the checks below replace it for sections 0 and 1.
    // Section 1, row 1, for example, ends as "隐私".
    const char* title = "关于岚州栖枫园";
    if (ip.section == 0) title = "新消息提醒";
    if (ip.section == 1) title = ip.row == 0 ? "通用" : "隐私";
    cell->titleLabel()->setText(title);
    return cell;
}

void MISSettingViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    if (ip.section == 0) goNewMsgNotifyPage();
    if (ip.section == 1) {
        if (ip.row == 0) goGeneralPage();
        if (ip.row == 1) goPrivatePage();
    }
    if (ip.section == 2) goAboutPage();
    // Runs whichever page was pushed, so the row is not still highlighted when the user comes
    // back.
    tableView.deselectRowAtIndexPath(ip, true);
}
