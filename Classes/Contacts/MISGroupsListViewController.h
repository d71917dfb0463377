#pragma once
// One list page for two lists: the teacher's custom groups ("群通知", list type 0) or the
// public accounts the teacher follows ("订阅号", any other type), made with the rows to
// show (as the contact data handler's GetSortedContacts gives them). Both lists filter
// as the search bar's text changes (pinyin or shown name); a group opens its members
// page and can be deleted by a swipe in the main table, an account opens its profile.
// The subscriptions list has an add button that asks the server for accounts by name
// and shows what it finds on a results page, and it follows the data handler's list of
// followed accounts whenever that list is rebuilt.
//
// The replies of the search and of a group's deletion are heard only while the page is
// on screen. The group a deletion alert confirms is the one swiped: a rebuilt list
// under the alert does not change it, and a group the data handler no longer holds is
// not sent. An account the data handler follows opens as followed (type 1) wherever it
// is tapped; the filter's rows could otherwise offer a followed account for following.
// The server search refuses a blank name, and like every request that waits under an
// overlay here it is sent only while the session is connected. A search that got no
// answer (the connection lost, or no answer in time) says kSearchLostText; the overlay
// goes and the add button searches again.
#include "Protocol/MISRequestWait.h"
#include "Shell/MISTableViewController.h"

#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UISearchDisplayController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
struct Notification;
}

class MISContactBase;
class MISContactDataHandler;

class MISGroupsListViewController : public MISTableViewController,
                                    public platform::ui::UITableViewCommitEditing,
                                    public platform::ui::UISearchDisplayDelegate,
                                    public platform::ui::UIAlertViewDelegate {
public:
    // Dialog tags.
    static constexpr int64_t kTagDeleteGroup = 1001;
    static constexpr int64_t kTagSearchPubAccount = 1002;

    // Keeps the rows and the type, titles the page and observes the data handler's
    // count of followed accounts for the page's life.
    static std::shared_ptr<MISGroupsListViewController> initWithGroups(
        const std::vector<std::shared_ptr<MISContactBase>>& groups, int64_t groupListType);
    ~MISGroupsListViewController() override;

    // The plain list with the search bar as its header, and the search display.
    void viewDidLoad() override;
    // Listens to the search and deletion replies while on screen.
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // The add button of the subscriptions list (searchPubAccount); none for type 0.
    std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem() override;
    // Ends the table's editing, then pops.
    void goBack() override;
    // No: nothing asks.
    bool canDragBack() override;

    // ---- State ----
    const std::vector<std::shared_ptr<MISContactBase>>& groups() const { return groups_; }
    int64_t groupListType() const { return groupListType_; }
    const std::optional<platform::ui::NSIndexPath>& currentIndexPath() const { return currentIndexPath_; }
    const std::vector<std::shared_ptr<MISContactBase>>& searchedDisplayArray() const { return searchedDisplayArray_; }
    // Made on first use: the screen's width × 44.
    const std::shared_ptr<platform::ui::UISearchBar>& searchBar();
    const std::shared_ptr<platform::ui::UISearchDisplayController>& searchController() const { return searchController_; }

    // ---- Actions ----
    // The alert "查找公众号" with one plain text input, "取消" and "确认".
    void searchPubAccount();

    // ---- Replies ----
    // The accounts found, in reply order, on a pushed results page.
    void searchPubAccountSuccess(const platform::Notification& notification);
    // Said when a server search got no answer.
    static constexpr const char* kSearchLostText = "查找失败，请稍后再试";
    // The server's text as an error toast.
    void searchPubAccountError(const platform::Notification& notification);
    // A group-notice list takes the data handler's custom groups, in its order.
    void deleteGroupNotify();
    // The followed accounts were rebuilt: a loaded subscriptions list shows them afresh.
    void publicAccountsCountChanged();

    // ---- Search ----
    std::optional<bool> shouldReloadTableForSearchString(platform::ui::UISearchDisplayController& controller,
                                                         const std::string& searchString) override;

    // ---- Table (the list and the search results) ----
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;
    std::optional<bool> canEditRowAtIndexPath(platform::ui::UITableView& tableView,
                                              const platform::ui::NSIndexPath& ip) override;
    std::optional<platform::ui::UITableViewCellEditingStyle> editingStyleForRowAtIndexPath(
        platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;
    void commitEditingStyle(platform::ui::UITableView& tableView, platform::ui::UITableViewCellEditingStyle style,
                            const platform::ui::NSIndexPath& ip) override;

    // ---- Alerts ----
    void willDismissWithButtonIndex(platform::ui::UIAlertView& alert, int64_t buttonIndex) override;

private:
    bool isSearchTable(const platform::ui::UITableView& tableView) const;
    std::shared_ptr<MISContactBase> rowAt(const platform::ui::UITableView& tableView,
                                          const platform::ui::NSIndexPath& ip) const;
    void pushPage(const std::shared_ptr<platform::ui::UIViewController>& page);
    // The confirmed deletion: the group kept at the swipe, while the data handler holds it.
    void deleteConfirmedGroup();
    // The confirmed server search of the alert's text.
    void searchWithName(const std::string& name);

    std::vector<std::shared_ptr<MISContactBase>> groups_;
    int64_t groupListType_ = 0;
    std::optional<platform::ui::NSIndexPath> currentIndexPath_;
    std::vector<std::shared_ptr<MISContactBase>> searchedDisplayArray_;
    std::shared_ptr<platform::ui::UISearchBar> searchBar_;
    std::shared_ptr<platform::ui::UISearchDisplayController> searchController_;
    std::weak_ptr<MISContactDataHandler> observed_;
    // The group whose deletion the alert on screen confirms.
    std::shared_ptr<MISContactBase> confirmingGroup_;
    MISRequestWait searchWait_;
};
