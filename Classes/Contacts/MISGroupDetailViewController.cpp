/*
 * Shows a group's members in a table divided by the letters of their pinyin names, and opens the
 * group's conversation from a bar below it. The factory keeps the group and registers for contact
 * changes; viewDidLoad lays out the views and then runs the first build. That build turns the
 * group's users into sections_, which the table callbacks read, so it has to come before a table
 * reload. Contact notifications lead to update, which may swap in a fresh group object and then
 * goes through the same rebuild. Sending passes the conversation on through the chat data handler,
 * not through the chat page itself.
 */
#include "Contacts/MISGroupDetailViewController.h"

#include "Contacts/MISContactDetailViewController.h"
#include "Contacts/MISContactHeaderView.h"
#include "Contacts/MISContactSections.h"
#include "Contacts/MISContactTitleSignCell.h"
#include "Core/Utils.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISTopicGroup.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactGroup.h"
#include "Data/Contacts/MISContactGroupClass.h"
#include "Data/Contacts/MISContactGroupCustom.h"
#include "Data/Contacts/MISContactUser.h"
#include "Messaging/Chat/MISChatViewController.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/MISSignView.h"

#include "Platform/Clock.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

namespace {
constexpr double kGroupMembersRowHeight = 55;
} // namespace

// A null group is accepted: the page then gets no title here and its table has no sections.
std::shared_ptr<MISGroupDetailViewController> MISGroupDetailViewController::initWithGroup(
    const std::shared_ptr<MISContactGroup>& group) {
    auto page = platform::ui::create<MISGroupDetailViewController>();
    page->group_ = group;
    if (group) page->setTitle(group->groupName);
    auto& center = platform::NotificationCenter::defaultCenter();
    // The page's raw pointer is the key of both registrations, and the destructor removes them by
    // that same pointer.
    center.addObserver(page.get(), MISNotifyModifyContactAlias, weakAction(page, &MISGroupDetailViewController::update));
    center.addObserver(page.get(), MISNotifyDeleteContact,
                       weakAction(page, &MISGroupDetailViewController::deleteContact));
    page->sectionIndex_ = MISContactSections::letterKeys();
    return page;
}

MISGroupDetailViewController::~MISGroupDetailViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void MISGroupDetailViewController::viewDidLoad() {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    // On a 320 × 568 screen the list is 568 - 113 = 455 high, so the button bar starts at y = 455
    // and ends at 499.
    auto list = UITableView::initWithFrame(CGRectMake(0, 0, screen.width(), screen.height() - kChromeHeight),
                                           UITableViewStyle::Plain);
    list->setSeparatorStyle(UITableViewCellSeparatorStyle::SingleLine);
    list->setRowHeight(kGroupMembersRowHeight);
    list->setBackgroundView(nullptr);
    list->setBackgroundColor(UIColor::clearColor());
    list->setDataSource(sharedAs<UITableViewDataSource>(this));
    list->setDelegate(sharedAs<UITableViewDelegate>(this));
    // cellForRowAtIndexPath casts the dequeued cell to this class without a check, so the class
    // registered under this identifier must stay the same.
    list->registerClass<MISContactTitleSignCell>(MISContactTitleSignCell::kReuseIdentifier);
    list->registerHeaderFooterFactory(kHeaderIdentifier, [](const std::string& reuseId) {
        return std::static_pointer_cast<UITableViewHeaderFooterView>(MISContactHeaderView::initWithReuseIdentifier(reuseId));
    });
    // The table is set before the base viewDidLoad runs, so the base class already finds it in
    // place.
    setTable(list);
    MISTableViewController::viewDidLoad();

    auto bar = buttonBar();
    // buttonBar() makes the bar at y = 0; this moves it to the lower edge of the list.
    bar->setFrame(CGRectMake(0, list->frame().maxY(), screen.width(), kButtonBarHeight));
    view()->addSubview(bar);
    reloadContact();
}

const std::shared_ptr<UIView>& MISGroupDetailViewController::buttonBar() {
    if (!buttonBar_) {
        const double width = UIScreen::mainScreen()->bounds().width();
        buttonBar_ = UIView::initWithFrame(CGRectMake(0, 0, width, kButtonBarHeight));
        buttonBar_->setBackgroundColor(UIColor::clearColor());
        buttonBar_->addSubview(sendButton());
    }
    return buttonBar_;
}

