/*
 * Shows the contacts page as one table: entry rows for applications and group notices, then the
 * classes, then people in sections filed by pinyin. The data comes from the shared
 * MISContactDataHandler; viewDidLoad and the observed notifications lead to reloadContact, which
 * rebuilds `sections_` and reloads the table. The search results table shares the data source and
 * delegate methods, so these ask isSearchTable whether to read `sections_` or
 * `searchedDisplayList_`. For cells, heights and taps the row comes from rowAt, and its dynamic
 * type decides how it is drawn and what it opens.
 */
#include "Contacts/MISContactsViewController.h"

#include "Contacts/MISApplyHistoryViewController.h"
#include "Contacts/MISContactDetailViewController.h"
#include "Contacts/MISContactHeaderView.h"
#include "Contacts/MISContactMultiCell.h"
#include "Contacts/MISContactSections.h"
#include "Contacts/MISContactTitleCell.h"
#include "Contacts/MISContactTitleRedNotifyCell.h"
#include "Contacts/MISContactTitleSignCell.h"
#include "Contacts/MISGroupDetailViewController.h"
#include "Contacts/MISGroupsListViewController.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISContactApply.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactExpanded.h"
#include "Data/Contacts/MISContactGroupClass.h"
#include "Data/Contacts/MISContactNoticeList.h"
#include "Data/Contacts/MISContactParent.h"
#include "Data/Contacts/MISContactPublic.h"
#include "Data/Contacts/MISContactPublicList.h"
#include "Data/Contacts/MISContactUser.h"
#include "Messaging/MISBadgeView.h"
#include "Messaging/Sessions/MISMessagePopViewController.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/MISSignView.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

namespace {
constexpr const char* kContactsTitle = "通讯录";
constexpr const char* kContactsApplyName = "新联系人";
constexpr const char* kContactsNoticeName = "群通知";
constexpr const char* kContactsClassSection = "我的班级";
// Shown in the index strip for the class section, whose full title would be too long there.
constexpr const char* kContactsClassIndex = "班";
constexpr const char* kContactsAvatarPlaceholder = "Avatar_default_small";

// A vector of pointers to a derived type does not convert to a vector of base pointers, so a new
// vector is built element by element. It shares the contacts with the handler's list.
template <class List>
std::vector<std::shared_ptr<MISContactBase>> contactsAsRows(const List& list) {
    return std::vector<std::shared_ptr<MISContactBase>>(list.begin(), list.end());
}

// The pinyin name a row is filed and sorted by: a parents row goes by its first parent.
std::string_view contactsRowPinyin(const MISContactBase& row) {
    // The result is a view into the contact's own string, so it must not outlive the row. A
    // parents row with no first parent yields an empty name.
    if (auto* parents = dynamic_cast<const MISContactExpanded*>(&row))
        return parents->users.empty() || !parents->users.front() ? std::string_view{}
                                                                  : std::string_view(parents->users.front()->pinyinName);
    return row.pinyinName;
}

// When no small-avatar URL can be formed, an empty address is passed on along with the placeholder
// image.
void contactsShowAvatar(const std::shared_ptr<UIImageView>& view, const std::string& avatarAdress) {
    ImageLoader::setImageWithURL(view, Utils::smallAvatarURLFromURLString(avatarAdress).value_or(""),
                                 UIImage::imageNamed(kContactsAvatarPlaceholder), nullptr);
}
} // namespace

// The page listens from its creation, not from the loading of its view. A notification that comes
// in between already rebuilds the sections, and reloadContact then leaves the table alone. Without
// one, `sections_` stays empty until viewDidLoad.
std::shared_ptr<MISContactsViewController> MISContactsViewController::create() {
    auto page = platform::ui::create<MISContactsViewController>();
    page->setTitle(kContactsTitle);
    page->observe();
    page->buildContactList();
    page->sectionIndex_ = MISContactSections::letterKeys();
    return page;
}

// Uses the same `this` that observe registered. The search controller is detached as well, so that
// if it outlives the page it has no page left to call.
MISContactsViewController::~MISContactsViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (searchController_) {
        searchController_->setDelegate(nullptr);
        searchController_->setSearchResultsDataSource(nullptr);
        searchController_->setSearchResultsDelegate(nullptr);
    }
}

