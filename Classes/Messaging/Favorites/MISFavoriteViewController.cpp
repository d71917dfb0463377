/*
 * Lists the favourites manager's folders and lets the user open, add, rename, delete and
 * synchronise them. The same list also serves as a folder chooser: the manager's favoriteAction
 * decides whether a tap opens the folder, saves the current message into it or moves messages to
 * it. Sync runs in two steps, a check that finds which folders are missing and a fetch of those,
 * and the answers come back as notifications matched against checkWait_ and fetchWait_. Renaming
 * and deleting work on the manager's curFavorite, which has to be set before a sheet or alert is
 * shown. Rows are read from the manager each time, so a change to it needs a table reload to
 * become visible.
 */
#include "Messaging/Favorites/MISFavoriteViewController.h"

#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Favorites/MISFavorite.h"
#include "Data/Favorites/MISFavoriteManager.h"
#include "Messaging/Favorites/MISAddFavoriteViewController.h"
#include "Messaging/Favorites/MISFavoriteMessageViewController.h"
#include "Messaging/Favorites/MISFavoriteRenameViewController.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UILongPressGestureRecognizer.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"
#include "Protocol/Account/MISUserFavoriteProtocol.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/Settings/MISSettingTitleOnlyCell.h"
#include "Store/MISSQLValue.h"
#include "Store/MISSQLiteHandler.h"

using namespace platform::ui;

namespace {

constexpr double kFavoriteListStatusBar = 20;
constexpr double kFavoriteListNavigationBar = 44;
constexpr double kFavoriteListSyncRoom = 44;

// The row of a folder in the add mode, and in the other two.
constexpr const char* kFavoriteAddRowId = "cellId_1";
constexpr const char* kFavoriteBrowseRowId = "cellId_2";

// A row of one line: the start of a long name (a folder's name comes from the server, up
// to 64 KB), never all of it laid out and measured; the folder keeps its name whole.
std::string favoriteRowText(const MISFavorite& favorite, bool adding) {
    // Only the name is cut; the count and the add hint are appended afterwards, so a long name
    // cannot push them out of the text. A folder "A" with 3 messages reads "A(3)", or "A(3)
    // 添加到此分类" in add mode, and an empty one has no "(0)".
    std::string text = Utils::shownText(favorite.favoriteName, Utils::kShownLineLength);
    if (!favorite.favoriteMessages.empty()) text += "(" + std::to_string(favorite.favoriteMessages.size()) + ")";
    return adding ? text + " 添加到此分类" : text;
}

} // namespace

std::shared_ptr<MISFavoriteViewController> MISFavoriteViewController::create() {
    auto page = platform::ui::create<MISFavoriteViewController>();
    page->setTitle("收藏夹");
    // Observing starts at creation, not when the view loads, and lasts until the destructor
    // removes the page. The handlers go through weakAction because an observer that owned the page
    // would keep that destructor from ever running.
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(page.get(), MISNotifyFavoriteSync, weakAction(page, &MISFavoriteViewController::favoriteSync));
    center.addObserver(page.get(), MISNotifyFavoriteModify,
                       weakAction(page, &MISFavoriteViewController::notifyFavoriteModify));
    center.addObserver(page.get(), MISNotifyFavoriteChecked,
                       weakAction(page, &MISFavoriteViewController::favoriteChecked));
    return page;
}

MISFavoriteViewController::~MISFavoriteViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// ---- Screen ----------------------------------------------------------------------------------

void MISFavoriteViewController::viewDidLoad() {
    MISTableViewController::viewDidLoad();
    view()->addSubview(syncButton());
    if (MISFavoriteManager::manager()->favorites.empty())
        Utils::showAlert("您还没有收藏分类，请先添加分类或者同步收藏夹");
}

// The reload on each appearance picks up what the pushed pages changed, such as a new name or a
// different message count.
void MISFavoriteViewController::viewWillAppear(bool animated) {
    MISTableViewController::viewWillAppear(animated);
    table()->reloadData();
}

