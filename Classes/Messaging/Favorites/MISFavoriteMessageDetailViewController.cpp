/*
 * Shows the favourites manager's current message as the one row of a table, over a footer with two
 * actions. The bubble is built when the view loads, so curFavoriteMsg has to be set before the
 * page is shown; from then on its delegate calls drive row height, links, calls and pictures.
 * Deleting and calling both go through an action sheet, and the sheet's tag tells
 * didDismissWithButtonIndex which one was answered. Moving does no work here: it leaves the mode
 * and the source folder in the manager and returns to the folder list.
 */
#include "Messaging/Favorites/MISFavoriteMessageDetailViewController.h"

#include "Campus/MISWebViewController.h"
#include "Contacts/MISContactDetailViewController.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Data/Favorites/MISFavoriteManager.h"
#include "Data/Favorites/MISFavoriteMessage.h"
#include "Messaging/Chat/MISChatViewController.h"
#include "Messaging/Favorites/MISFavoriteMessageViewController.h"
#include "Messaging/Favorites/MISFavoriteViewController.h"
#include "Shell/Profile/MISUserInfoViewController.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITableViewCell.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

namespace {

// The status bar, the navigation bar and the footer.
constexpr double kKeptDetailChrome = 20 + 44 + 44;

} // namespace

std::shared_ptr<MISFavoriteMessageDetailViewController> MISFavoriteMessageDetailViewController::create() {
    auto page = platform::ui::create<MISFavoriteMessageDetailViewController>();
    page->setTitle("消息内容");
    return page;
}

// ---- Screen ----------------------------------------------------------------------------------------------

CGRect MISFavoriteMessageDetailViewController::tableRect() {
    // On a 320 × 480 screen the table is 480 - 108 = 372 high; the footer then covers 372 to 416,
    // and the 64 of the two bars above make up the full 480.
    const CGRect screen = UIScreen::mainScreen()->bounds();
    return CGRect{{0, 0}, {screen.width(), screen.height() - kKeptDetailChrome}};
}

void MISFavoriteMessageDetailViewController::viewDidLoad() {
    auto table = UITableView::initWithFrame(tableRect(), UITableViewStyle::Plain);
    table->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    table->setBackgroundColor(UIColor::clearColor());
    table->setDataSource(sharedAs<UITableViewDataSource>(this));
    table->setDelegate(sharedAs<UITableViewDelegate>(this));
    // The table has to be in place before the footer is made, because detailFooterView reads the
    // table's bottom edge for its own position.
    setTable(table);
    MISTableViewController::viewDidLoad();
    view()->addSubview(detailFooterView());
    // Until this has run messageItem_ is empty and the table reports no rows.
    buildMessageItem();
}

std::shared_ptr<UIButton> MISFavoriteMessageDetailViewController::deleteButton() {
    if (!deleteButton_) {
        deleteButton_ = MISFavoriteMessageViewController::footerButton("删除");
        deleteButton_->addTarget(weakAction(this, &MISFavoriteMessageDetailViewController::showDeleteAlertView),
                                 UIControlEventTouchUpInside);
    }
    return deleteButton_;
}

std::shared_ptr<UIButton> MISFavoriteMessageDetailViewController::reGroupButton() {
    if (!reGroupButton_) {
        reGroupButton_ = MISFavoriteMessageViewController::footerButton("重新分组");
        reGroupButton_->addTarget(weakAction(this, &MISFavoriteMessageDetailViewController::clickReallot),
                                  UIControlEventTouchUpInside);
    }
    return reGroupButton_;
}

std::shared_ptr<UIView> MISFavoriteMessageDetailViewController::detailFooterView() {
    // Built once; later calls return the same view, so the buttons and their constraints are not
    // added twice.
    if (footerView_) return footerView_;
    footerView_ = UIView::initWithFrame(
        CGRect{{0, table()->frame().maxY()}, {UIScreen::mainScreen()->bounds().width(), kFooterHeight}});
    const std::map<std::string, std::shared_ptr<UIView>> views{{"deleteButton", deleteButton()},
                                                               {"reGroupButton", reGroupButton()}};
    // The buttons must be in the footer before the constraints are activated, since the formats
    // tie them to their superview's edges.
    for (const auto& [name, button] : views) footerView_->addSubview(button);
    // The two buttons share the width equally: at 320 the three gaps of 30 leave 230, so 115 for
    // each. Gaps of 2 above and below leave 40 of the footer's 44 in height.
    for (const char* format : {"|-30-[deleteButton]-30-[reGroupButton(deleteButton)]-30-|", "V:|-2-[deleteButton]-2-|",
                               "V:|-2-[reGroupButton]-2-|"})
        NSLayoutConstraint::activateConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));
    return footerView_;
}

// ---- The bubble -------------------------------------------------------------------------------------------

void MISFavoriteMessageDetailViewController::buildMessageItem() {
    auto bubble = MISChatMessageView::initWithMessage(MISFavoriteManager::manager()->curFavoriteMsg,
                                                      sharedAs<MISChatMessageViewDelegate>(this));
    messageItem_ = MessageItem{bubble, bubble->bounds().height()};
}

void MISFavoriteMessageDetailViewController::reloadMessageItem(MISChatMessageView& view) {
    // A call from another bubble, or one that comes before messageItem_ is filled, changes
    // nothing.
    if (!messageItem_ || messageItem_->view.get() != &view) return;
    messageItem_->height = view.bounds().height();
}

void MISFavoriteMessageDetailViewController::didRelayoutMessage(MISChatMessageView& view) {
    // The new height is stored before the reload, because the reload asks heightForRowAtIndexPath
    // for it. Without a loaded view there is no table to reload, and the stored height is enough.
    reloadMessageItem(view);
    if (isViewLoaded()) table()->reloadData();
}

