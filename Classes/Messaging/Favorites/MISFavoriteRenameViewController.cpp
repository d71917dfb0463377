/*
 * Renames the favourites manager's current folder through a one-row table whose only cell holds
 * the text field. The OK item runs clickSave, which takes the trimmed text, refuses a name already
 * in use, then writes the new name to the store, the folder object and the server request before
 * going back. The folder is not passed in: whoever opens the screen must have called
 * setCurFavorite first, as the folder list does before its action sheet.
 */
#include "Messaging/Favorites/MISFavoriteRenameViewController.h"

#include "Core/Utils.h"
#include "Data/Favorites/MISFavorite.h"
#include "Data/Favorites/MISFavoriteManager.h"
#include "Messaging/Favorites/MISAddFavoriteViewController.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/WeakAction.h"
#include "Protocol/Account/MISUserFavoriteProtocol.h"
#include "Shell/Settings/MISSettingTextFieldCell.h"
#include "Store/MISSQLiteHandler.h"

using namespace platform::ui;

std::shared_ptr<MISFavoriteRenameViewController> MISFavoriteRenameViewController::create() {
    auto screen = platform::ui::create<MISFavoriteRenameViewController>();
    screen->setTitle("重命名");
    return screen;
}

// Tests the field itself, since fieldCell() would build a cell during destruction and ask for a
// shared pointer to an object that has no owner left.
MISFavoriteRenameViewController::~MISFavoriteRenameViewController() {
    if (fieldCell_) fieldCell_->textField()->setDelegate(nullptr);
}

std::shared_ptr<UIBarButtonItem> MISFavoriteRenameViewController::rightBarButtonItem() {
    auto item = Utils::buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonOK",
                                               "NavigationAndTabBar.bundle/NavigationButtonOKHL",
                                               weakAction(this, &MISFavoriteRenameViewController::clickSave));
    item->setAccessibilityLabel("保存");
    return item;
}

std::shared_ptr<MISSettingTextFieldCell> MISFavoriteRenameViewController::fieldCell() {
    if (!fieldCell_) {
        fieldCell_ = MISSettingTextFieldCell::initWithStyle(UITableViewCellStyle::Default, "");
        fieldCell_->textField()->setPlaceholder("请输入新的名字");
        fieldCell_->textField()->setDelegate(sharedAs<UITextFieldDelegate>(this));
    }
    return fieldCell_;
}

void MISFavoriteRenameViewController::clickSave() {
    // An empty optional means the text was refused, so nothing is stored or sent and the screen
    // stays open for another try.
    const auto trimmed = MISAddFavoriteViewController::trimmedFavoriteName(fieldCell()->textField()->text());
    if (!trimmed) return;
    const std::string& name = *trimmed;
    auto manager = MISFavoriteManager::manager();
    // This runs before any write, so a duplicate leaves store, memory and server alike untouched.
    if (manager->getFavoriteByName(name)) {
        Utils::showDeafultWithMessage("该分类已存在");
        return;
    }
    auto favorite = manager->curFavorite();
    if (!favorite) return;
    // Stored with its pending mark first: offline the request is dropped, and the next
    // replay of pending changes sends it.
    MISSQLiteHandler::handler()->updateFavoriteWithFavoriteId(
        favorite->favoriteId, name, static_cast<int8_t>(MISFavoriteUploadAction::RenameFolder));
    auto body = MISUserFavoriteProtocol::create();
    body->operaType = static_cast<int8_t>(MISFavoriteOperaType::RenameFolder);
    body->favoriteID = favorite->favoriteId;
    body->favoriteName = name;
    // The folder object itself takes the new name, so lists that read it show the change without
    // waiting for the server.
    favorite->favoriteName = name;
    MISFavoriteManager::manager()->upload(body);
    if (auto nav = navigationController()) nav->popViewControllerAnimated(false);
}

std::optional<bool> MISFavoriteRenameViewController::shouldChangeCharactersInRange(UITextField& textField,
                                                                                  NSRange range,
                                                                                  const std::string& string) {
    return MISAddFavoriteViewController::limitFavoriteName(textField, range, string, kMaxNameLength);
}

std::optional<int64_t> MISFavoriteRenameViewController::numberOfSectionsInTableView(UITableView&) { return 1; }

int64_t MISFavoriteRenameViewController::numberOfRowsInSection(UITableView&, int64_t) { return 1; }

// The cell is kept by the screen rather than dequeued, so a reload of the table does not lose what
// has been typed.
std::shared_ptr<UITableViewCell> MISFavoriteRenameViewController::cellForRowAtIndexPath(UITableView&,
                                                                                       const NSIndexPath&) {
    return fieldCell();
}

void MISFavoriteRenameViewController::scrollViewWillBeginDragging(UIScrollView& scrollView) {
    MISTableViewController::scrollViewWillBeginDragging(scrollView);
    view()->endEditing(true);
}