CGRect MISFavoriteViewController::tableRect() {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    // The last 44 points are left for the sync button. On a screen 568 high the table is 568 − 20
    // − 44 − 44 = 460 high, and syncButton() places its 40-point button at 462, ending at 502 of
    // the 504 available.
    return CGRect{{0, 0},
                  {screen.width(),
                   screen.height() - kFavoriteListStatusBar - kFavoriteListNavigationBar - kFavoriteListSyncRoom}};
}

std::shared_ptr<UIBarButtonItem> MISFavoriteViewController::rightBarButtonItem() {
    auto item = Utils::buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonAdd",
                                               "NavigationAndTabBar.bundle/NavigationButtonAddHL",
                                               weakAction(this, &MISFavoriteViewController::clickAddFavorite));
    item->setAccessibilityLabel("添加分类");
    return item;
}

std::shared_ptr<UIButton> MISFavoriteViewController::syncButton() {
    if (syncButton_) return syncButton_;
    const CGRect below = tableRect();
    syncButton_ = UIButton::initWithFrame(
        CGRect{{10, below.origin.y + below.height() + 2}, {UIScreen::mainScreen()->bounds().width() - 20, 40}});
    syncButton_->titleLabel()->setFont(UIFont::boldSystemFontOfSize(16));
    syncButton_->setTitle(std::string("同步收藏夹"), UIControlStateNormal);
    syncButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    syncButton_->setBackgroundImage(Utils::buttonColorImage(), UIControlStateNormal);
    syncButton_->addTarget(weakAction(this, &MISFavoriteViewController::clickSyn), UIControlEventTouchUpInside);
    // The check comes last because hideSyncButton works on syncButton_, which must already be set.
    // A sync finished earlier, or synButtonHidden set before the first use, gives a button that
    // exists but takes no room.
    if (MISSetting::sharedSetting()->isSyncFavorite || synButtonHidden) hideSyncButton();
    return syncButton_;
}

// Needs syncButton_ to have been made; viewDidLoad sees to that before a tap can lead here.
void MISFavoriteViewController::hideSyncButton() {
    syncButton_->setFrame(CGRect{});
    syncButton_->setHidden(true);
}

// ---- Actions ---------------------------------------------------------------------------------

void MISFavoriteViewController::clickAddFavorite() {
    if (auto nav = navigationController()) nav->pushViewController(MISAddFavoriteViewController::create(), true);
}

// Sends the check under checkWait_. The callback is its failure path: it speaks up only if a tap
// on sync was waiting for the answer, and drops that wish so a later check does not start a sync
// nobody asked for now. The weak pointer lets the page go away while the request is out.
void MISFavoriteViewController::checkFavorites() {
    std::weak_ptr<MISFavoriteViewController> weak = std::static_pointer_cast<MISFavoriteViewController>(shared_from_this());
    MISFavoriteManager::manager()->checkFavorites(checkWait_, [weak] {
        auto self = weak.lock();
        if (!self || !self->syncAfterCheck_) return;
        self->syncAfterCheck_ = false;
        Utils::showFailedWithMessage(kSyncFailedText);
    });
}

void MISFavoriteViewController::favoriteChecked(const platform::Notification&) {
    // Another page's check settles the manager's list too, but only this page's own
    // answer goes on to its sync.
    if (!MISMessageHandler::handler()->isAnswerTo(checkWait_)) return;
    // The wait ends before anything else, so a later tap can send a new check.
    checkWait_.end();
    if (!syncAfterCheck_) return;
    // Cleared before the sync starts, so one tap leads to one sync however many checks are
    // answered afterwards.
    syncAfterCheck_ = false;
    synFavorite();
}

// Starts a sync at once if the missing folders are known, otherwise records the wish in
// syncAfterCheck_ and lets favoriteChecked continue.
void MISFavoriteViewController::clickSyn() {
    if (!MISMessageHandler::handler()->isConnected()) {
        Utils::showFailedWithMessage("没有连接网络");
        return;
    }
    // Without the answer to the last check, an empty list of missing folders says
    // nothing: ask (again), and go on once it is answered.
    if (!MISFavoriteManager::manager()->canSynFavorite) {
        syncAfterCheck_ = true;
        // With a check already on its way, setting the flag is enough: its answer picks the sync
        // up, and no second request is sent.
        if (!checkWait_.isWaiting()) checkFavorites();
        return;
    }
    synFavorite();
}