// Five different events lead to the same full rebuild; none of them patches a single row, so rows
// and index paths from before a notification may no longer match.
void MISContactsViewController::observe() {
    auto& center = platform::NotificationCenter::defaultCenter();
    for (std::string_view name : {MISNotifyContactUpdate, MISNotifyClearApplyFriends, MISNotifyDeleteGroup,
                                  MISNotifyDeleteContact, MISNotifyModifyContactAlias})
        center.addObserver(this, name, weakAction(this, &MISContactsViewController::updateContactList));
}

// ---- Screen -------------------------------------------------------------------------------------

void MISContactsViewController::viewDidLoad() {
    // A plain list in place of the base's grouped one, with rows of their own heights.
    auto list = UITableView::initWithFrame(tableRect(), UITableViewStyle::Plain);
    list->setSeparatorStyle(UITableViewCellSeparatorStyle::SingleLine);
    list->setBackgroundView(nullptr);
    list->setBackgroundColor(UIColor::clearColor());
    list->setDataSource(sharedAs<UITableViewDataSource>(this));
    list->setDelegate(sharedAs<UITableViewDelegate>(this));
    // The bar made here is the one searchController later attaches to; both get it through
    // searchBar(), which creates it once.
    list->setTableHeaderView(searchBar());
    list->registerClass<MISContactTitleCell>(MISContactTitleCell::kReuseIdentifier);
    list->registerClass<MISContactTitleSignCell>(MISContactTitleSignCell::kReuseIdentifier);
    list->registerClass<MISContactTitleRedNotifyCell>(MISContactTitleRedNotifyCell::kReuseIdentifier);
    list->registerHeaderFooterFactory(kHeaderIdentifier, [](const std::string& reuseId) {
        return std::static_pointer_cast<UITableViewHeaderFooterView>(MISContactHeaderView::initWithReuseIdentifier(reuseId));
    });
    // Set before the base's viewDidLoad runs, so that the base finds this list already in place.
    setTable(list);
    MISTableViewController::viewDidLoad();

    // Added after the base has set up the page, which puts the menu above the views added before
    // it.
    view()->addSubview(popViewController()->view());
    // Called for its side effect: the first call creates the controller and registers the cells of
    // the results table.
    searchController();
    reloadContact();
}

std::shared_ptr<UIBarButtonItem> MISContactsViewController::rightBarButtonItem() {
    // The button's action holds the menu weakly, so it does not keep the menu alive, and a tap
    // after the menu is gone does nothing.
    std::weak_ptr<MISMessagePopViewController> menu = popViewController();
    auto item = Utils::buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonFuction",
                                               "NavigationAndTabBar.bundle/NavigationButtonFuctionHL", [menu] {
                                                   if (auto m = menu.lock()) m->toggleHisView();
                                               });
    // The button shows only an image, so a screen reader needs this text to name it.
    item->setAccessibilityLabel("更多");
    return item;
}

// Takes its width from the screen, because it is first asked for while the page's table is still
// being set up.
const std::shared_ptr<UISearchBar>& MISContactsViewController::searchBar() {
    if (!searchBar_) searchBar_ = UISearchBar::initWithFrame(CGRectMake(0, 0, UIScreen::mainScreen()->bounds().width(), 44));
    return searchBar_;
}

const std::shared_ptr<UISearchDisplayController>& MISContactsViewController::searchController() {
    if (!searchController_) {
        searchController_ = UISearchDisplayController::initWithSearchBar(searchBar(), sharedAs<UIViewController>(this));
        searchController_->setDelegate(sharedAs<UISearchDisplayDelegate>(this));
        searchController_->setSearchResultsDataSource(sharedAs<UITableViewDataSource>(this));
        searchController_->setSearchResultsDelegate(sharedAs<UITableViewDelegate>(this));
        // Registrations belong to one table, so the results table needs its own:
        // cellForRowAtIndexPath dequeues from whichever table asks. No header is registered, since
        // viewForHeaderInSection gives the results none, and no parents cell, since parentsCell
        // creates that directly.
        auto results = searchController_->searchResultsTableView();
        results->registerClass<MISContactTitleCell>(MISContactTitleCell::kReuseIdentifier);
        results->registerClass<MISContactTitleSignCell>(MISContactTitleSignCell::kReuseIdentifier);
        results->registerClass<MISContactTitleRedNotifyCell>(MISContactTitleRedNotifyCell::kReuseIdentifier);
    }
    return searchController_;
}

