#pragma once
// The contacts page ("通讯录"), pushed by the campus tab: the new-contacts entry, the
// group-notices entry, the teacher's classes and every contact under its letter, a
// child's parents folded into one row that opens in place. It searches the contacts as
// the search bar's text changes, deletes a friend or a custom group by a swipe after a
// confirmation, and its menu adds a friend by number or asks the server for the whole
// contact list again.
//
// The page owns no data: it shows the lists of the contact data handler, rebuilt on
// each of five notifications for as long as the page lives (hidden under another page
// too). Every rebuild closes the open parents rows. A deletion is confirmed for the row
// swiped; a rebuild while the alert is up may move other rows into its place, so the
// row kept at the swipe is what is deleted, and only while the handler still lists it.
// Menu and editing (the swipe, the alerts and the menu's actions) are in
// MISContactsViewControllerEditing.cpp.
#include "Shell/MISTableViewController.h"

#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UISearchDisplayController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MISContactBase;
class MISContactUser;
class MISMessagePopViewController;

// A section of the list: its header text ("" for none), its rows and the title it gives
// the side index when not its header text.
struct MISContactSectionRecord {
    std::string sectionName;
    std::vector<std::shared_ptr<MISContactBase>> items;
    std::optional<std::string> sectionIndex;
};

class MISContactsViewController : public MISTableViewController,
                                  public platform::ui::UITableViewCommitEditing,
                                  public platform::ui::UISearchDisplayDelegate,
                                  public platform::ui::UIAlertViewDelegate {
public:
    // Dialog tags.
    static constexpr int64_t kTagDeleteContact = 1000;
    static constexpr int64_t kTagDeleteGroup = 1001;
    static constexpr int64_t kTagSyncContact = 2001;
    static constexpr const char* kHeaderIdentifier = "MISContactHeaderView";

    // Titled "通讯录"; observes the five notifications, takes the contacts and fills the
    // letter keys.
    static std::shared_ptr<MISContactsViewController> create();
    ~MISContactsViewController() override;

    // The plain list with the search bar as its header, the menu over the page, the
    // search display and the first build.
    void viewDidLoad() override;
    // The menu button: opens and closes the menu.
    std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem() override;

    // ---- State ----
    const std::vector<MISContactSectionRecord>& sections() const { return sections_; }
    const std::vector<std::shared_ptr<MISContactUser>>& searchedDisplayList() const { return searchedDisplayList_; }
    // "#", then "A" to "Z".
    const std::vector<std::string>& sectionIndex() const { return sectionIndex_; }
    const std::optional<platform::ui::NSIndexPath>& curIndexPath() const { return curIndexPath_; }
    const std::vector<std::shared_ptr<MISContactUser>>& contacts() const { return contacts_; }

    // ---- Parts, made on first use ----
    // The screen's width × 44.
    const std::shared_ptr<platform::ui::UISearchBar>& searchBar();
    const std::shared_ptr<platform::ui::UISearchDisplayController>& searchController();
    // Anchored at the right edge: "添加好友" and "刷新".
    const std::shared_ptr<MISMessagePopViewController>& popViewController();

    // ---- Building ----
    // buildContactList, buildSections, then the list reloads when the view is loaded.
    void reloadContact();
    // The contacts of the data handler, as they are now.
    void buildContactList();
    void buildSections();
    // The observer of the five notifications.
    void updateContactList();
    // The leading sections that give the side index no title (the request and group
    // sections): the index's titles start after them.
    int64_t getIgnoreIndex() const;
    // A contact that is not preset; nothing in the page asks.
    bool canDelete(const platform::ui::NSIndexPath& ip) const;

    // ---- Menu and deletion (MISContactsViewControllerEditing.cpp) ----
    void clickAddContact();
    void querySyncContact();
    void syncContact();
    // Sends the deletion of the row confirmed for that place: the row kept when it was
    // swiped, by its id, while the data handler still lists a contact with its relation
    // id or a custom group with its id; nothing otherwise.
    void deleteCell(const platform::ui::NSIndexPath& ip);
    // The request for one row: a custom group the handler still lists (by id) with
    // 0x1241, a friend it still lists (by relation id) with 0x1239; nothing otherwise.
    static void deleteRow(const std::shared_ptr<MISContactBase>& row);

    // ---- Search ----
    std::optional<bool> shouldReloadTableForSearchString(platform::ui::UISearchDisplayController& controller,
                                                         const std::string& searchString) override;

    // ---- Table (the list and the search results) ----
    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    std::shared_ptr<platform::ui::UIView> viewForHeaderInSection(platform::ui::UITableView& tableView,
                                                                 int64_t section) override;
    std::optional<double> heightForHeaderInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::optional<std::vector<std::string>> sectionIndexTitlesForTableView(platform::ui::UITableView& tableView) override;
    std::optional<int64_t> sectionForSectionIndexTitle(platform::ui::UITableView& tableView, const std::string& title,
                                                       int64_t index) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;
    std::optional<bool> canEditRowAtIndexPath(platform::ui::UITableView& tableView,
                                              const platform::ui::NSIndexPath& ip) override;
    std::optional<platform::ui::UITableViewCellEditingStyle> editingStyleForRowAtIndexPath(
        platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;
    void commitEditingStyle(platform::ui::UITableView& tableView, platform::ui::UITableViewCellEditingStyle style,
                            const platform::ui::NSIndexPath& ip) override;

    // ---- Alerts ----
    void didDismissWithButtonIndex(platform::ui::UIAlertView& alert, int64_t buttonIndex) override;

private:
    void observe();
    bool isSearchTable(const platform::ui::UITableView& tableView) const;
    // The row at the index path of that table; none outside it.
    std::shared_ptr<MISContactBase> rowAt(const platform::ui::UITableView& tableView,
                                          const platform::ui::NSIndexPath& ip) const;
    std::shared_ptr<MISContactBase> mainRowAt(const platform::ui::NSIndexPath& ip) const;
    void openRow(const std::shared_ptr<MISContactBase>& row, platform::ui::UITableView& tableView,
                 const platform::ui::NSIndexPath& ip);
    void pushPage(const std::shared_ptr<platform::ui::UIViewController>& page);
    std::shared_ptr<platform::ui::UITableViewCell> parentsCell(const std::shared_ptr<MISContactBase>& row);

    std::vector<MISContactSectionRecord> sections_;
    std::vector<std::shared_ptr<MISContactUser>> searchedDisplayList_;
    std::vector<std::string> sectionIndex_;
    std::optional<platform::ui::NSIndexPath> curIndexPath_;
    std::vector<std::shared_ptr<MISContactUser>> contacts_;
    std::shared_ptr<platform::ui::UISearchBar> searchBar_;
    std::shared_ptr<platform::ui::UISearchDisplayController> searchController_;
    std::shared_ptr<MISMessagePopViewController> popViewController_;
    // The row whose deletion the alert on screen confirms.
    std::shared_ptr<MISContactBase> confirmingRow_;
};
