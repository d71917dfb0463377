/*
 * Builds the rows of the settings page from MISSetting and routes a tap to the page it opens. The
 * rows are held in sections_, and counts, cells, heights and taps are all looked up there, so a
 * row's contentType alone decides its look and its action. Loading the view fills sections_ for
 * the first time. Later changes of the picture address or the topic count arrive through observers
 * that rebuild the rows, and appearing on screen starts the requests behind those values. The
 * pushing actions share one helper that needs a navigation controller.
 */
#include "Shell/Settings/MISMeViewController.h"

#include "Campus/MISWebViewController.h"
#include "Core/MISConfig.h"
#include "Core/MISSetting.h"
#include "Core/MISUMEvent.h"
#include "Core/Utils.h"
#include "Forum/MISClassViewController.h"
#include "Forum/MISUserPageViewController.h"
#include "Platform/Singletons.h"
#include "Platform/sdk/Analytics.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Shell/Profile/MISUserChildViewController.h"
#include "Shell/Profile/MISUserInfoViewController.h"
#include "Shell/Settings/MISAboutViewController.h"
#include "Shell/Settings/MISGeneralViewController.h"
#include "Shell/Settings/MISPrivateViewController.h"
#include "Shell/Settings/MISSettingAvatarTitleSelectCell.h"
#include "Shell/Settings/MISSettingTitleContentCell.h"
#include "Shell/Settings/MISSettingTitleContentSelectCell.h"
#include "Shell/Settings/MISSettingViewController.h"
#include "Shell/Settings/MISTeachInfoViewController.h"

#include <cstdio>

using namespace platform::ui;

namespace {
// The event constants come in as a string_view, so an owned string is made for the analytics call.
void sendEvent(std::string_view event) { platform::sdk::Analytics::event(std::string(event)); }
} // namespace

// The observers are added here and not in a constructor because the weak pointer needs the
// finished shared page. One generic lambda serves both properties, since it ignores the values it
// is handed and rereads MISSetting.
std::shared_ptr<MISMeViewController> MISMeViewController::create() {
    auto page = platform::ui::create<MISMeViewController>();
    page->setTitle("设置");
    auto setting = MISSetting::sharedSetting();
    std::weak_ptr<MISMeViewController> weak = page;
    // Holding the page weakly keeps the observers from prolonging its life. A change that comes
    // before the view is loaded is skipped, which loses nothing because viewDidLoad builds the
    // rows from the current values.
    auto rebuild = [weak](const auto&, const auto&) {
        if (auto self = weak.lock(); self && self->isViewLoaded()) self->buildSections();
    };
    setting->avatarURL.addObserver(page.get(), rebuild);
    setting->topicCount.addObserver(page.get(), rebuild);
    return page;
}

// The observers are registered under this page's address, so they have to go before that address
// can belong to another object. When there is no MISSetting there is nothing to remove.
MISMeViewController::~MISMeViewController() {
    if (auto setting = platform::Singletons::existing<MISSetting>()) {
        setting->avatarURL.removeObserver(this);
        setting->topicCount.removeObserver(this);
    }
}

void MISMeViewController::viewDidLoad() {
    MISTableViewController::viewDidLoad();
    buildSections();
}

// Runs at each appearance, so coming back from a pushed page asks again too. Nothing is drawn
// here: new values reach the rows through the observers set in create.
void MISMeViewController::viewDidAppear(bool animated) {
    MISTableViewController::viewDidAppear(animated);
    auto setting = MISSetting::sharedSetting();
    setting->getUserInfo();
    setting->getUserPageTopicCount();
}

// Makes the whole list afresh instead of patching rows. This replaces the vectors that itemAt
// points into, so an Item pointer must not be kept across a call. phoneNumber and isRegisterUser
// are not observed; they are read at each rebuild.
void MISMeViewController::buildSections() {
    auto setting = MISSetting::sharedSetting();
    char topics[64];
    // The count is cast to int to match %d; 12 topics give "共12条内容". Even the longest int takes 11
    // characters, so the text fits the buffer with room to spare.
    std::snprintf(topics, sizeof topics, "共%d条内容", static_cast<int>(setting->topicCount.get()));

    Section profile;
    profile.items.push_back({"我的信息", "", Avatar});
    Section account;
    account.items.push_back({"我的账号", setting->phoneNumber, Account});
    account.items.push_back({"我的主页", topics, HomePage});
    // The middle section has three rows when isRegisterUser is 0 and two otherwise. Row numbers
    // there are not fixed, which is why taps go by contentType.
    if (setting->isRegisterUser == 0) account.items.push_back({"教学信息", "", TeachInfo});
    Section more;
    more.items.push_back({"功能设置", "", Settings});
    more.items.push_back({"意见反馈", "", Feedback});
    // sections_ must be replaced before the reload, because the table's callbacks read their
    // counts and rows from it.
    sections_ = {profile, account, more};
    table()->reloadData();
}

// ---- Actions ---------------------------------------------------------------------------------------------