const std::shared_ptr<UIButton>& MISGroupDetailViewController::sendButton() {
    if (!sendButton_) {
        const double width = UIScreen::mainScreen()->bounds().width();
        // Ten points stay free at either side and two above and below: on a 320-point screen the
        // button is 300 × 40 inside the 44-point bar.
        sendButton_ = UIButton::initWithFrame(CGRectMake(10, 2, width - 20, 40));
        sendButton_->setTitle("发送通知", UIControlStateNormal);
        sendButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        sendButton_->titleLabel()->setFont(UIFont::boldSystemFontOfSize(16));
        sendButton_->setBackgroundImage(Utils::buttonColorImage(), UIControlStateNormal);
        sendButton_->addTarget(weakAction(this, &MISGroupDetailViewController::clickMessage),
                               UIControlEventTouchUpInside);
    }
    return sendButton_;
}

// ---- Building -----------------------------------------------------------------------------------

void MISGroupDetailViewController::reloadContact() {
    // The sections are rebuilt even when no view is loaded; the table must not reload before them,
    // because it takes its counts and rows from sections_.
    buildSections();
    if (isViewLoaded()) table()->reloadData();
}

void MISGroupDetailViewController::buildSections() {
    // Cleared before the group is tested, so a page without a group ends up empty instead of
    // keeping old sections.
    sections_.clear();
    if (!group_) return;
    // Null users are dropped first, so that a position in names is also a position in members. For
    // users {a, null, b} both lists have two entries and position 1 means b, which group_->users
    // could not give.
    std::vector<std::shared_ptr<MISContactUser>> members;
    for (const auto& user : group_->users)
        if (user) members.push_back(user);
    // The names are views into the members' own strings, not copies, so members must stay alive
    // and unchanged until the buckets have been made.
    std::vector<std::string_view> names;
    names.reserve(members.size());
    for (const auto& member : members) names.push_back(member->pinyinName);
    for (const auto& bucket : MISContactSections::bucketsForPinyinNames(names)) {
        // No separate index title is set here, so the side index falls back to the section name,
        // which is the bucket's key.
        MISContactSectionRecord section{bucket.key, {}, std::nullopt};
        section.items.reserve(bucket.rows.size());
        for (size_t at : bucket.rows) section.items.push_back(members[at]);
        sections_.push_back(std::move(section));
    }
}

void MISGroupDetailViewController::update() {
    // Before the view is loaded nothing is read again; the first build in viewDidLoad works from
    // the group already held.
    if (!isViewLoaded() || !group_) return;
    auto contacts = MISContactDataHandler::handler();
    // A group the data no longer holds keeps the members last shown.
    if (auto again = contacts->getGroup(group_->groupId, group_->groupType)) group_ = again;
    reloadContact();
}

void MISGroupDetailViewController::deleteContact() { update(); }

// Gives null for a negative or too large section or row, and also when the item is not a
// MISContactUser; the callers then leave the cell unfilled or open nothing.
std::shared_ptr<MISContactUser> MISGroupDetailViewController::userAtIndexPath(const NSIndexPath& ip) const {
    if (ip.section < 0 || static_cast<size_t>(ip.section) >= sections_.size()) return nullptr;
    const auto& items = sections_[static_cast<size_t>(ip.section)].items;
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= items.size()) return nullptr;
    return std::dynamic_pointer_cast<MISContactUser>(items[static_cast<size_t>(ip.row)]);
}

// ---- Sending ------------------------------------------------------------------------------------

