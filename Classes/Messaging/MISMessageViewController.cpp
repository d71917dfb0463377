/*
 * Runs the message list: conversations and received notices in sections, a search over them, and
 * the pages opened from rows, menu and shortcuts. The data stays in shared handlers; buildSection
 * turns their topics, notice lists and counts into sections_, and the table methods read sections_
 * or, for the search table, searchTopicsArray_. Changes arrive through the notifications and count
 * observers set up in observe, and updateUI rebuilds before it reloads. The header follows the
 * network status and is handed to the table again when that may have changed. Opening a
 * conversation goes through the chat handler's current topic, set before the chat page is made.
 */
#include "Messaging/MISMessageViewController.h"

#include "Campus/MISSafeServiceFlow.h"
#include "Campus/MISSecurityUseViewController.h"
#include "Contacts/MISContactHeaderView.h"
#include "Core/MISSetting.h"
#include "Core/MISUMEvent.h"
#include "Core/Utils.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactUser.h"
#include "Data/Contacts/SchoolEcCodeInfo.h"
#include "Data/Favorites/MISFavoriteManager.h"
#include "Data/Notices/MISMasterNoticeHandler.h"
#include "Data/Notices/MISNoticeMessage.h"
#include "Messaging/Chat/MISChatViewController.h"
#include "Messaging/Favorites/MISFavoriteViewController.h"
#include "Messaging/Sessions/MISMessagePopViewController.h"
#include "Messaging/Sessions/MISShortcutView.h"
#include "Messaging/Widgets/MISCustomAlertView.h"
#include "Messaging/Widgets/MISPullSearchController.h"
#include "Notices/MISReceivedNotificationMessageListController.h"
#include "Notices/MISSendMasterNoticeViewController.h"
#include "Pickers/MISMessageSelectContactGroupViewController.h"
#include "Pickers/MISMessageSingleSelectContactUserViewController.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/MISNetworkMonitor.h"
#include "Shell/MISNavigationViewController.h"
#include "Shell/Profile/MISAvatarUpdate.h"
#include "Shell/Profile/MISUserInfoViewController.h"
#include "Shell/Settings/MISMeViewController.h"

#include "Platform/Bundle.h"
#include "Platform/NotificationCenter.h"
#include "Platform/sdk/Analytics.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationBar.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITabBar.h"
#include "Platform/ui/UITabBarItem.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UIWindow.h"
#include "Platform/ui/WeakAction.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace platform::ui;

namespace {
// Gives a placeholder section its single row. The text itself is not shown: cellForRowAtIndexPath
// picks the cell by section type.
constexpr const char* kMessageListPlaceholder = "1";
constexpr const char* kMessageListTimeFormat = "yyyy-MM-dd HH:mm:ss";

void messageListEvent(std::string_view event) { platform::sdk::Analytics::event(std::string(event)); }

CGRect messageListScreen() { return UIScreen::mainScreen()->bounds(); }
} // namespace

std::shared_ptr<MISMessageViewController> MISMessageViewController::create() {
    auto page = platform::ui::create<MISMessageViewController>();
    page->setTitle("互动");
    // Observing starts with the page and not with its view, so the tab's badge can follow the
    // unread count before the list is first opened.
    page->observe();
    return page;
}

MISMessageViewController::~MISMessageViewController() {
    // The handlers observed, if they still live (never made anew for this).
    if (auto chat = observedChat_.lock()) chat->unReadMessageCount.removeObserver(this);
    // These removals mirror the loop in observe. A count added there needs its removal here,
    // because its observer holds the page by raw address.
    if (auto notices = observedNotices_.lock()) {
        notices->receiveNoticeCount.removeObserver(this);
        notices->receiveHomeworkCount.removeObserver(this);
        notices->receiveEvaluationCount.removeObserver(this);
    }
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void MISMessageViewController::observe() {
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, MISNotifySocketConnectStatusChange,
                       weakAction(this, &MISMessageViewController::socketConnectStatusChange));
    center.addObserver(this, platform::UIApplicationDidBecomeActiveNotification,
                       weakAction(this, &MISMessageViewController::appActive));
    center.addObserver(this, MISNotifyUserInfoHasUpdated, weakAction(this, &MISMessageViewController::updateUI));
    center.addObserver(this, MISNotifyMessageUpdate, weakAction(this, &MISMessageViewController::updateUI));
    center.addObserver(this, MISPushChatMessageSuccessNotify,
                       weakAction(this, &MISMessageViewController::PushChatMessageSuccess));
    // The observations end in the destructor, so they may hold the page by its address.
    auto chat = MISMessageDataHandler::handler();
    // Kept weakly so that the destructor can detach from the very handler observed here without
    // keeping it alive.
    observedChat_ = chat;
    chat->unReadMessageCount.addObserver(this, [this](const int64_t&, const int64_t&) { updateTabdgeValue(); });
    auto notices = MISMasterNoticeHandler::handler();
    observedNotices_ = notices;
    // The three counts share one callback, since a change in one of them means the same full
    // rebuild.
    for (auto* count : {&notices->receiveNoticeCount, &notices->receiveHomeworkCount, &notices->receiveEvaluationCount})
        count->addObserver(this, [this](const int64_t&, const int64_t&) { receivedCountDidChange(); });
}