void MISMeViewController::push(const std::shared_ptr<UIViewController>& page) {
    // The flag has to be set before the push, as the navigation controller acts on it while
    // pushing. Without a navigation controller nothing is shown and the new page is simply
    // released.
    page->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void MISMeViewController::goUserInfoPage() {
    sendEvent(MISUMEventSettingMyinfo);
    push(MISUserInfoViewController::create());
}

void MISMeViewController::goUserChildPage() { push(MISUserChildViewController::create()); }

void MISMeViewController::goUserHomePage() {
    sendEvent(MISUMEventSettingMyhomepage);
    push(MISUserPageViewController::initWithUserId(MISSetting::sharedSetting()->userId));
}

void MISMeViewController::goTeachInfoPage() {
    sendEvent(MISUMEventSettingMyhomepage);
    push(MISTeachInfoViewController::create());
}

void MISMeViewController::goSettingPage() {
    sendEvent(MISUMEventSettingClassInfo);
    push(MISSettingViewController::create());
}

void MISMeViewController::goFeedBack() {
    sendEvent(MISUMEventSettingFeedback);
    push(MISWebViewController::initWithURL(MISConfig::feedbackPageURL(), true));
}

void MISMeViewController::goGeneralPage() { push(MISGeneralViewController::create()); }

void MISMeViewController::goPrivatePage() { push(MISPrivateViewController::create()); }

void MISMeViewController::goAboutPage() { push(MISAboutViewController::create()); }

void MISMeViewController::goForumPage() { push(MISClassViewController::create()); }

void MISMeViewController::logoutNotify(const platform::Notification&) {}

// ---- Table -----------------------------------------------------------------------------------------------

const MISMeViewController::Item* MISMeViewController::itemAt(const NSIndexPath& ip) const {
    // Gives null for an index path outside the current rows, and the callers check for it. With
    // section sizes 1, 3 and 2, section 1 row 2 is the last of its section and row 3 gives null.
    // The pointer is good only until the next buildSections.
    if (ip.section < 0 || ip.row < 0 || static_cast<size_t>(ip.section) >= sections_.size()) return nullptr;
    const auto& items = sections_[static_cast<size_t>(ip.section)].items;
    return static_cast<size_t>(ip.row) < items.size() ? &items[static_cast<size_t>(ip.row)] : nullptr;
}

std::optional<int64_t> MISMeViewController::numberOfSectionsInTableView(UITableView&) {
    return static_cast<int64_t>(sections_.size());
}

int64_t MISMeViewController::numberOfRowsInSection(UITableView&, int64_t section) {
    if (section < 0 || static_cast<size_t>(section) >= sections_.size()) return 0;
    return static_cast<int64_t>(sections_[static_cast<size_t>(section)].items.size());
}

std::shared_ptr<UITableViewCell> MISMeViewController::cellForRowAtIndexPath(UITableView&, const NSIndexPath& ip) {
    const Item* item = itemAt(ip);
    const auto style = UITableViewCellStyle::Default;
    // An index path with no item still gets a bare cell, so the table never receives a null one.
    if (!item) return UITableViewCell::initWithStyle(style, "");
    switch (item->contentType) {
    case Avatar:
    case ChildAvatar: {
        auto cell = MISSettingAvatarTitleSelectCell::initWithStyle(style, "");
        cell->titleLabel()->setText(item->title);
        auto placeholder = UIImage::imageNamed("Avatar_default_small.png");
        // The result is optional, so both a missing and an empty address fall back to the bundled
        // placeholder. That same picture is handed to the loader when there is an address.
        const auto url = Utils::smallAvatarURLFromURLString(MISSetting::sharedSetting()->avatarURL.get());
        if (url && !url->empty())
            ImageLoader::setImageWithURL(cell->avatarImageView(), *url, placeholder, nullptr);
        else
            cell->avatarImageView()->setImage(placeholder);
        return cell;
    }
    case Account:
    case Plain: {
        auto cell = MISSettingTitleContentCell::initWithStyle(style, "");
        cell->titleLabel()->setText(item->title);
        cell->contentLabel()->setText(item->content);
        return cell;
    }
    // Takes the rows that lead somewhere: homepage, teaching information, settings and feedback. A
    // new ContentType lands here unless it is given its own case.
    default: {
        auto cell = MISSettingTitleContentSelectCell::initWithStyle(style, "");
        cell->titleLabel()->setText(item->title);
        cell->contentLabel()->setText(item->content);
        return cell;
    }
    }
}

// The two picture types must match the ones given the avatar cell in cellForRowAtIndexPath, or
// that cell would get the plain height. A path with no item also gets 44.
std::optional<double> MISMeViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& ip) {
    const Item* item = itemAt(ip);
    if (item && (item->contentType == Avatar || item->contentType == ChildAvatar))
        return MISSettingAvatarTitleSelectCell::heightForCell();
    return 44;
}

// The highlight is cleared first, so it goes even for rows that do nothing, such as the account
// row, and is not left behind when a page is pushed over this one.
void MISMeViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    tableView.deselectRowAtIndexPath(ip, true);
    const Item* item = itemAt(ip);
    if (!item) return;
    switch (item->contentType) {
    case Avatar: goUserInfoPage(); break;
    case ChildAvatar: goUserChildPage(); break;
    case HomePage: goUserHomePage(); break;
    case TeachInfo: goTeachInfoPage(); break;
    case Settings: goSettingPage(); break;
    case Feedback: goFeedBack(); break;
    default: break;
    }
}
