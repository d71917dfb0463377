#pragma once
// The care page "关爱": the care page's banners in a carousel above two rows, "学生考勤"
// (the attendance page) and "孩子在哪儿" (the child-location service: the disclaimer,
// then the safe-use page). The demonstration account "13800000000" sees only the
// attendance row; a self-registered account is refused attendance.
//
// The banners are asked for on every appearance ("QlClient.getAd4" at "/getAd4" on the
// care page's open API); only a reply with "status" 1 changes them. Signed out, the left
// item leads back to the sign-in page.
#include "Campus/MISAdScrollView.h"
#include "Campus/MISBannerList.h"
#include "Shell/MISTableViewController.h"

#include "Platform/ui/UIActionSheet.h"

#include <any>
#include <memory>
#include <string>

namespace platform {
struct Notification;
}

class MISSecurityViewController : public MISTableViewController,
                                  public platform::ui::UIActionSheetDelegate,
                                  public MISAdScrollViewDelegate {
public:
    // Title "关爱"; observes MISPushSystemMessageNotify until it goes.
    static std::shared_ptr<MISSecurityViewController> create();
    ~MISSecurityViewController() override;

    // A plain list of the screen less the status, navigation and tab bars, rows of the
    // cell's height, the carousel as its header.
    void viewDidLoad() override;
    // updateHeaderView.
    void viewWillAppear(bool animated) override;
    // Signed out (userId 0): the back item, which runs backToLoginView; else none.
    std::shared_ptr<platform::ui::UIBarButtonItem> leftBarButtonItem() override;

    // Asks for the banners again and sets the table's header again.
    void updateHeaderView();
    // The carousel (W × 120, placeholder "AdScrollViewBg"), made on first use.
    std::shared_ptr<MISAdScrollView> adScrollView();
    const MISBannerList& adInfos() const { return adInfos_; }

    // Sends "event_safe_alter", then the disclaimer before goSecurityUsePage unless it is
    // hidden (then goSecurityUsePage at once).
    void showStatementPage();
    // Pushes a new safe-use page, the tab bar hidden.
    void goSecurityUsePage();
    // The school choice: two or more schools → the sheet "选择学校"; one →
    // setUserInfoWithEcCode and goLocationPage; none → nothing.
    void queryEcCode();
    // hasSafeNotice off and the bars opaque; no page opens.
    void goLocationPage();
    // Pushes the attendance page (the browser's check-in form), the tab bar hidden.
    void goCheckInPage();
    // The application delegate's sign-in page.
    void backToLoginView();
    // The school picked on the school sheet (tag 1000) goes on as a single school does.
    void didDismissWithButtonIndex(platform::ui::UIActionSheet& sheet, int64_t buttonIndex) override;
    // Reads the pushed system message's content and shows nothing.
    void pushSystemMessageNotify(const platform::Notification& notification);

    // Answers of the location service, which this page does not show: they do nothing.
    void finishLoadAllDeviceLocation(const std::any& locations);
    void finishLoadLocation(const std::any& location, const std::any& device);
    void updateUnreadSafeMessageCount(int64_t count);
    void setUserInfoWithEcCode(const std::string& ecCode);

    // ---- Table ----
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;

    // ---- Carousel ----
    std::optional<int64_t> numberOfPagesInAdScrollView(MISAdScrollView& adScrollView) override;
    std::optional<std::string> imageURLAtPageIndex(MISAdScrollView& adScrollView, int64_t index) override;
    // The banner's page in the web-app browser with the user's information and the
    // action button.
    void touchedAtPageIndex(MISAdScrollView& adScrollView, int64_t index) override;

private:
    std::shared_ptr<platform::ui::UIView> securityHeaderView();

    std::shared_ptr<MISAdScrollView> adScrollView_;
    std::shared_ptr<platform::ui::UIView> headerView_;
    MISBannerList adInfos_;
};
