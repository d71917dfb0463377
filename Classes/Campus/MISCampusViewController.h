#pragma once
// The campus tab ("校园"), the third tab of the main tab bar: the banner carousel as the
// list's header and the shortcut grid as its one row. The grid's items open attendance,
// contacts, the followed public accounts, the eye-care lamp, class invitations and the
// score mall; the placeholder service only says it is coming.
//
// The number of pending contact requests is the tab's badge and the contacts item's
// badge, from the moment the tab is made (requests stored by an earlier run included)
// and after every change of the count.
//
// Further campus entries (library, care page, class circle, resource cloud,
// keep-on-learning, the two phone books, a combined unread badge) are kept as methods
// that nothing on the tab's screen reaches.
#include "Campus/MISAdScrollView.h"
#include "Campus/MISBannerList.h"
#include "Protocol/MISRequestWait.h"
#include "Shell/MISTabBarSelection.h"
#include "Shell/MISTableViewController.h"

#include <cstdint>
#include <memory>
#include <string>

class MISCampusShortcutView;
class MISRedPointView;
class MISContactDataHandler;
namespace platform {
struct Notification;
}

class MISCampusViewController : public MISTableViewController,
                                public MISAdScrollViewDelegate,
                                public MISTabBarSelection {
public:
    // Phone books the phone-book methods ask for.
    static constexpr int64_t kClassPhoneBook = 1;
    static constexpr int64_t kCampusPhoneBook = 2;

    static std::shared_ptr<MISCampusViewController> create();
    ~MISCampusViewController() override;

    // ---- Screen ----
    // The base's, then the list reloads.
    void viewDidLoad() override;
    // The banners are asked for again and the header set again.
    void viewWillAppear(bool animated) override;
    // The root of its tab: no left item, no drag back.
    std::shared_ptr<platform::ui::UIBarButtonItem> leftBarButtonItem() override;
    bool canDragBack() override;
    // A new bar item shows the current request count at once.
    void setTabBarItem(const std::shared_ptr<platform::ui::UITabBarItem>& item) override;
    // Chosen again while requests wait: back to the top, animated.
    void didSelectTabBar() override;

    // The grouped list of the screen less the status, navigation and tab bars; its one
    // row is half the screen's width high.
    platform::ui::CGRect tableRect() override;
    // W × 120, holding the carousel; made on first use.
    std::shared_ptr<platform::ui::UIView> headerView() override;
    std::shared_ptr<MISAdScrollView> adScrollView();
    std::shared_ptr<MISCampusShortcutView> shortcutView();
    int64_t shortcutViewRows() const { return shortcutViewRows_; }
    // The red dot on the main tab bar, right of the third tab's centre; stays hidden
    // unless updateUnReadCount shows it.
    std::shared_ptr<MISRedPointView> notifyView();
    const MISBannerList& adInfos() const { return adInfos_; }
    int64_t pbSelectType() const { return pbSelectType_; }

    // ---- List ----
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    // A new cell holding the grid (the grid moves to the latest cell).
    std::shared_ptr<platform::ui::UITableViewCell> customGridViewCell();

    // ---- Carousel ----
    std::optional<int64_t> numberOfPagesInAdScrollView(MISAdScrollView& view) override;
    std::optional<std::string> imageURLAtPageIndex(MISAdScrollView& view, int64_t index) override;
    void touchedAtPageIndex(MISAdScrollView& view, int64_t index) override;

    // ---- Banners ----
    // POSTs "QlClient.getAd2" to "/getAd2" of the open API; a reply with "status" 1
    // replaces the banners and reloads the carousel.
    void fetchCampusAdScrollView();
    void updateHeaderView();
    // A banner reply's text as fetchCampusAdScrollView takes it.
    void takeBannerReply(const std::string& reply);

    // ---- Shortcuts: the grid's item number (its tag less 1000) ----
    void selectShortcut(int64_t index);
    void goCheckInPage();
    void goContactPage();
    void goPublicAccountPage();
    void goEyeLight();
    void goHelpGuard();
    void goRecommend();
    void goOmnipotentCard();
    void goMall();
    void goNutritiousFood();

    // ---- The contact-request badge ----
    // The count as the tab's badge and the contacts item's; the red dot hidden.
    void updateNewContact();
    // Requests first, then comment notices, then other notices as a red dot.
    void updateUnReadCount();

    // ---- Entries nothing on the screen reaches ----
    void goSchoolLibrary();
    void goSecurityPage();
    void goClassCircle();
    void goResourceCloud();
    void goKeepOnLearn();
    // Online: a wait and the subscription query (the answer decides); offline: the
    // stored subscription decides between the book and its web page. A query that got
    // no answer (the session down, the connection lost, no answer in time) ends its
    // wait with kPhoneBookLostText, and the tab's root page is usable again.
    static constexpr const char* kPhoneBookLostText = "加载失败，请稍后再试";
    void goClassPhonebookPage();
    void goCampusPhonebookPage();
    void updatePhoneBookState(const platform::Notification& note);
    void dismissLoadingWithNotification(const platform::Notification& note);
    void showClassPhonebook();
    void showCampusPhonebook();
    void showClassHTML();
    void showCampusHTML();
    void requestWebViewWithURL(const std::string& urlString);

private:
    void initWithSetting();
    void addKVO();
    void removeKVO();
    void goPhonebookPage(int64_t bookType);
    void push(const std::shared_ptr<platform::ui::UIViewController>& page);
    void pushBrowser(const std::string& url, bool hasUserInfo);
    void reloadIfLoaded();

    MISBannerList adInfos_;
    std::shared_ptr<MISAdScrollView> adScrollView_;
    std::shared_ptr<platform::ui::UIView> headerView_;
    std::shared_ptr<MISCampusShortcutView> shortcutView_;
    std::shared_ptr<MISRedPointView> notifyView_;
    std::weak_ptr<MISContactDataHandler> observedContacts_;
    int64_t shortcutViewRows_ = 2;
    int64_t pbSelectType_ = 0;
    MISRequestWait subscribeWait_;
};
