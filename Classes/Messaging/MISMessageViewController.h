#pragma once
// The message tab ("互动"): the teacher's chat conversations, the pinned ones in a
// section of their own, with one row each for the newest received notice, homework and
// evaluation. Above the list lie the network warning bar and the quick-send bar; the
// navigation bar carries the "+" menu and the way to the personal page. Every send that
// starts here goes through sendMessageWithTag. In the main tab bar the page is also the
// tab bar controller's delegate.
//
// Editing (MISMessageViewControllerEditing.cpp): a long press on a conversation offers
// deleting and pinning it (three pins at most), a swipe deletes one after a confirmation,
// batch mode ("批量删除" in the "+" menu) deletes the ticked ones together, and the
// search bar pulled down above the list finds conversations by title and message text.
//
// The chosen conversations of a deletion are kept as conversations, not only as rows:
// a message that arrives before the confirmation re-sorts the list, and the rows chosen
// before would then name other conversations.
#include "Campus/MISSafeServiceFlow.h"
#include "Messaging/Sessions/MISTopicCell.h"
#include "Shell/MISTabBarSelection.h"
#include "Shell/MISTableViewController.h"

#include "Platform/Clock.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UISearchDisplayController.h"
#include "Platform/ui/UITabBarController.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace platform {
struct Notification;
}
namespace platform::ui {
class UIBarButtonItem;
}
class MISMasterNoticeHandler;
class MISMessageDataHandler;
class MISMessagePopViewController;
class MISNoticeMessage;
class MISPullSearchController;
class MISShortcutView;
class MISTopic;

// The section kinds of the list ("type" of a section record).
enum class SessionSectionType : int64_t {
    Avatar = 1,   // "提示": the prompt to set an avatar
    Top = 2,      // "置顶的消息": the pinned conversations
    Today = 4,    // "今天的消息": the row shown while nothing dates from today
    Received = 5, // "新收取的消息": the newest received items and the other conversations
};

// The kinds of send the tab starts (sendMessageWithTag): 1 a chat through the group
// picker, 2 notices, 3 homework, 4 evaluations, 5 a group text through the group picker.
using MISMessageSendTag = int64_t;

// A row of the list: a placeholder (the avatar prompt and the empty-today row hold the
// text "1"), a received item or a conversation.
using MISSessionRow = std::variant<std::string, std::shared_ptr<MISNoticeMessage>, std::shared_ptr<MISTopic>>;

// A section record: its header text, its kind and its rows ("title", "type", "topics").
struct MISSessionSection {
    std::string title;
    SessionSectionType type = SessionSectionType::Received;
    std::vector<MISSessionRow> topics;
};

