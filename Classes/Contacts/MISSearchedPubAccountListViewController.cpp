/*
 * Shows a list of accounts handed over at creation and makes no search of its own. The vector is
 * not changed afterwards, so row i stands for element i in both the cell and the tap methods. Each
 * of them checks the index and then the entry for null before using it. A tap chooses between the
 * stored account and the search result and pushes the profile page.
 */
#include "Contacts/MISSearchedPubAccountListViewController.h"

#include "Contacts/MISContactTitleCell.h"
#include "Contacts/MISPubAccountDetailViewController.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISContactPublic.h"

#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"

using namespace platform::ui;

std::shared_ptr<MISSearchedPubAccountListViewController> MISSearchedPubAccountListViewController::
    initWithSearchedPubAccountsList(const std::vector<std::shared_ptr<MISContactPublic>>& pubAccounts) {
    auto page = platform::ui::create<MISSearchedPubAccountListViewController>();
    // The vector is copied but the accounts in it are shared with the caller.
    page->pubAccounts_ = pubAccounts;
    page->setTitle("公众号搜索结果");
    return page;
}

void MISSearchedPubAccountListViewController::viewDidLoad() {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    auto list = UITableView::initWithFrame(CGRectMake(0, 0, screen.width(), screen.height() - 64), UITableViewStyle::Plain);
    list->setSeparatorStyle(UITableViewCellSeparatorStyle::SingleLine);
    list->setRowHeight(MISContactTitleCell::heightForCell());
    list->setBackgroundColor(UIColor::clearColor());
    list->setDataSource(sharedAs<UITableViewDataSource>(this));
    list->setDelegate(sharedAs<UITableViewDelegate>(this));
    // Set before the base's viewDidLoad runs, so the base works with this plain list from the
    // start.
    setTable(list);
    MISTableViewController::viewDidLoad();
}

int64_t MISSearchedPubAccountListViewController::numberOfRowsInSection(UITableView&, int64_t) {
    return static_cast<int64_t>(pubAccounts_.size());
}

std::shared_ptr<UITableViewCell> MISSearchedPubAccountListViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                               const NSIndexPath& ip) {
    // The cast gives null both when no cell waits for reuse and when the waiting one is of another
    // class; either way a new cell is made under the same identifier.
    auto cell = std::dynamic_pointer_cast<MISContactTitleCell>(tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier));
    if (!cell) cell = platform::ui::create<MISContactTitleCell>(UITableViewCellStyle::Default, std::string(kReuseIdentifier));
    cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    // With 3 accounts, rows 0 to 2 pass and row 3 returns here. A cell is returned even then, as
    // the table needs one for each row it asks about.
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= pubAccounts_.size()) return cell;
    const auto& account = pubAccounts_[static_cast<size_t>(ip.row)];
    if (!account) return cell;
    // An account without a name shows an empty text.
    cell->nameLabel()->setText(Utils::shownText(account->displayName().value_or(""), Utils::kShownLineLength));
    ImageLoader::setImageWithURL(cell->avatarImageView(), Utils::smallAvatarURLFromURLString(account->avatarAdress).value_or(""),
                                 UIImage::imageNamed("Public"), nullptr);
    return cell;
}

void MISSearchedPubAccountListViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    // Done before the checks, so the highlight goes even when the tap opens nothing.
    tableView.deselectRowAtIndexPath(ip, false);
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= pubAccounts_.size() || !pubAccounts_[static_cast<size_t>(ip.row)])
        return;
    const auto& found = pubAccounts_[static_cast<size_t>(ip.row)];
    // Looked up by contactID at each tap, so an account followed since the list was shown opens as
    // followed. A null result means it is not followed, and the search result itself is passed on.
    auto followed = MISPubAccountDetailViewController::followedAccount(found->contactID);
    auto profile = followed ? MISPubAccountDetailViewController::initContactPublic(followed, 1)
                            : MISPubAccountDetailViewController::initContactPublic(found, 2);
    profile->setHidesBottomBarWhenPushed(true);
    // Without a navigation controller the new profile page is simply dropped.
    if (auto nav = navigationController()) nav->pushViewController(profile, true);
}