// ---- Screen -------------------------------------------------------------------------------------

CGRect MISMessageViewController::tableRect() {
    const CGRect screen = messageListScreen();
    // Leaves room for the status bar (20), navigation bar (44) and tab bar (49). A 320 × 568
    // screen gives a table 320 × 455.
    return CGRect{{0, 0}, {screen.width(), screen.height() - 20 - 44 - 49}};
}

void MISMessageViewController::viewDidLoad() {
    // A plain list in place of the base's grouped one.
    auto list = UITableView::initWithFrame(tableRect(), UITableViewStyle::Plain);
    list->setSeparatorStyle(UITableViewCellSeparatorStyle::SingleLine);
    list->setBackgroundView(nullptr);
    list->setBackgroundColor(UIColor::clearColor());
    list->setDataSource(sharedAs<UITableViewDataSource>(this));
    list->setDelegate(sharedAs<UITableViewDelegate>(this));
    list->setTableHeaderView(headerView());
    // Set before the base's viewDidLoad runs, so that the base works with this list.
    setTable(list);
    MISTableViewController::viewDidLoad();

    auto self = sharedAs<MISMessageViewController>(this);
    auto display = searchController();
    display->setDelegate(self);
    // The page is data source and delegate of both tables, so each table method that differs
    // between them must first ask isSearchTable.
    display->setSearchResultsDataSource(sharedAs<UITableViewDataSource>(this));
    display->setSearchResultsDelegate(sharedAs<UITableViewDelegate>(this));

    auto chat = MISMessageDataHandler::handler();
    // Topics are loaded before buildSection, which reads them from the handler and would otherwise
    // find only what was loaded earlier.
    chat->loadTopics();
    MISFavoriteManager::manager()->loadFavorite();
    buildSection();
    updateTabdgeValue();
    view()->addSubview(searchBar());
    // Called for its effect: the first use makes the controller, which needs the table set above
    // and the search bar.
    pullSearchController();
    // Added last, so the menu lies above the list and the search bar.
    view()->addSubview(popViewController()->view());
}

void MISMessageViewController::viewWillAppear(bool animated) {
    MISTableViewController::viewWillAppear(animated);
    goCancellDelete();
    // Coming back from a pushed page finds the menu closed, even if it was open when the page was
    // left.
    popViewController()->view()->setHidden(true);
}

std::shared_ptr<UIBarButtonItem> MISMessageViewController::leftBarButtonItem() {
    // Asking for the menu creates it if needed, so the button does not depend on viewDidLoad
    // having run. The button holds it weakly and does nothing once it is gone.
    std::weak_ptr<MISMessagePopViewController> menu = popViewController();
    auto item = Utils::buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonFuction",
                                               "NavigationAndTabBar.bundle/NavigationButtonFuctionHL", [menu] {
                                                   if (auto m = menu.lock()) m->toggleHisView();
                                               });
    item->setAccessibilityLabel("更多");
    return item;
}

std::shared_ptr<UIBarButtonItem> MISMessageViewController::rightBarButtonItem() {
    auto item = Utils::buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonSetting",
                                               "NavigationAndTabBar.bundle/NavigationButtonSettingHL",
                                               weakAction(this, &MISMessageViewController::goMeViewPage));
    // The gear says nothing in words: its spoken name says where it goes.
    item->setAccessibilityLabel("设置");
    return item;
}

bool MISMessageViewController::canDragBack() { return false; }

// ---- Views --------------------------------------------------------------------------------------

const std::shared_ptr<UISearchBar>& MISMessageViewController::searchBar() {
    if (!searchBar_) {
        // Placed one bar height above the view's top, so the bar is out of sight while it rests
        // there.
        searchBar_ = UISearchBar::initWithFrame(CGRect{{0, -kSearchBarHeight}, {messageListScreen().width(), kSearchBarHeight}});
        searchBar_->setDelegate(sharedAs<UISearchBarDelegate>(this));
    }
    return searchBar_;
}

const std::shared_ptr<UISearchDisplayController>& MISMessageViewController::searchController() {
    if (!searchController_)
        searchController_ = UISearchDisplayController::initWithSearchBar(searchBar(), sharedAs<UIViewController>(this));
    return searchController_;
}