// ---- Building -----------------------------------------------------------------------------------

void MISContactsViewController::updateContactList() { reloadContact(); }

// The order matters: buildSections groups what buildContactList has just put into `contacts_`. The
// table is touched only once the view is loaded, as notifications can arrive earlier.
void MISContactsViewController::reloadContact() {
    buildContactList();
    buildSections();
    if (isViewLoaded()) table()->reloadData();
}

// `contacts_` is also the list that a search filters.
void MISContactsViewController::buildContactList() { contacts_ = MISContactDataHandler::handler()->contacts; }

// Builds into a local list and replaces `sections_` at the end. The third field of a record is its
// index title: an empty string keeps the section out of the index strip, while no value means the
// section name serves. The sections without a title have to come first, because getIgnoreIndex
// counts only leading ones.
void MISContactsViewController::buildSections() {
    auto handler = MISContactDataHandler::handler();
    std::vector<MISContactSectionRecord> built;
    if (!handler->applyContacts.empty()) {
        auto apply = MISContactApply::create();
        apply->name = kContactsApplyName;
        built.push_back({"", {apply}, std::string()});
    }
    if (!handler->groups.empty()) {
        // A single row stands for all the groups; openRow reads the groups themselves from the
        // handler when it is tapped.
        auto notices = MISContactNoticeList::create();
        notices->groupName = kContactsNoticeName;
        built.push_back({"", {notices}, std::string()});
    }
    if (handler->hasClassList())
        built.push_back({kContactsClassSection, contactsAsRows(handler->classes), std::string(kContactsClassIndex)});

    // One row per teacher and student, one per child's parents (a single parent alone).
    std::vector<std::shared_ptr<MISContactBase>> rows;
    // Groups {A} and {B, C} become two rows: A itself, and one MISContactExpanded with B and C as
    // its users.
    for (const auto& group : handler->contactsClassifyWithContacts(contacts_)) {
        if (group.empty()) continue;
        if (group.size() < 2) {
            rows.push_back(group.front());
            continue;
        }
        // Made anew on every rebuild, so the fold state that a tap stored in the old object is not
        // carried over.
        auto parents = MISContactExpanded::create();
        for (const auto& member : group)
            if (auto parent = std::dynamic_pointer_cast<MISContactParent>(member)) parents->users.push_back(parent);
        rows.push_back(parents);
    }
    // `names` runs parallel to `rows`, and each bucket returns positions in it: a bucket with rows
    // {2, 0} takes rows[2] and then rows[0]. The views point into contacts that `rows` keeps
    // alive, so `rows` must not be changed before the loop is done.
    std::vector<std::string_view> names;
    names.reserve(rows.size());
    for (const auto& row : rows) names.push_back(contactsRowPinyin(*row));
    for (const auto& bucket : MISContactSections::bucketsForPinyinNames(names)) {
        // No index title of its own: the bucket's key serves as both header and index title.
        MISContactSectionRecord section{bucket.key, {}, std::nullopt};
        section.items.reserve(bucket.rows.size());
        for (size_t at : bucket.rows) section.items.push_back(rows[at]);
        built.push_back(std::move(section));
    }
    sections_ = std::move(built);
}

// Counts the sections before the first one with an index title. With applications and group
// notices both present the result is 2, with neither it is 0. It stops at the first titled
// section, so an untitled one further down would not be counted.
int64_t MISContactsViewController::getIgnoreIndex() const {
    int64_t ignored = 0;
    for (const auto& section : sections_) {
        if (!section.sectionIndex.value_or(section.sectionName).empty()) break;
        ++ignored;
    }
    return ignored;
}

// Looks in the main table's sections only, so it must not be given a path from the search results.
// A path out of range finds no row, the cast then yields null, and the answer is no.
bool MISContactsViewController::canDelete(const NSIndexPath& ip) const {
    auto contact = std::dynamic_pointer_cast<MISContactUser>(mainRowAt(ip));
    return contact && !contact->isPreset;
}