// Fetches the folders listed in unExitFavoriteId, or reports that there is nothing to fetch.
// Success of a fetch is handled in favoriteSync, so here the button stays on offer and can be
// tapped again after a failure.
void MISFavoriteViewController::synFavorite() {
    // A tap during a running fetch is ignored, which keeps fetchWait_ tied to a single request.
    if (fetchWait_.isWaiting()) return;
    auto manager = MISFavoriteManager::manager();
    if (!manager->unExitFavoriteId.empty()) {
        auto fetch = MISUserFavoriteProtocol::create();
        fetch->operaType = static_cast<int8_t>(MISFavoriteOperaType::Fetch);
        fetch->favoriteIDs = manager->unExitFavoriteId;
        std::weak_ptr<MISFavoriteViewController> weak =
            std::static_pointer_cast<MISFavoriteViewController>(shared_from_this());
        MISMessageHandler::handler()->operateFavoriteWithProtocol(fetch, fetchWait_, [weak] {
            if (weak.lock()) Utils::showFailedWithMessage(kSyncFailedText);
        });
        return;
    }
    Utils::showDeafultWithMessage("暂时没有可同步的消息");
    // Before the answer to the check sent on opening, an empty list only means that
    // nothing is known yet: the sync stays on offer.
    if (!manager->canSynFavorite) return;
    markSynchronised();
}

void MISFavoriteViewController::markSynchronised() {
    auto setting = MISSetting::sharedSetting();
    // Both copies are needed: the one in memory is what syncButton() reads when another page is
    // opened, and the stored one keeps the choice beyond this run.
    setting->isSyncFavorite = true;
    setting->updateTableSettingValue(MISSQLValue(int64_t{1}), "isSyncFavorite");
    hideSyncButton();
}

void MISFavoriteViewController::favoriteSync(const platform::Notification&) {
    // The list is redrawn for any sync, but only the answer to this page's own fetch may mark the
    // sync as done and show the message.
    table()->reloadData();
    if (!MISMessageHandler::handler()->isAnswerTo(fetchWait_)) return;
    fetchWait_.end();
    markSynchronised();
    Utils::showSucessWithMessage("收藏夹同步完成");
}

void MISFavoriteViewController::notifyFavoriteModify(const platform::Notification&) { table()->reloadData(); }

void MISFavoriteViewController::handleLongPressed(UIGestureRecognizer& recognizer) {
    // A long press reports further states as the finger moves and lifts; without this test each of
    // them would raise another sheet.
    if (recognizer.state() != UIGestureRecognizerState::Began) return;
    std::shared_ptr<UITableViewCell> cell;
    // The recognizer sits on the cell's content view, so the walk goes up to the enclosing cell.
    // The row is looked up now, not when the recognizer was attached, because a reused cell moves
    // between rows.
    for (auto v = recognizer.view(); v && !cell; v = v->superview()) cell = std::dynamic_pointer_cast<UITableViewCell>(v);
    const auto ip = cell ? table()->indexPathForCell(cell) : std::nullopt;
    auto manager = MISFavoriteManager::manager();
    auto favorite = ip ? manager->getFavoriteByPos(static_cast<size_t>(ip->row)) : nullptr;
    if (!favorite) return;
    // The sheet carries no folder of its own: the rename screen and the delete alert it leads to
    // both read curFavorite.
    manager->setCurFavorite(favorite);
    auto sheet = Utils::sheetWithTitle("", sharedAs<UIActionSheetDelegate>(this), std::string("取消"),
                                       std::string("删除"), {"重命名"});
    sheet->setTag(kTagFolderSheet);
    sheet->showInView(view());
}