const std::shared_ptr<MISPullSearchController>& MISMessageViewController::pullSearchController() {
    // Takes the table as it is at the first call. The controller stays bound to that table, so a
    // table set later would not be picked up.
    if (!pullSearchController_) pullSearchController_ = MISPullSearchController::initWithScrollView(table(), searchBar());
    return pullSearchController_;
}

const std::shared_ptr<MISMessagePopViewController>& MISMessageViewController::popViewController() {
    if (!popViewController_) {
        popViewController_ = MISMessagePopViewController::initWithShowPositionType(1);
        // The order of these entries is the row number passed to the block below; adding or moving
        // one means changing the switch with it.
        popViewController_->setDataSource({{UIImage::imageNamed("PopMenuNotice"), "发通知"},
                                           {UIImage::imageNamed("PopMenuFavorite"), "收藏夹"},
                                           {UIImage::imageNamed("PopMenuDelete"), "批量删除"}});
        std::weak_ptr<MISMessageViewController> weak = sharedAs<MISMessageViewController>(this);
        // The page owns the menu and the menu owns this block, so a strong reference to the page
        // here would keep both alive for good.
        popViewController_->setPopBlock([weak](int64_t row) {
            auto self = weak.lock();
            if (!self) return;
            switch (row) {
            // No event is logged here, because sendMessageWithTag logs the one for tag 2 itself.
            case 0: self->clickSendMessage(); break;
            case 1:
                self->clickFavorite();
                messageListEvent(MISUMEventInteractFavorite);
                break;
            case 2:
                messageListEvent(MISUMEventInteractBatchDelete);
                self->clickBatchDeleteTopic();
                break;
            default: break;
            }
        });
    }
    return popViewController_;
}

const std::shared_ptr<MISShortcutView>& MISMessageViewController::shortcutsView() {
    if (!shortcutsView_) {
        shortcutsView_ = MISShortcutView::initWithFrame(CGRect{{0, 0}, {messageListScreen().width(), kShortcutsHeight}});
        std::weak_ptr<MISMessageViewController> weak = sharedAs<MISMessageViewController>(this);
        shortcutsView_->setSelectBlock([weak](int64_t item) {
            // Shortcut items count from 0 and send tags from 1: item 1 gives tag 2, a notice, and
            // item 4 gives tag 5, a chat message.
            if (auto self = weak.lock()) self->sendMessageWithTag(item + 1);
        });
    }
    return shortcutsView_;
}

const std::shared_ptr<UIView>& MISMessageViewController::netErrorView() {
    if (!netErrorView_) {
        const double w = messageListScreen().width();
        netErrorView_ = UIView::initWithFrame(CGRect{{0, 0}, {w, kNetErrorHeight}});
        netErrorView_->setBackgroundColor(UIColor::clearColor());
        // headerView hides this bar by setting its height to 0. The icon and label keep their own
        // fixed frames, so without clipping they would still show over the shortcuts.
        netErrorView_->setClipsToBounds(true);
        netErrorView_->setAutoresizingMask(UIViewAutoresizingFlexibleHeight);
        auto background = UIImageView::initWithFrame(netErrorView_->bounds());
        background->setImage(UIImage::imageNamed("Errorbar_bg.png"));
        background->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        netErrorView_->addSubview(background);
        auto icon = UIImageView::initWithFrame(CGRect{{20, 14.5}, {15, 15}});
        icon->setImage(UIImage::imageNamed("Error_icon.png"));
        netErrorView_->addSubview(icon);
        auto label = UILabel::initWithFrame(CGRect{{40, 0}, {250, 44}});
        label->setFont(UIFont::boldSystemFontOfSize(14));
        label->setTextColor(UIColor::blackColor());
        label->setBackgroundColor(UIColor::clearColor());
        label->setText("无法连接，请检查网络");
        netErrorView_->addSubview(label);
    }
    return netErrorView_;
}

// Builds the header once, then lays it out for the present network status on each call. Resizing a
// view that is already a table header does not move the rows, so callers pass the result to
// setTableHeaderView again.
std::shared_ptr<UIView> MISMessageViewController::headerView() {
    const double w = messageListScreen().width();
    const double h = kShortcutsHeight;
    if (!listHeader_) {
        listHeader_ = UIView::initWithFrame(CGRect{{0, 0}, {w, h + kNetErrorHeight}});
        listHeader_->setClipsToBounds(true);
        listHeader_->addSubview(netErrorView());
        listHeader_->addSubview(shortcutsView());
    }
    auto bar = netErrorView();
    auto shortcuts = shortcutsView();
    // Status 0 is handled as no connection: the bar takes its full height and pushes the shortcuts
    // down. Any other status folds the bar to nothing and shortens the header by the same amount,
    // so the rows move up.
    if (MISNetworkMonitor::currentNetworkStatus() == 0) {
        bar->setFrame(CGRect{{0, 0}, {w, kNetErrorHeight}});
        shortcuts->setFrame(CGRect{{0, kNetErrorHeight}, shortcuts->frame().size});
        listHeader_->setFrame(CGRect{listHeader_->frame().origin, {w, h + kNetErrorHeight}});
    } else {
        bar->setFrame(CGRect{bar->frame().origin, {bar->frame().width(), 0}});
        shortcuts->setFrame(CGRect{{0, 0}, shortcuts->frame().size});
        listHeader_->setFrame(CGRect{listHeader_->frame().origin, {w, h}});
    }
    return listHeader_;
}