// ---- Rows ---------------------------------------------------------------------------------------

bool MISContactsViewController::isSearchTable(const UITableView& tableView) const {
    // Reads the field and not the accessor, so that asking the question never creates the search
    // controller. Tables are compared by address.
    return searchController_ && searchController_->searchResultsTableView().get() == &tableView;
}

// Gives null for a path outside the present sections, such as one kept from before a rebuild;
// callers have to expect that. With three rows in section 2, row 2 is the last valid one and row 3
// gives null.
std::shared_ptr<MISContactBase> MISContactsViewController::mainRowAt(const NSIndexPath& ip) const {
    if (ip.section < 0 || static_cast<size_t>(ip.section) >= sections_.size()) return nullptr;
    const auto& items = sections_[static_cast<size_t>(ip.section)].items;
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= items.size()) return nullptr;
    return items[static_cast<size_t>(ip.row)];
}

std::shared_ptr<MISContactBase> MISContactsViewController::rowAt(const UITableView& tableView,
                                                                 const NSIndexPath& ip) const {
    if (!isSearchTable(tableView)) return mainRowAt(ip);
    // The results are one flat list, so a path in any section other than 0 has no row.
    if (ip.section != 0 || ip.row < 0 || static_cast<size_t>(ip.row) >= searchedDisplayList_.size()) return nullptr;
    return searchedDisplayList_[static_cast<size_t>(ip.row)];
}

std::optional<int64_t> MISContactsViewController::numberOfSectionsInTableView(UITableView& tableView) {
    if (isSearchTable(tableView)) return 1;
    return static_cast<int64_t>(sections_.size());
}

int64_t MISContactsViewController::numberOfRowsInSection(UITableView& tableView, int64_t section) {
    if (isSearchTable(tableView)) return static_cast<int64_t>(searchedDisplayList_.size());
    if (section < 0 || static_cast<size_t>(section) >= sections_.size()) return 0;
    return static_cast<int64_t>(sections_[static_cast<size_t>(section)].items.size());
}

std::shared_ptr<UITableViewCell> MISContactsViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                  const NSIndexPath& ip) {
    auto row = rowAt(tableView, ip);
    // A name comes from the server as long as it is: a row lays out one line of it.
    auto shownName = [](const std::string& name) { return Utils::shownText(name, Utils::kShownLineLength); };
    auto titleCell = [&](const std::string& name, const char* image) {
        auto cell = std::static_pointer_cast<MISContactTitleCell>(
            tableView.dequeueReusableCellWithIdentifier(MISContactTitleCell::kReuseIdentifier, ip));
        cell->nameLabel()->setText(name);
        cell->avatarImageView()->setImage(UIImage::imageNamed(image));
        return std::static_pointer_cast<UITableViewCell>(cell);
    };
    // A table view must get a cell for every path it asks about, so a missing row is drawn as a
    // blank title cell.
    if (!row) return titleCell("", kContactsAvatarPlaceholder);
    if (std::dynamic_pointer_cast<MISContactPublicList>(row))
        return titleCell(shownName(row->displayName().value_or("")), "Public");
    if (std::dynamic_pointer_cast<MISContactNoticeList>(row))
        return titleCell(shownName(row->displayName().value_or("")), "Notice");
    // The name is shortened before the member count is added, so a very long group name cannot
    // push the count out of the text.
    if (auto group = std::dynamic_pointer_cast<MISContactGroup>(row))
        return titleCell(shownName(group->displayName().value_or("")) + "(" + std::to_string(group->users.size()) + "人)",
                         "Avatar_group_small");
    if (std::dynamic_pointer_cast<MISContactApply>(row)) {
        auto cell = std::static_pointer_cast<MISContactTitleRedNotifyCell>(
            tableView.dequeueReusableCellWithIdentifier(MISContactTitleRedNotifyCell::kReuseIdentifier, ip));
        cell->nameLabel()->setText(shownName(row->displayName().value_or("")));
        cell->avatarImageView()->setImage(UIImage::imageNamed("NewFriend"));
        // The count is read from the handler at drawing time; a change shows once the row is drawn
        // again, for example by reloadContact.
        cell->badgeView()->setBadgeValue(MISContactDataHandler::handler()->applyContactsCount.get());
        return cell;
    }
    if (std::dynamic_pointer_cast<MISContactExpanded>(row)) return parentsCell(row);
    // The fallback for rows that none of the casts above has claimed. Avatar and signature are
    // filled in only for a MISContactUser.
    auto cell = std::static_pointer_cast<MISContactTitleSignCell>(
        tableView.dequeueReusableCellWithIdentifier(MISContactTitleSignCell::kReuseIdentifier, ip));
    cell->nameLabel()->setText(shownName(row->displayName().value_or("")));
    if (auto contact = std::dynamic_pointer_cast<MISContactUser>(row)) {
        contactsShowAvatar(cell->avatarImageView(), contact->avatarAdress);
        cell->signView()->setText(contact->signature);
    }
    return cell;
}