void MISFavoriteViewController::showDeleteAlert() {
    auto alert = Utils::alertWithTitle("确认删除", "是否删除选定的收藏夹？", sharedAs<UIAlertViewDelegate>(this),
                                       std::string("取消"), {"确认"});
    alert->setTag(kTagDeleteAlert);
    alert->show();
}

// Deletes a folder on the phone first and then tells the server. The pending mark goes into the
// store before the request, so the deletion is not forgotten if the request fails to get through;
// the folder's message rows, its messages in memory and its place in the manager's list follow.
void MISFavoriteViewController::delFavorite(const std::shared_ptr<MISFavorite>& favorite) {
    if (!favorite) return;
    auto store = MISSQLiteHandler::handler();
    // The row stays, hidden from the lists and replayed, until the server acknowledges.
    store->updateFavoriteWithFavoriteId(favorite->favoriteId, favorite->favoriteName,
                                        static_cast<int8_t>(MISFavoriteUploadAction::DeleteFolder));
    store->deleteFavoriteDetailWithFavoriteId(favorite->favoriteId);
    favorite->delAllMsg();
    auto manager = MISFavoriteManager::manager();
    manager->removeFavorite(favorite);
    // A move out of this folder has lost its messages' saved copies: moving them now
    // would show links to nothing, gone at the next start. The move ends here.
    if (manager->favoriteAction == MISFavoriteManager::kActionMoveMessages && manager->favoriteReAllotFrom &&
        manager->favoriteReAllotFrom->favoriteId == favorite->favoriteId) {
        // These four fields describe one move and are reset together. Back in the open mode, the
        // next tap on a row opens that folder instead of moving messages.
        manager->favoriteAction = MISFavoriteManager::kActionOpen;
        manager->selectedFavoriteMsgs.clear();
        manager->curFavoriteMsg = nullptr;
        manager->favoriteReAllotFrom = nullptr;
    }
    auto body = MISUserFavoriteProtocol::create();
    body->operaType = static_cast<int8_t>(MISFavoriteOperaType::DeleteFolder);
    body->favoriteID = favorite->favoriteId;
    MISFavoriteManager::manager()->upload(body);
    table()->reloadData();
}

// ---- Table -----------------------------------------------------------------------------------

std::optional<int64_t> MISFavoriteViewController::numberOfSectionsInTableView(UITableView&) { return 1; }

int64_t MISFavoriteViewController::numberOfRowsInSection(UITableView&, int64_t) {
    return static_cast<int64_t>(MISFavoriteManager::manager()->getFavoriteCount());
}

std::shared_ptr<UITableViewCell> MISFavoriteViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                  const NSIndexPath& ip) {
    auto manager = MISFavoriteManager::manager();
    const bool adding = manager->favoriteAction == MISFavoriteManager::kActionSaveMessage;
    // The two kinds of row need separate reuse ids because the long press is attached once, when a
    // cell is made. With a shared id, a browsing cell reused in add mode would still offer
    // deleting and renaming.
    const char* reuseId = adding ? kFavoriteAddRowId : kFavoriteBrowseRowId;
    auto cell = std::dynamic_pointer_cast<MISSettingTitleOnlyCell>(tableView.dequeueReusableCellWithIdentifier(reuseId));
    if (!cell) {
        cell = MISSettingTitleOnlyCell::initWithStyle(UITableViewCellStyle::Default, reuseId);
        // Adding offers no deleting or renaming.
        if (!adding)
            cell->contentView()->addGestureRecognizer(UILongPressGestureRecognizer::initWithTarget(
                weakAction(this, &MISFavoriteViewController::handleLongPressed)));
    }
    auto favorite = manager->getFavoriteByPos(static_cast<size_t>(ip.row));
    // A row with no folder behind it gets an empty text, which also clears whatever a reused cell
    // showed before.
    cell->titleLabel()->setText(favorite ? favoriteRowText(*favorite, adding) : "");
    return cell;
}

std::optional<bool> MISFavoriteViewController::canEditRowAtIndexPath(UITableView&, const NSIndexPath&) { return true; }