// ---- Sections -----------------------------------------------------------------------------------

std::optional<platform::Date> MISMessageViewController::noticeTime(const MISNoticeMessage& notice) {
    // Gives none when the text does not match the format. Each caller handles that its own way:
    // buildSection does not count the notice as today's, and rowTime puts it last.
    return Utils::dateFromString(notice.createtime, kMessageListTimeFormat);
}

// Gives each kind of row one comparable time, so that notices and topics can be sorted together.
// Placeholder texts and null pointers match neither test and end at the last line as well.
platform::Date MISMessageViewController::rowTime(const MISSessionRow& row) {
    if (auto* t = std::get_if<std::shared_ptr<MISTopic>>(&row); t && *t) return (*t)->mLatestRecTime;
    if (auto* n = std::get_if<std::shared_ptr<MISNoticeMessage>>(&row); n && *n)
        if (auto time = noticeTime(**n)) return *time;
    // A time that does not read sorts below every real one.
    return platform::Date{-HUGE_VAL};
}

void MISMessageViewController::updateUI() {
    // The sections must be rebuilt before the reload, because the table methods answer from them.
    // The chosen rows come last, since a rebuild can move a row to another index path.
    buildSection();
    table()->reloadData();
    refreshChosenRows();
}

// Makes the sections in display order: avatar prompt, pinned, today's placeholder, received. With
// no avatar set, one pinned topic from last week and one other topic from yesterday, all four
// appear. If the pinned topic is from today instead, the placeholder goes and three remain.
void MISMessageViewController::buildSection() {
    std::vector<MISSessionSection> sections;
    std::vector<MISSessionRow> topRows, todayRows, otherRows;
    topRows.reserve(MISMessageDataHandler::kMaxTopTopics);
    auto setting = MISSetting::sharedSetting();
    if (setting->avatarURL.get().empty())
        sections.push_back({"提示", SessionSectionType::Avatar, {std::string(kMessageListPlaceholder)}});

    auto notices = MISMasterNoticeHandler::handler();
    // Each kind of notice gives at most one row, made from the front of its list. Twelve unread
    // homeworks and one notice add two rows, not thirteen.
    const std::pair<int64_t, const MISMasterNoticeHandler::ReceivedMessages*> kinds[] = {
        {notices->receiveNoticeCount.get(), &notices->receivedNotices},
        {notices->receiveHomeworkCount.get(), &notices->receivedHomeworks},
        {notices->receiveEvaluationCount.get(), &notices->receivedEvaluations}};
    for (const auto& [count, list] : kinds) {
        // The count and the list are separate values, so a positive count does not prove that
        // there is a row to show; both are tested before front() is used.
        if (count < 1 || list->empty() || !list->front()) continue;
        const auto& newest = list->front();
        otherRows.emplace_back(newest);
        // A time that does not read is never from today.
        if (auto time = noticeTime(*newest); time && Utils::dayIntervalSinceToday(*time) >= 0)
            todayRows.emplace_back(newest);
    }

    auto chat = MISMessageDataHandler::handler();
    auto contacts = MISContactDataHandler::handler();
    // Starts from the stored time, and the loop can only raise it, so the value written back is
    // never earlier than the one loaded.
    platform::Date lastTime = chat->loadLastMessageTime();
    bool pinnedToday = false;
    for (const auto& t : chat->topics()) {
        if (!t) continue;
        if (auto contact = contacts->getContact(t->mReceiverId); contact && contact->contactType == 4)
            t->isSendToPublicAcount = true;
        if (t->mLatestRecTime.seconds > lastTime.seconds) lastTime = t->mLatestRecTime;
        const bool today = Utils::dayIntervalSinceToday(t->mLatestRecTime) >= 0;
        if (t->isTop) {
            topRows.emplace_back(t);
            // A pinned topic does not enter todayRows, so this flag is what keeps the placeholder
            // away when today's only message is a pinned one.
            pinnedToday = pinnedToday || today;
        } else {
            otherRows.emplace_back(t);
            if (today) todayRows.emplace_back(t);
        }
    }
    chat->updateLastMessageTime(lastTime);

    if (!topRows.empty()) sections.push_back({"置顶的消息", SessionSectionType::Top, std::move(topRows)});
    // todayRows is used only for this test. Messages from today are shown among the received or
    // pinned rows, and the Today section exists only to say that there are none.
    if (todayRows.empty() && !pinnedToday)
        sections.push_back({"今天的消息", SessionSectionType::Today, {std::string(kMessageListPlaceholder)}});
    if (!otherRows.empty()) sections.push_back({"新收取的消息", SessionSectionType::Received, std::move(otherRows)});

    // Newest first; each row's time is read once.
    for (auto& section : sections) {
        // Reading a notice's time means parsing text, so each time is taken once and paired with
        // its row instead of being parsed again in every comparison.
        std::vector<std::pair<double, MISSessionRow>> timed;
        timed.reserve(section.topics.size());
        for (auto& row : section.topics) timed.emplace_back(rowTime(row).seconds, std::move(row));
        // Stable, so rows with equal times keep the order in which they were added, notices before
        // topics. Unreadable times are all minus infinity, which compare as equal and keep the
        // ordering valid.
        std::stable_sort(timed.begin(), timed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        section.topics.clear();
        for (auto& [time, row] : timed) section.topics.push_back(std::move(row));
    }
    // Replaced in one step at the end, so the table never sees half-built sections. Pointers
    // obtained from rowAt before this do not survive it.
    sections_ = std::move(sections);
}

// Gives a shortened title for a contact or group whose name is too wide for its row, and none when
// the title fits or the receiver is of another type. Contacts and groups have separate width
// limits.
std::optional<std::string> MISMessageViewController::topicModify(const MISTopic& t) {
    const auto font = UIFont::boldSystemFontOfSize(15);
    if (t.mReceiverType == MISTopicReceiverType::Contact) {
        // For contacts the indent only tells whether the title is too wide; the cut itself is made
        // by fitting the title to the width.
        if (Utils::getIndentWithOriginString(t.mTopicTilte, font, kContactTitleMaxWidth) <= 0) return std::nullopt;
        return MISTopic::titleFittedToWidth(t.mTopicTilte, kContactTitleMaxWidth);
    }
    if (t.mReceiverType != MISTopicReceiverType::Group) return std::nullopt;
    const int32_t n = Utils::getIndentWithOriginString(t.mTopicTilte, font, kGroupTitleMaxWidth);
    if (n <= 0) return std::nullopt;
    // The last n characters go; a cut inside a surrogate pair or a composed character
    // falls back to the boundary before it.
    const size_t length = Utils::utf16Length(t.mTopicTilte);
    // Counted in UTF-16 units: 20 units with n = 6 keep 14. The comparison comes first because the
    // subtraction is unsigned and would wrap to a huge number if n were larger than the length.
    const size_t keep = length > static_cast<size_t>(n) ? length - static_cast<size_t>(n) : 0;
    return Utils::utf16Prefix(t.mTopicTilte, keep);
}

void MISMessageViewController::updateTabdgeValue() {
    const int64_t unread = MISMessageDataHandler::handler()->unReadMessageCount.get();
    auto item = tabBarItem();
    if (!item) return;
    // None removes the badge. Passing "0" would show a badge with a zero in it.
    if (unread < 1) item->setBadgeValue(std::nullopt);
    else item->setBadgeValue(std::to_string(unread));
}

void MISMessageViewController::receivedCountDidChange() {
    // Every change rebuilds, the last one to zero too: otherwise the rows of items no
    // longer held would stay until something else rebuilt the list.
    updateUI();
}

// ---- Sends, favourites and pages ------------------------------------------------------------------

void MISMessageViewController::sendMessageWithTag(MISMessageSendTag tag) {
    auto picker = MISMessageSelectContactGroupViewController::create();
    picker->setPipeType(tag);
    // Logged before the registration check, so a tap that ends in the alert is counted too.
    if (tag == 2) messageListEvent(MISUMEventNotifySend);
    else if (tag == 5) messageListEvent(MISUMEventSendChatMessage);
    if (MISSetting::sharedSetting()->isRegisterUser) {
        Utils::showUnavailableAlertViewForRegisterUser();
        return;
    }
    if (tag == 1 || tag == 5) {
        // The picker is presented and not pushed, so it gets a navigation controller of its own to
        // supply its bar and hold further pages.
        presentViewController(UINavigationController::initWithRootViewController(picker), true);
        return;
    }
    auto page = MISSendMasterNoticeViewController::initWithControllerType(static_cast<int8_t>(tag));
    page->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void MISMessageViewController::clickSendMessage() {
    // sendMessageWithTag makes the same check, but only after logging its event. Checking here
    // first keeps these refused taps out of the count.
    if (MISSetting::sharedSetting()->isRegisterUser) {
        Utils::showUnavailableAlertViewForRegisterUser();
        return;
    }
    sendMessageWithTag(2);
}

void MISMessageViewController::clickFavorite() {
    auto page = MISFavoriteViewController::create();
    page->checkFavorites();
    auto favorites = MISFavoriteManager::manager();
    favorites->synFavortieOpear();
    page->setHidesBottomBarWhenPushed(true);
    // The manager is shared and may still hold an add or a move from an earlier use. Without this
    // reset, choosing a folder would carry that action out instead of opening the folder.
    favorites->favoriteAction = MISFavoriteManager::kActionOpen;
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void MISMessageViewController::goMeViewPage() {
    messageListEvent(MISUMEventSetting);
    auto page = MISMeViewController::create();
    page->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

// The network can change while the app is in the background, so the header is laid out again on
// return. Setting it anew makes the table take over the new height.
void MISMessageViewController::appActive() { table()->setTableHeaderView(headerView()); }

// Shows or folds the no-network bar as the connection changes; only the header is touched, the
// rows are not rebuilt.
void MISMessageViewController::socketConnectStatusChange() { table()->setTableHeaderView(headerView()); }

void MISMessageViewController::PushChatMessageSuccess() { updateUI(); }

void MISMessageViewController::didSelectTabBar() {}

// Passes the choice of a tab to the first page of that tab. For a navigation controller this is
// the bottom of its stack, whatever is pushed above it. An empty stack gives null, which the cast
// below turns into no call, as it does for pages that do not implement MISTabBarSelection.
void MISMessageViewController::didSelectViewController(UITabBarController&,
                                                       const std::shared_ptr<UIViewController>& viewController) {
    std::shared_ptr<UIViewController> first = viewController;
    if (auto nav = std::dynamic_pointer_cast<UINavigationController>(viewController))
        first = nav->viewControllers().empty() ? nullptr : nav->viewControllers().front();
    if (auto answers = std::dynamic_pointer_cast<MISTabBarSelection>(first)) answers->didSelectTabBar();
}

void MISMessageViewController::showVertifyViewController() {
    auto alert = MISCustomAlertView::initWithTitle("验证身份", "", nullptr, std::string("取消"), {"确定"});
    alert->setAlertViewStyle(UIAlertViewStyle::LoginAndPasswordInput);
    alert->show();
}

void MISMessageViewController::parentSendMessage() {
    messageListEvent(MISUMEventSendMessage);
    auto picker = MISMessageSingleSelectContactUserViewController::create();
    presentViewController(UINavigationController::initWithRootViewController(picker), true);
}

void MISMessageViewController::goSafePage() {
    std::string ecCode;
    // Goes straight on only when the query settles on one school. In the other cases this method
    // ends here; the page has passed itself as the action sheet delegate, so an answer given in a
    // sheet arrives there.
    if (MISSafeServiceFlow::querySchool(sharedAs<UIActionSheetDelegate>(this), ecCode) !=
        MISSafeServiceFlow::SchoolQuery::OneSchool)
        return;
    setUserInfoWithEcCode(ecCode);
    goLocationPage();
}

void MISMessageViewController::setUserInfoWithEcCode(const std::string&) {}

void MISMessageViewController::goLocationPage() { MISSafeServiceFlow::goLocationPage(*this); }

void MISMessageViewController::showStatementPage() {
    // The next step is handed over as a weak action, so a page freed while the statement is open
    // is not called.
    MISSafeServiceFlow::showStatementThen(*this, weakAction(this, &MISMessageViewController::goSecurityUsePage));
}

void MISMessageViewController::goSecurityUsePage() {
    auto page = MISSecurityUseViewController::create();
    page->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

// ---- Table --------------------------------------------------------------------------------------

bool MISMessageViewController::isSearchTable(const UITableView& tableView) const {
    // Tests the member and not the accessor, so the question does not create the search
    // controller; before it exists, every table counts as the list.
    return searchController_ && searchController_->searchResultsTableView().get() == &tableView;
}

// Gives null for an index path outside the sections, which can happen when the list has shrunk
// since the path was taken. The pointer leads into sections_ and holds only until the next
// buildSection, so use it at once and do not store it.
const MISSessionRow* MISMessageViewController::rowAt(const NSIndexPath& ip) const {
    if (ip.section < 0 || static_cast<size_t>(ip.section) >= sections_.size()) return nullptr;
    const auto& rows = sections_[static_cast<size_t>(ip.section)].topics;
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= rows.size()) return nullptr;
    return &rows[static_cast<size_t>(ip.row)];
}

// Null for notices and placeholder rows as well as for paths out of range, so a caller can use the
// result as the test for a conversation row.
std::shared_ptr<MISTopic> MISMessageViewController::topicAt(const NSIndexPath& ip) const {
    const auto* row = rowAt(ip);
    const auto* t = row ? std::get_if<std::shared_ptr<MISTopic>>(row) : nullptr;
    return t ? *t : nullptr;
}

std::optional<int64_t> MISMessageViewController::numberOfSectionsInTableView(UITableView& tableView) {
    if (isSearchTable(tableView)) return 1;
    return static_cast<int64_t>(sections_.size());
}

int64_t MISMessageViewController::numberOfRowsInSection(UITableView& tableView, int64_t section) {
    if (isSearchTable(tableView)) return static_cast<int64_t>(searchTopicsArray_.size());
    if (section < 0 || static_cast<size_t>(section) >= sections_.size()) return 0;
    return static_cast<int64_t>(sections_[static_cast<size_t>(section)].topics.size());
}

std::shared_ptr<UIView> MISMessageViewController::viewForHeaderInSection(UITableView& tableView, int64_t section) {
    // Search results have no section titles; heightForHeaderInSection returns 0 for them, so no
    // gap is left either.
    if (isSearchTable(tableView) || section < 0 || static_cast<size_t>(section) >= sections_.size()) return nullptr;
    auto header = std::dynamic_pointer_cast<MISContactHeaderView>(tableView.dequeueReusableHeaderFooterViewWithIdentifier(kHeaderId));
    if (!header) header = MISContactHeaderView::initWithReuseIdentifier(kHeaderId);
    header->setTitle(sections_[static_cast<size_t>(section)].title);
    return header;
}

std::optional<double> MISMessageViewController::heightForHeaderInSection(UITableView& tableView, int64_t) {
    if (isSearchTable(tableView)) return 0.0;
    return MISContactHeaderView::heightForHeader();
}

std::optional<double> MISMessageViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return MISTopicCell::hightForCell();
}

std::shared_ptr<UITableViewCell> MISMessageViewController::avatarPromptCell(UITableView& tableView) {
    // The content does not depend on any data, so a reused cell is returned as it is.
    if (auto cell = tableView.dequeueReusableCellWithIdentifier(kAvatarCellId)) return cell;
    auto cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, kAvatarCellId);
    cell->setBackgroundColor(UIColor::whiteColor());
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    const double w = messageListScreen().width();
    const double h = kRowHeight;
    auto avatar = UIImageView::initWithFrame(CGRect{{10, (h - 45) / 2}, {45, 45}});
    avatar->setImage(UIImage::imageNamed("Avatar_default_medium.png"));
    avatar->layer().cornerRadius = 4;
    avatar->setClipsToBounds(true);
    cell->contentView()->addSubview(avatar);
    // The label starts 10 points after the picture, at 10 + 45 + 10 = 65, and ends 10 before the
    // right edge. On a 320 wide screen it is 245 wide.
    const double labelX = avatar->frame().maxX() + 10;
    auto label = UILabel::initWithFrame(CGRect{{labelX, (h - 30) / 2}, {w - 10 - labelX, 30}});
    label->setFont(UIFont::boldSystemFontOfSize(14));
    label->setTextColor(UIColor::blackColor());
    label->setTextAlignment(NSTextAlignment::Left);
    label->setBackgroundColor(UIColor::clearColor());
    label->setNumberOfLines(0);
    label->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
    label->setText("设置一下头像，让家长和好友更容易认出您");
    cell->contentView()->addSubview(label);
    return cell;
}

std::shared_ptr<UITableViewCell> MISMessageViewController::noMessageCell(UITableView& tableView) {
    if (auto cell = tableView.dequeueReusableCellWithIdentifier(kNoMessageCellId)) return cell;
    auto cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, kNoMessageCellId);
    cell->setBackgroundColor(UIColor::whiteColor());
    cell->setOpaque(true);
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    const double w = messageListScreen().width();
    auto label = UILabel::initWithFrame(CGRect{{5, 20}, {w, 20}});
    label->setFont(UIFont::boldSystemFontOfSize(14));
    label->setTextColor(UIColor::blackColor());
    label->setTextAlignment(NSTextAlignment::Left);
    label->setBackgroundColor(UIColor::clearColor());
    label->setText("今天还没有消息噢，您要发一条吗？");
    cell->contentView()->addSubview(label);
    // Right-aligned with a margin of 5: on a 320 wide screen it spans 255 to 315. It is added
    // after the label, whose frame runs beneath it, so it stays on top and receives the touches.
    auto button = UIButton::initWithFrame(CGRect{{w - 65, 15}, {60, 30}});
    button->setTitle(std::string("发通知"), UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(14));
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    button->setTitleColor(UIColor::whiteColor(), UIControlStateHighlighted);
    button->setBackgroundImage(Utils::buttonColorImage(), UIControlStateNormal);
    // Weak because the page owns the table and the table keeps this cell; a strong action would
    // close the circle and the page would never be freed.
    button->addTarget(weakAction(this, &MISMessageViewController::clickSendMessage), UIControlEventTouchUpInside);
    cell->contentView()->addSubview(button);
    return cell;
}

std::shared_ptr<MISTopicCell> MISMessageViewController::topicCell(UITableView& tableView, const char* reuseIdentifier,
                                                                  bool withDelegate) {
    // The delegate is set only when a cell is made, not on reuse. This works although both tables
    // use the same identifier, because each table keeps its own reuse queue and a search cell
    // cannot turn up in the list.
    if (auto cell = std::dynamic_pointer_cast<MISTopicCell>(tableView.dequeueReusableCellWithIdentifier(reuseIdentifier)))
        return cell;
    auto cell = MISTopicCell::initWithStyle(UITableViewCellStyle::Default, reuseIdentifier);
    // A long press reaches the page only from the list's own rows.
    if (withDelegate) cell->delegate = sharedAs<MISTopicCellDeleage>(this);
    return cell;
}

std::shared_ptr<UITableViewCell> MISMessageViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                 const NSIndexPath& ip) {
    if (isSearchTable(tableView)) {
        if (ip.row < 0 || static_cast<size_t>(ip.row) >= searchTopicsArray_.size()) return nullptr;
        auto cell = topicCell(tableView, kTopicCellId, false);
        const auto& found = searchTopicsArray_[static_cast<size_t>(ip.row)];
        cell->updateCellWithTopic(found, found ? topicModify(*found) : std::nullopt);
        return cell;
    }
    const auto* row = rowAt(ip);
    if (!row) return nullptr;
    // Placeholder sections are settled by type first, so the code below has only notices and
    // topics to tell apart.
    switch (sections_[static_cast<size_t>(ip.section)].type) {
    case SessionSectionType::Avatar: return avatarPromptCell(tableView);
    case SessionSectionType::Today: return noMessageCell(tableView);
    default: break;
    }
    if (auto* notice = std::get_if<std::shared_ptr<MISNoticeMessage>>(row); notice && *notice) {
        // Notices have a reuse identifier of their own, so a cell filled as a notice does not come
        // back as a conversation.
        auto cell = topicCell(tableView, kNoticeCellId, true);
        cell->updateCellWithNHEDMessage(**notice, false);
        return cell;
    }
    auto cell = topicCell(tableView, kTopicCellId, true);
    if (auto* t = std::get_if<std::shared_ptr<MISTopic>>(row); t && *t) cell->updateCellWithTopic(*t, topicModify(**t));
    return cell;
}