void MISGroupDetailViewController::clickMessage() {
    if (!group_ || group_->users.empty()) {
        Utils::showAlert("请选择联系人");
        return;
    }
    auto chat = MISMessageDataHandler::handler();
    // The group's id and its type together pick out the conversation, so the type has to go along
    // with the id.
    std::shared_ptr<MISTopic> conversation =
        chat->getTopicWithContactId(group_->groupId, static_cast<int16_t>(group_->groupType));
    if (!conversation) {
        // Stored by the chat with its first message, not here.
        auto made = MISTopicGroup::initWithReceiverId(group_->groupId,
                                                      static_cast<MISTopicReceiverType>(group_->groupType));
        made->mTopicTilte = group_->groupName;
        made->mLatestRecTime = platform::Date::now();
        conversation = made;
    }
    // The chat page is created without arguments, so the conversation has to be in the handler
    // before that page is pushed. It stays set there even if no navigation controller is found
    // below.
    chat->topic = conversation;
    // Keeps the page while the stack it lies in is taken back to its root.
    auto keep = shared_from_this();
    auto nav = Utils::navigationController();
    if (!nav) return;
    // Popped without animation so that the animated push right after it does not overlap another
    // running transition.
    nav->popToRootViewControllerAnimated(false);
    auto screen = MISChatViewController::create();
    // UIKit reads this flag when the page is pushed, so it has to be set before the push.
    screen->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(screen, true);
}

// ---- Table --------------------------------------------------------------------------------------

std::optional<int64_t> MISGroupDetailViewController::numberOfSectionsInTableView(UITableView&) {
    return static_cast<int64_t>(sections_.size());
}

int64_t MISGroupDetailViewController::numberOfRowsInSection(UITableView&, int64_t section) {
    if (section < 0 || static_cast<size_t>(section) >= sections_.size()) return 0;
    return static_cast<int64_t>(sections_[static_cast<size_t>(section)].items.size());
}

std::shared_ptr<UITableViewCell> MISGroupDetailViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                    const NSIndexPath& ip) {
    auto cell = std::static_pointer_cast<MISContactTitleSignCell>(
        tableView.dequeueReusableCellWithIdentifier(MISContactTitleSignCell::kReuseIdentifier, ip));
    auto member = userAtIndexPath(ip);
    // A row without a member returns the dequeued cell as it is, because the table needs a cell in
    // any case.
    if (!member) return cell;
    cell->nameLabel()->setText(Utils::shownText(member->displayName().value_or(""), Utils::kShownLineLength));
    // A member without a usable avatar address passes an empty URL, with the default picture as
    // placeholder.
    ImageLoader::setImageWithURL(cell->avatarImageView(),
                                 Utils::smallAvatarURLFromURLString(member->avatarAdress).value_or(""),
                                 UIImage::imageNamed("Avatar_default_small"), nullptr);
    cell->signView()->setText(member->signature);
    return cell;
}

std::shared_ptr<UIView> MISGroupDetailViewController::viewForHeaderInSection(UITableView& tableView, int64_t section) {
    if (section < 0 || static_cast<size_t>(section) >= sections_.size()) return nullptr;
    auto header = std::dynamic_pointer_cast<MISContactHeaderView>(
        tableView.dequeueReusableHeaderFooterViewWithIdentifier(kHeaderIdentifier));
    // The reuse pool may give nothing or a view of another class; a new header is then made under
    // the same identifier.
    if (!header) header = MISContactHeaderView::initWithReuseIdentifier(kHeaderIdentifier);
    header->setTitle(sections_[static_cast<size_t>(section)].sectionName);
    return header;
}

std::optional<double> MISGroupDetailViewController::heightForHeaderInSection(UITableView&, int64_t) {
    return MISContactHeaderView::heightForHeader();
}

// Titles are gathered in section order, and a section whose title is empty adds none.
std::optional<std::vector<std::string>> MISGroupDetailViewController::sectionIndexTitlesForTableView(UITableView&) {
    std::vector<std::string> titles;
    for (const auto& section : sections_) {
        std::string title = section.sectionIndex.value_or(section.sectionName);
        if (!title.empty()) titles.push_back(std::move(title));
    }
    return titles;
}

std::optional<int64_t> MISGroupDetailViewController::sectionForSectionIndexTitle(UITableView&, const std::string&,
                                                                                int64_t index) {
    // A title's position serves directly as its section number, which holds while no section is
    // left out of the titles. With sections B, D and M, touching M gives index 2, the third
    // section.
    return index;
}

void MISGroupDetailViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    if (auto member = userAtIndexPath(ip)) {
        auto profile = MISContactDetailViewController::initWithContactUser(member);
        profile->setHidesBottomBarWhenPushed(true);
        if (auto nav = navigationController()) nav->pushViewController(profile, true);
    }
    // Runs after the push and also when no member was found, so the row does not stay highlighted.
    tableView.deselectRowAtIndexPath(ip, true);
}