class MISMessageViewController : public MISTableViewController,
                                 public platform::ui::UITableViewCommitEditing,
                                 public platform::ui::UITabBarControllerDelegate,
                                 public platform::ui::UISearchBarDelegate,
                                 public platform::ui::UISearchDisplayDelegate,
                                 public platform::ui::UIAlertViewDelegate,
                                 public platform::ui::UIActionSheetDelegate,
                                 public MISTopicCellDeleage,
                                 public MISTabBarSelection {
public:
    // Widths and heights of the list, in points.
    static constexpr double kRowHeight = 60;
    static constexpr double kShortcutsHeight = 90;
    static constexpr double kNetErrorHeight = 44;
    static constexpr double kSearchBarHeight = 44;
    // A custom group's title wider than this (bold 15-point) is shortened.
    static constexpr float kGroupTitleMaxWidth = 124;
    // A one-person conversation's title wider than this (bold 15-point) is shortened,
    // with the mark "等".
    static constexpr float kContactTitleMaxWidth = 175;
    // Dialog tags.
    static constexpr int64_t kTagSchoolSheet = MISSafeServiceFlow::kTagSchoolSheet;
    static constexpr int64_t kTagDeleteChosen = 1009;
    static constexpr int64_t kTagDeleteLongPressed = 1010;
    static constexpr int64_t kTagTopicSheet = 2000;
    // Reuse identifiers.
    static constexpr const char* kAvatarCellId = "messageListDefaultAvtarURLCellId";
    static constexpr const char* kNoMessageCellId = "messageListNoMessageCellId";
    static constexpr const char* kNoticeCellId = "mNHEDMessageCellId";
    static constexpr const char* kTopicCellId = "messageListMessageCellId";
    static constexpr const char* kHeaderId = "MISContactHeaderView";

    // Titled "互动"; observes the session, the app, the avatar and the conversations by
    // notification and the unread total and the three received counts by observation.
    static std::shared_ptr<MISMessageViewController> create();
    ~MISMessageViewController() override;

    // The list, the search display, the loads of conversations and favourites, the first
    // sections, the tab badge, the search bar, the pull-down search and the "+" menu.
    void viewDidLoad() override;
    // Leaves batch mode and hides the "+" menu at once; the list is not rebuilt.
    void viewWillAppear(bool animated) override;

    // The "+" button, which opens and closes the menu.
    std::shared_ptr<platform::ui::UIBarButtonItem> leftBarButtonItem() override;
    // The settings button: goMeViewPage.
    std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem() override;
    bool canDragBack() override;
    // The screen less the status, navigation and tab bars (H − 113).
    platform::ui::CGRect tableRect() override;
    // Laid out anew on every call for the current network state: the warning bar (44
    // high, or 0 while the network is reachable) above the quick-send bar.
    std::shared_ptr<platform::ui::UIView> headerView() override;

    // ---- State ----------------------------------------------------------------------
    const std::vector<MISSessionSection>& sections() const { return sections_; }
    // The rows chosen for deletion, in the order chosen.
    const std::vector<platform::ui::NSIndexPath>& selectedIndexPath() const { return selectedIndexPath_; }
    const std::vector<std::shared_ptr<MISTopic>>& searchTopicsArray() const { return searchTopicsArray_; }
    // The conversation opened from the list or long-pressed last.
    std::shared_ptr<MISTopic> topic;

    // ---- Views, each made once on first use ---------------------------------------------
    const std::shared_ptr<platform::ui::UISearchBar>& searchBar();
    const std::shared_ptr<platform::ui::UISearchDisplayController>& searchController();
    const std::shared_ptr<MISPullSearchController>& pullSearchController();
    const std::shared_ptr<MISMessagePopViewController>& popViewController();
    const std::shared_ptr<MISShortcutView>& shortcutsView();
    const std::shared_ptr<platform::ui::UIView>& netErrorView();

    // ---- Operations -------------------------------------------------------------------
    // buildSection, then the table reloads.
    void updateUI();
    void buildSection();
    // The row's own copy of a custom group's title too wide for it: the title less its
    // last characters (whole characters: a surrogate pair is never split), which the row
    // marks as shortened; of a one-person conversation's, the title less its last
    // characters with "等" in their place. Nullopt when the title fits or the
    // conversation is of another kind. The conversation keeps its whole title: the chat,
    // its details, the rename page and the search read that object, and the rename page
    // stores what it shows.
    static std::optional<std::string> topicModify(const MISTopic& topic);
    // The tab item's badge: the unread total, none below 1.
    void updateTabdgeValue();
    void sendMessageWithTag(MISMessageSendTag tag);
    // Refuses a self-registered user with the alert, else sendMessageWithTag(2).
    void clickSendMessage();
    // The check request (operation 1), the replay of pending favourites changes, then
    // the folder list in browse mode.
    void clickFavorite();
    void goMeViewPage();
    void appActive();
    void socketConnectStatusChange();
    void PushChatMessageSuccess();
    // A received count changed: the list is rebuilt.
    void receivedCountDidChange();
    // The page's own tab-switch hook does nothing.
    void didSelectTabBar() override;
    // Operations of the page that nothing in the system calls.
    void showVertifyViewController();
    void parentSendMessage();
    void goSafePage();
    void setUserInfoWithEcCode(const std::string& ecCode);
    void goLocationPage();
    void showStatementPage();
    void goSecurityUsePage();

    // ---- Editing and search (MISMessageViewControllerEditing.cpp) ---------------------
    void longPressCellWith(const std::shared_ptr<MISTopic>& topic) override;
    void showDeleteAlert();
    void showOtherDeleteAlert();
    void clickBatchDeleteTopic();
    void goCancellDelete();
    // Deletes the chosen conversations still held by the chat data handler, in the
    // order chosen, and empties the selection.
    void doDeleteTopic();
    void searchTopicsWithKey(const std::string& key);

    // ---- Dialogs ------------------------------------------------------------------------
    void didDismissWithButtonIndex(platform::ui::UIActionSheet& sheet, int64_t buttonIndex) override;
    void didDismissWithButtonIndex(platform::ui::UIAlertView& alert, int64_t buttonIndex) override;

    // ---- Tab bar ------------------------------------------------------------------------
    void didSelectViewController(platform::ui::UITabBarController& tabBarController,
                                 const std::shared_ptr<platform::ui::UIViewController>& viewController) override;

    // ---- Search bar and search display ----------------------------------------------------
    void textDidChange(platform::ui::UISearchBar& searchBar, const std::string& searchText) override;
    void searchDisplayControllerDidEndSearch(platform::ui::UISearchDisplayController& controller) override;

    // ---- Table (the list and the search results) ----------------------------------------
    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::shared_ptr<platform::ui::UIView> viewForHeaderInSection(platform::ui::UITableView& tableView,
                                                                 int64_t section) override;
    std::optional<double> heightForHeaderInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;
    void didDeselectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;
    std::optional<bool> canEditRowAtIndexPath(platform::ui::UITableView& tableView,
                                              const platform::ui::NSIndexPath& ip) override;
    std::optional<platform::ui::UITableViewCellEditingStyle> editingStyleForRowAtIndexPath(
        platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;
    void commitEditingStyle(platform::ui::UITableView& tableView, platform::ui::UITableViewCellEditingStyle style,
                            const platform::ui::NSIndexPath& ip) override;

    // The time a row sorts by: a conversation's newest message, a received item's
    // "createtime"; an item whose time does not read sorts as the oldest.
    static platform::Date rowTime(const MISSessionRow& row);
    // A received item's "createtime" as a date; none for a text that does not read.
    static std::optional<platform::Date> noticeTime(const MISNoticeMessage& notice);

private:
    void observe();
    bool isSearchTable(const platform::ui::UITableView& tableView) const;
    // The row of the list at the index path, or nullptr.
    const MISSessionRow* rowAt(const platform::ui::NSIndexPath& ip) const;
    std::shared_ptr<MISTopic> topicAt(const platform::ui::NSIndexPath& ip) const;
    std::shared_ptr<platform::ui::UITableViewCell> avatarPromptCell(platform::ui::UITableView& tableView);
    std::shared_ptr<platform::ui::UITableViewCell> noMessageCell(platform::ui::UITableView& tableView);
    std::shared_ptr<MISTopicCell> topicCell(platform::ui::UITableView& tableView, const char* reuseIdentifier,
                                            bool withDelegate);
    void openTopic(const std::shared_ptr<MISTopic>& topic);
    // Chooses the row for deletion (a tick or a swipe) and forgets it again.
    void chooseRow(const platform::ui::NSIndexPath& ip);
    void unchooseRow(const platform::ui::NSIndexPath& ip);
    // After a rebuild: the chosen conversations' new rows (those gone are dropped),
    // ticked again in batch mode.
    void refreshChosenRows();
    void updateDeleteItem();
    void restoreBarItems();

    std::vector<MISSessionSection> sections_;
    std::vector<platform::ui::NSIndexPath> selectedIndexPath_;
    // The conversations of selectedIndexPath_, in the same order.
    std::vector<std::shared_ptr<MISTopic>> chosenTopics_;
    std::vector<std::shared_ptr<MISTopic>> searchTopicsArray_;
    std::shared_ptr<platform::ui::UISearchBar> searchBar_;
    std::shared_ptr<platform::ui::UISearchDisplayController> searchController_;
    std::shared_ptr<MISPullSearchController> pullSearchController_;
    std::shared_ptr<MISMessagePopViewController> popViewController_;
    std::shared_ptr<MISShortcutView> shortcutsView_;
    std::shared_ptr<platform::ui::UIView> netErrorView_;
    std::shared_ptr<platform::ui::UIView> listHeader_;
    std::shared_ptr<platform::ui::UIBarButtonItem> deleteItem_;
    std::weak_ptr<MISMessageDataHandler> observedChat_;
    std::weak_ptr<MISMasterNoticeHandler> observedNotices_;
};