void MISMessageViewController::openTopic(const std::shared_ptr<MISTopic>& t) {
    auto chat = MISMessageDataHandler::handler();
    // Set before the page is made, because create takes no topic and the handler is what carries
    // the choice.
    chat->topic = t;
    auto page = MISChatViewController::create();
    page->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void MISMessageViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    if (isSearchTable(tableView)) {
        tableView.deselectRowAtIndexPath(ip, true);
        if (ip.row < 0 || static_cast<size_t>(ip.row) >= searchTopicsArray_.size()) return;
        // A copy of the shared pointer and not a reference, so the topic stays alive even if the
        // calls below change the search results.
        auto chosen = searchTopicsArray_[static_cast<size_t>(ip.row)];
        // The keyboard is put away before the chat page is pushed, so it does not stay up over the
        // transition.
        searchBar()->textField()->resignFirstResponder();
        table()->reloadData();
        openTopic(chosen);
        return;
    }
    // While editing, a tap chooses the row and opens nothing. It returns before the deselect
    // below, which would undo the visible choice.
    if (tableView.isEditing()) {
        chooseRow(ip);
        return;
    }
    tableView.deselectRowAtIndexPath(ip, true);
    const auto* row = rowAt(ip);
    if (!row) return;
    switch (sections_[static_cast<size_t>(ip.section)].type) {
    case SessionSectionType::Top:
    case SessionSectionType::Received:
        if (auto* notice = std::get_if<std::shared_ptr<MISNoticeMessage>>(row); notice && *notice) {
            messageListEvent(MISUMEventNotifyReview);
            // Opens the list of that type and not the single notice, since the row stands for the
            // whole kind and shows only its newest entry.
            auto page = MISReceivedNotificationMessageListController::initWithType((*notice)->type);
            page->setHidesBottomBarWhenPushed(true);
            if (auto nav = navigationController()) nav->pushViewController(page, true);
        } else if (auto* t = std::get_if<std::shared_ptr<MISTopic>>(row); t && *t) {
            // The page keeps the chosen topic for itself as well; openTopic sets the handler's
            // copy.
            topic = *t;
            openTopic(*t);
        }
        break;
    case SessionSectionType::Avatar: {
        // The avatar prompt leads to the user's own information page.
        auto page = MISUserInfoViewController::create();
        page->setHidesBottomBarWhenPushed(true);
        if (auto nav = navigationController()) nav->pushViewController(page, true);
        break;
    }
    // Tapping this placeholder does nothing; the button inside the cell is the way on.
    case SessionSectionType::Today: break;
    }
}