// The static cast below relies on the caller: cellForRowAtIndexPath comes here only after a
// dynamic cast to MISContactExpanded has succeeded.
std::shared_ptr<UITableViewCell> MISContactsViewController::parentsCell(const std::shared_ptr<MISContactBase>& row) {
    // A new row every time: its member rows are added once and never taken away.
    auto parents = std::static_pointer_cast<MISContactExpanded>(row);
    auto cell = platform::ui::create<MISContactMultiCell>(UITableViewCellStyle::Default, std::string());
    std::vector<std::shared_ptr<MISContactUser>> members(parents->users.begin(), parents->users.end());
    // The conditional yields a temporary pointer, whose life this reference extends to the end of
    // the function. The first parent supplies the child's name and the avatar for the whole row.
    const auto& first = parents->users.empty() ? nullptr : parents->users.front();
    // Two parents of child X read "X的家长(2人)". Only the child's name is shortened, so the suffix
    // and the count stay whole.
    cell->nameLabel()->setText(Utils::shownText(first ? first->childName : std::string(), Utils::kShownLineLength) + "的家长(" +
                               std::to_string(parents->users.size()) + "人)");
    contactsShowAvatar(cell->avatarImageView(), first ? first->avatarAdress : std::string());
    // The fold state lives in the row object, because the cell is thrown away and built again at
    // each reload.
    cell->setIsExpand(parents->isExpand);
    cell->setSubContacts(members);
    std::weak_ptr<MISContactsViewController> weak = sharedAs<MISContactsViewController>(this);
    // The closure keeps its own copy of the members, so k still means the parent shown in this
    // cell even after the sections have been rebuilt. The page is held weakly, and a tap after it
    // has gone does nothing.
    cell->setSelectedSubCellCompletion([weak, members](int64_t k) {
        auto self = weak.lock();
        if (!self || k < 0 || static_cast<size_t>(k) >= members.size()) return;
        self->pushPage(MISContactDetailViewController::initWithContactUser(members[static_cast<size_t>(k)]));
    });
    return cell;
}

// Only a parents row has a height worked out from its contact. A missing row falls through to the
// title cell's height, which matches the blank title cell drawn for it.
std::optional<double> MISContactsViewController::heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    auto row = rowAt(tableView, ip);
    if (std::dynamic_pointer_cast<MISContactExpanded>(row)) return MISContactMultiCell::heightForCellWithContact(row);
    return MISContactTitleCell::heightForCell();
}

std::shared_ptr<UIView> MISContactsViewController::viewForHeaderInSection(UITableView& tableView, int64_t section) {
    if (isSearchTable(tableView) || section < 0 || static_cast<size_t>(section) >= sections_.size()) return nullptr;
    auto header = std::dynamic_pointer_cast<MISContactHeaderView>(
        tableView.dequeueReusableHeaderFooterViewWithIdentifier(kHeaderIdentifier));
    // Covers the case where the table hands back no header, or one of another class, for which the
    // cast gives null.
    if (!header) header = MISContactHeaderView::initWithReuseIdentifier(kHeaderIdentifier);
    header->setTitle(sections_[static_cast<size_t>(section)].sectionName);
    return header;
}

std::optional<double> MISContactsViewController::heightForHeaderInSection(UITableView& tableView, int64_t section) {
    if (isSearchTable(tableView) || section < 0 || static_cast<size_t>(section) >= sections_.size()) return 0;
    // The sections for applications and group notices have no name and so take no header space.
    return sections_[static_cast<size_t>(section)].sectionName.empty() ? 0 : MISContactHeaderView::heightForHeader();
}