void MISFavoriteViewController::commitEditingStyle(UITableView&, UITableViewCellEditingStyle style,
                                                   const NSIndexPath& ip) {
    if (style != UITableViewCellEditingStyle::Delete) return;
    auto manager = MISFavoriteManager::manager();
    auto favorite = manager->getFavoriteByPos(static_cast<size_t>(ip.row));
    if (!favorite) return;
    // Swiping removes nothing yet. The folder is noted as current, and the row goes only when the
    // alert is confirmed and delFavorite reloads the table.
    manager->setCurFavorite(favorite);
    showDeleteAlert();
}

void MISFavoriteViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    tableView.deselectRowAtIndexPath(ip, false);
    auto manager = MISFavoriteManager::manager();
    auto favorite = manager->getFavoriteByPos(static_cast<size_t>(ip.row));
    if (!favorite) return;
    // Saving and moving are one-shot modes: they fall out of the switch to be reset to the open
    // mode below. Opening a folder returns early, as there is no mode to end.
    switch (manager->favoriteAction) {
    case MISFavoriteManager::kActionSaveMessage:
        // A true result means the message was already kept. The early return leaves the add mode
        // on, so the user can still choose another folder.
        if (manager->addMessage(MISMessageDataHandler::handler()->currentMessage, favorite)) {
            auto alert = Utils::alertWithTitle("提示", "您已收藏过该信息", nullptr, std::string("确定"));
            alert->show();
            return;
        }
        break;
    case MISFavoriteManager::kActionMoveMessages: {
        // Into the folder they are in, nothing moves: removing and adding again would
        // lose both links when the removal is acknowledged.
        const bool intoSource = manager->favoriteReAllotFrom &&
                                manager->favoriteReAllotFrom->favoriteId == favorite->favoriteId;
        if (!intoSource) {
            // A selection made in edit mode takes precedence; curFavoriteMsg is used only when
            // that selection is empty, for a move of a single message.
            if (!manager->selectedFavoriteMsgs.empty()) {
                for (const auto& message : manager->selectedFavoriteMsgs)
                    manager->reAllotFavoriteMsg(message, manager->favoriteReAllotFrom, favorite);
            } else {
                manager->reAllotFavoriteMsg(manager->curFavoriteMsg, manager->favoriteReAllotFrom, favorite);
            }
        }
        // Cleared even when the source folder was chosen and nothing moved, so a later move does
        // not start with these messages.
        manager->selectedFavoriteMsgs.clear();
        manager->curFavoriteMsg = nullptr;
        break;
    }
    default: {
        manager->setCurFavorite(favorite);
        if (auto nav = navigationController()) nav->pushViewController(MISFavoriteMessageViewController::create(), true);
        return;
    }
    }
    manager->favoriteAction = MISFavoriteManager::kActionOpen;
    // Redraws the rows with their new counts and, after adding, without the add hint and with the
    // long press available again.
    tableView.reloadData();
}

// ---- Dialogs ---------------------------------------------------------------------------------

void MISFavoriteViewController::didDismissWithButtonIndex(UIActionSheet& sheet, int64_t buttonIndex) {
    if (sheet.tag() != kTagFolderSheet) return;
    // Index 0 is the delete button and 1 is rename; cancelling matches neither and does nothing.
    // Delete still passes through the confirmation alert.
    if (buttonIndex == 0) {
        showDeleteAlert();
    } else if (buttonIndex == 1) {
        if (auto nav = navigationController()) nav->pushViewController(MISFavoriteRenameViewController::create(), true);
    }
}

void MISFavoriteViewController::didDismissWithButtonIndex(UIAlertView& alert, int64_t buttonIndex) {
    // Cancel is button 0 and confirm is button 1. The folder is read from the manager at this
    // moment, so curFavorite must not change while the alert is up; delFavorite ignores a null
    // one.
    if (alert.tag() == kTagDeleteAlert && buttonIndex == 1) delFavorite(MISFavoriteManager::manager()->curFavorite());
}