int64_t MISFavoriteMessageDetailViewController::numberOfRowsInSection(UITableView&, int64_t) {
    return messageItem_ ? 1 : 0;
}

std::shared_ptr<UITableViewCell> MISFavoriteMessageDetailViewController::cellForRowAtIndexPath(UITableView&,
                                                                                              const NSIndexPath&) {
    // Made afresh: the one row is never reused.
    auto cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "");
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    cell->setBackgroundColor(UIColor::clearColor());
    // Adding the bubble to the new cell takes it out of the cell that held it before, so one
    // bubble serves across reloads and keeps its state.
    if (messageItem_) cell->contentView()->addSubview(messageItem_->view);
    return cell;
}

std::optional<double> MISFavoriteMessageDetailViewController::heightForRowAtIndexPath(UITableView&,
                                                                                      const NSIndexPath&) {
    return messageItem_ ? messageItem_->height : 0.0;
}

// ---- Deleting and moving ----------------------------------------------------------------------------------

void MISFavoriteMessageDetailViewController::showDeleteAlertView() {
    auto sheet = Utils::sheetWithTitle("删除该条消息吗？", sharedAs<UIActionSheetDelegate>(this),
                                       std::string("取消"), std::string("确定"));
    sheet->setTag(kTagDeleteSheet);
    sheet->showInView(view());
}

void MISFavoriteMessageDetailViewController::clickDelete() {
    auto manager = MISFavoriteManager::manager();
    manager->delFavoriteMsg(manager->curFavoriteMsg, manager->curFavorite());
    // Posted after the deletion, so that an observer reading the folder finds it without the
    // message.
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyFavoriteModify);
    if (auto stack = navigationController()) stack->popViewControllerAnimated(false);
}

void MISFavoriteMessageDetailViewController::clickReallot() {
    auto manager = MISFavoriteManager::manager();
    // No earlier selection of the list rides along: the folder list moves the message shown.
    manager->selectedFavoriteMsgs.clear();
    // The mode and the source folder are set before the pop, so the move is fully described by the
    // time the folder list shows again.
    manager->favoriteAction = MISFavoriteManager::kActionMoveMessages;
    manager->favoriteReAllotFrom = manager->curFavorite();
    popToFolders();
}

void MISFavoriteMessageDetailViewController::clickCopy() {}

void MISFavoriteMessageDetailViewController::popToFolders() {
    auto stack = navigationController();
    if (!stack) return;
    // Looks for the folder list by type, since other pages may lie between it and this one. With
    // no such page on the stack this page stays where it is.
    for (const auto& page : stack->viewControllers())
        if (std::dynamic_pointer_cast<MISFavoriteViewController>(page)) {
            stack->popToViewController(page, false);
            // Leaves the loop at once: the pop changes the stack being walked and may release this
            // page.
            return;
        }
}

// ---- Links, avatars, pictures -------------------------------------------------------------------------------

void MISFavoriteMessageDetailViewController::didGoUserPage(int64_t userId) {
    std::shared_ptr<UIViewController> page;
    // The user's own avatar leads to the profile page, any other id to the contact page for that
    // id.
    if (userId == MISSetting::sharedSetting()->userId) page = MISUserInfoViewController::create();
    else page = MISContactDetailViewController::initWithUserId(userId);
    // Set before the push, because the navigation controller looks at it while pushing.
    page->setHidesBottomBarWhenPushed(true);
    if (auto stack = navigationController()) stack->pushViewController(page, true);
}

// Both kinds of link, news and plain web addresses, end here, so they open with the same settings.
void MISFavoriteMessageDetailViewController::openWebPage(const std::string& url) {
    auto page = MISWebViewController::initWithURLString(url);
    page->showActionButton = true;
    page->setHidesBottomBarWhenPushed(true);
    if (auto stack = navigationController()) stack->pushViewController(page, true);
}

void MISFavoriteMessageDetailViewController::didClickdNewsURL(MISChatMessageView&, const std::string& url) {
    openWebPage(url);
}

void MISFavoriteMessageDetailViewController::didclickedWithHttp(MISChatMessageView&, const std::string& url) {
    openWebPage(url);
}

void MISFavoriteMessageDetailViewController::didclickedWithTel(MISChatMessageView&, const std::string& tel) {
    // The sheet reports just its tag and a button index, so the number is put aside here for
    // didDismissWithButtonIndex to dial.
    tempPhoneNumber = tel;
    auto sheet = Utils::sheetWithTitle("拨打电话？", sharedAs<UIActionSheetDelegate>(this), std::string("取消"),
                                       "呼叫" + tel);
    sheet->setTag(kTagCallSheet);
    sheet->showInView(view());
}

void MISFavoriteMessageDetailViewController::didClicekWithImageView(MISChatMessageView&,
                                                                    const std::shared_ptr<UIImageView>& imageView) {
    // The picture is opened from the kept message's content, not from the bubble that was tapped;
    // with no current message the tap does nothing.
    if (auto kept = MISFavoriteManager::manager()->curFavoriteMsg)
        MISChatViewController::showPictureOfContent(kept->favoriteMsgContent, imageView);
}

void MISFavoriteMessageDetailViewController::didDismissWithButtonIndex(UIActionSheet& sheet, int64_t buttonIndex) {
    // Index 0 is the confirming button on both sheets. Any other answer, such as cancelling,
    // leaves the message and the stored number alone.
    if (buttonIndex != 0) return;
    if (sheet.tag() == kTagDeleteSheet) clickDelete();
    else if (sheet.tag() == kTagCallSheet) Utils::callPhone(tempPhoneNumber);
}