// Untitled sections are left out, so a position in this list is not a section number;
// sectionForSectionIndexTitle makes up the difference.
std::optional<std::vector<std::string>> MISContactsViewController::sectionIndexTitlesForTableView(UITableView& tableView) {
    if (isSearchTable(tableView)) return std::nullopt;
    std::vector<std::string> titles;
    for (const auto& section : sections_) {
        std::string title = section.sectionIndex.value_or(section.sectionName);
        if (!title.empty()) titles.push_back(std::move(title));
    }
    return titles;
}

std::optional<int64_t> MISContactsViewController::sectionForSectionIndexTitle(UITableView&, const std::string&,
                                                                              int64_t index) {
    // With sections for applications, notices, classes, A and C, the strip shows 班, A and C. A
    // touch on C has index 2, and 2 + 2 leads to section 4.
    return index + getIgnoreIndex();
}

// ---- Selecting ----------------------------------------------------------------------------------

void MISContactsViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    tableView.deselectRowAtIndexPath(ip, false);
    // The bar's field holds the keyboard.
    if (isSearchTable(tableView)) searchBar()->textField()->resignFirstResponder();
    auto row = rowAt(tableView, ip);
    if (!row) return;
    // Set before openRow, so the handler already names this row when the next page is created. It
    // is also set for a parents row, which opens no page and only folds.
    MISContactDataHandler::handler()->currentContact = row;
    openRow(row, tableView, ip);
}

void MISContactsViewController::openRow(const std::shared_ptr<MISContactBase>& row, UITableView& tableView,
                                        const NSIndexPath& ip) {
    auto handler = MISContactDataHandler::handler();
    // The list pages get their contents from the handler at the moment of the tap, sorted, and not
    // from the tapped row, which is only an entry point.
    if (std::dynamic_pointer_cast<MISContactApply>(row)) {
        pushPage(MISApplyHistoryViewController::create());
    } else if (std::dynamic_pointer_cast<MISContactPublicList>(row)) {
        pushPage(MISGroupsListViewController::initWithGroups(
            handler->GetSortedContacts(contactsAsRows(handler->publicAccounts)), 1));
    } else if (std::dynamic_pointer_cast<MISContactNoticeList>(row)) {
        pushPage(MISGroupsListViewController::initWithGroups(handler->GetSortedContacts(contactsAsRows(handler->groups)), 0));
    } else if (auto group = std::dynamic_pointer_cast<MISContactGroup>(row)) {
        pushPage(MISGroupDetailViewController::initWithGroup(group));
    } else if (auto contact = std::dynamic_pointer_cast<MISContactUser>(row)) {
        pushPage(MISContactDetailViewController::initWithContactUser(contact));
    } else if (auto parents = std::dynamic_pointer_cast<MISContactExpanded>(row)) {
        // Flipped before the reload, because the reload asks for the cell again and parentsCell
        // reads the flag from this object. The reload goes to the table that was tapped, the only
        // one in which `ip` is valid.
        parents->isExpand = !parents->isExpand;
        tableView.reloadRowsAtIndexPaths({ip}, UITableViewRowAnimation::Automatic);
    }
}

void MISContactsViewController::pushPage(const std::shared_ptr<UIViewController>& page) {
    // Has to be set before the push, since the navigation controller looks at it when the page
    // goes on the stack. Without a navigation controller nothing is shown.
    page->setHidesBottomBarWhenPushed(true);
    if (auto stack = navigationController()) stack->pushViewController(page, true);
}

// ---- Search -------------------------------------------------------------------------------------

std::optional<bool> MISContactsViewController::shouldReloadTableForSearchString(UISearchDisplayController&,
                                                                                const std::string& searchString) {
    // Filters the flat `contacts_` and not `sections_`, so the parents rows put together in
    // buildSections are not searched; parents are matched as single contacts.
    searchedDisplayList_ = MISContactSections::contactsMatching(contacts_, searchString);
    // Makes the results table reload. The list is already replaced by then, so the row count and
    // the cells come from the same search.
    return true;
}
