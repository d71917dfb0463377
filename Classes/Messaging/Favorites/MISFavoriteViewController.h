#pragma once
// The favourite folders "收藏夹", pushed with the tab bar hidden. What choosing a folder
// does is the favourites manager's favoriteAction: 0 browse (the folder's messages
// open), 1 add the chat data handler's current message to it, 2 move the chosen saved
// messages into it. After an add or a move the page stays, browsing, with the new counts.
//
// Folders are deleted here (long press or swipe, then a confirmation) and renamed and
// added on screens of their own; every change is made on the phone first with its
// pending mark and then sent. Under the list, the one-time synchronisation with the
// server, shown until it has been done or there was nothing to fetch.
#include "Protocol/MISRequestWait.h"
#include "Shell/MISTableViewController.h"

#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIAlertView.h"

#include <cstdint>
#include <memory>

namespace platform {
struct Notification;
}
namespace platform::ui {
class UIButton;
class UIGestureRecognizer;
} // namespace platform::ui
class MISFavorite;

class MISFavoriteViewController : public MISTableViewController,
                                  public platform::ui::UITableViewCommitEditing,
                                  public platform::ui::UIActionSheetDelegate,
                                  public platform::ui::UIAlertViewDelegate {
public:
    // Title "收藏夹"; observes MISNotifyFavoriteSync (favoriteSync) and
    // MISNotifyFavoriteModify (notifyFavoriteModify) until it is freed.
    static std::shared_ptr<MISFavoriteViewController> create();
    ~MISFavoriteViewController() override;

    static constexpr int64_t kTagFolderSheet = 1;
    static constexpr int64_t kTagDeleteAlert = 2;

    // When true the sync button is hidden as well; nothing sets it.
    bool synButtonHidden = false;

    // ---- Screen ----
    // The sync button goes under the table; with no folder at all, the alert that says
    // to add or synchronise one.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // The screen less the status bar, the navigation bar and the sync button's 44.
    platform::ui::CGRect tableRect() override;
    // The add item, pushing the add-folder screen.
    std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem() override;
    // Made on first use at (10, table's bottom + 2, W − 20, 40); zero-sized and hidden
    // once the folders were synchronised (or synButtonHidden).
    std::shared_ptr<platform::ui::UIButton> syncButton();

    // ---- Actions ----
    void clickAddFavorite();
    // Asks the server which folders it holds (the check), as the page opens; the
    // answer to this page's own check (MISNotifyFavoriteChecked) tells synFavorite what
    // to fetch. Another page's check answered meanwhile settles the manager's list, but
    // this page waits for its own.
    void checkFavorites();
    void favoriteChecked(const platform::Notification& note);
    // Offline: "没有连接网络". Before the answer to the last check: the check is asked
    // for again (unless it is out) and synFavorite follows its answer; when no answer
    // will come, kSyncFailedText. Otherwise synFavorite.
    void clickSyn();
    static constexpr const char* kSyncFailedText = "同步失败，请稍后再试";
    // Fetches the folders the last check found missing here, awaited: a fetch that gets
    // no answer (dropped unsent, the connection closed, or no answer in time) says
    // kSyncFailedText and the button stays; while one is out, a tap sends no second.
    // With none missing: "暂时没有可同步的消息", and, once a check answer has come, the
    // button goes for good.
    void synFavorite();
    // The page's own fetch was answered: the button goes, "收藏夹同步完成". Any other
    // fetch answer (one the page no longer waits for, another page's) only reloads the
    // rows (the manager kept what it brought).
    void favoriteSync(const platform::Notification& note);
    bool awaitsFetch() const { return fetchWait_.isWaiting(); }
    void notifyFavoriteModify(const platform::Notification& note);
    void handleLongPressed(platform::ui::UIGestureRecognizer& recognizer);
    // "确认删除" for curFavorite.
    void showDeleteAlert();
    // The folder goes from the phone at once (row marked for deletion, links and saved
    // messages deleted, dropped from the list), then operation 5 is sent. Deleting the
    // folder a move comes from ends the move (browse mode, nothing left chosen).
    void delFavorite(const std::shared_ptr<MISFavorite>& favorite);

    // ---- Table ----
    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<bool> canEditRowAtIndexPath(platform::ui::UITableView& tableView,
                                              const platform::ui::NSIndexPath& ip) override;
    void commitEditingStyle(platform::ui::UITableView& tableView, platform::ui::UITableViewCellEditingStyle style,
                            const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;

    // ---- Dialogs ----
    void didDismissWithButtonIndex(platform::ui::UIActionSheet& sheet, int64_t buttonIndex) override;
    void didDismissWithButtonIndex(platform::ui::UIAlertView& alert, int64_t buttonIndex) override;

private:
    void hideSyncButton();
    // The folders count as synchronised for good (kept with the settings); the button goes.
    void markSynchronised();

    std::shared_ptr<platform::ui::UIButton> syncButton_;
    MISRequestWait checkWait_;
    MISRequestWait fetchWait_;
    // The sync button waits for the check's answer.
    bool syncAfterCheck_ = false;
};
