#include "Pickers/MISMessageSingleSelectContactUserViewController.h"

#include "Pickers/MISContactRowsLookup.h"

#include "Contacts/MISContactHeaderView.h"
#include "Contacts/MISContactTitleSignCell.h"
#include "Core/Utils.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactUser.h"
#include "Messaging/Chat/MISChatViewController.h"
#include "Pickers/MISMessageMultiSelectContactUserViewController.h"
#include "Shell/MISSignView.h"

#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UISearchBar.h"
#include "Platform/ui/WeakAction.h"

#include <algorithm>
#include <map>

using namespace platform::ui;
using SinglePicker = MISMessageSingleSelectContactUserViewController;

namespace {
constexpr const char* kSinglePickerHeaderIdentifier = "MISContactHeaderView";
constexpr const char* kSinglePickerAvatarPlaceholder = "Avatar_default_small";
constexpr char kSinglePickerOtherKey = '#';
} // namespace

std::shared_ptr<SinglePicker> SinglePicker::create() {
    auto page = platform::ui::create<SinglePicker>();
    page->contacts_ = MISContactDataHandler::handler()->contacts;
    page->sectionIndex_.push_back(std::string(1, kSinglePickerOtherKey));
    for (char letter = 'A'; letter <= 'Z'; ++letter) page->sectionIndex_.push_back(std::string(1, letter));
    return page;
}

MISMessageSingleSelectContactUserViewController::~MISMessageSingleSelectContactUserViewController() {
    if (searchController_) {
        searchController_->setDelegate(nullptr);
        searchController_->setSearchResultsDataSource(nullptr);
        searchController_->setSearchResultsDelegate(nullptr);
    }
}

const std::shared_ptr<UISearchBar>& SinglePicker::searchBar() {
    if (!searchBar_)
        searchBar_ = UISearchBar::initWithFrame(CGRectMake(0, 0, UIScreen::mainScreen()->bounds().width(), kSearchBarHeight));
    return searchBar_;
}

const std::shared_ptr<UISearchDisplayController>& SinglePicker::searchController() {
    if (!searchController_) {
        searchController_ = UISearchDisplayController::initWithSearchBar(searchBar(), sharedAs<UIViewController>(this));
        searchController_->setDelegate(sharedAs<UISearchDisplayDelegate>(this));
        searchController_->setSearchResultsDataSource(sharedAs<UITableViewDataSource>(this));
        searchController_->setSearchResultsDelegate(sharedAs<UITableViewDelegate>(this));
        auto results = searchController_->searchResultsTableView();
        results->setRowHeight(kRowHeight);
        results->registerClass<MISContactTitleSignCell>(MISContactTitleSignCell::kReuseIdentifier);
    }
    return searchController_;
}

// ---- Life cycle -------------------------------------------------------------------------------------

void SinglePicker::viewDidLoad() {
    auto list = UITableView::initWithFrame(tableRect(), UITableViewStyle::Plain);
    list->setDataSource(sharedAs<UITableViewDataSource>(this));
    list->setDelegate(sharedAs<UITableViewDelegate>(this));
    list->setSeparatorStyle(UITableViewCellSeparatorStyle::SingleLine);
    list->setBackgroundColor(UIColor::clearColor());
    list->setRowHeight(kRowHeight);
    list->registerClass<MISContactTitleSignCell>(MISContactTitleSignCell::kReuseIdentifier);
    list->registerHeaderFooterFactory(kSinglePickerHeaderIdentifier, [](const std::string& reuseId) {
        return std::static_pointer_cast<UITableViewHeaderFooterView>(MISContactHeaderView::initWithReuseIdentifier(reuseId));
    });
    list->setTableHeaderView(searchBar());
    setTable(list);
    MISTableViewController::viewDidLoad();
    setTitle(kTitle);
    searchController();
    buildSections();
}

std::shared_ptr<UIBarButtonItem> SinglePicker::leftBarButtonItem() {
    return Utils::cancelItemWith(weakAction(this, &SinglePicker::goBack));
}

void SinglePicker::goBack() { dismissViewControllerAnimated(true); }

// ---- Sections and search ---------------------------------------------------------------------------

std::string SinglePicker::sectionKeyForPinyin(std::string_view pinyinName) {
    if (pinyinName.empty()) return std::string(1, kSinglePickerOtherKey);
    const auto first = static_cast<unsigned char>(pinyinName.front());
    // A name that starts with a character outside ASCII has no letter: it is not taken
    // apart into the low byte of its first unit, which could pass for a letter.
    if (first >= 'a' && first <= 'z') return std::string(1, static_cast<char>(first - 'a' + 'A'));
    if (first >= 'A' && first <= 'Z') return std::string(1, static_cast<char>(first));
    return std::string(1, kSinglePickerOtherKey);
}

std::vector<SinglePicker::Section> SinglePicker::sectionsWithContacts(const ContactList& contacts) {
    std::vector<Section> sections;
    Section preset{kPresetSectionName, {}, std::string(kPresetSectionIndex)};
    // The keys are single ASCII characters: the map's order is the plain text order.
    std::map<std::string, ContactList> byKey;
    for (const auto& contact : contacts) {
        if (!contact) continue;
        if (contact->isPreset)
            preset.items.push_back(contact);
        else
            byKey[sectionKeyForPinyin(contact->pinyinName)].push_back(contact);
    }
    sections.push_back(std::move(preset));
    for (auto& [key, items] : byKey) {
        std::stable_sort(items.begin(), items.end(),
                         [](const auto& a, const auto& b) { return a->pinyinName < b->pinyinName; });
        sections.push_back(Section{key, std::move(items), std::nullopt});
    }
    return sections;
}

void SinglePicker::buildSections() { sections_ = sectionsWithContacts(contacts_); }

std::optional<bool> SinglePicker::shouldReloadTableForSearchString(UISearchDisplayController&,
                                                                   const std::string& searchString) {
    searchedDisplayList_ = MISMessageMultiSelectContactUserViewController::contactsMatching(contacts_, searchString);
    return true;
}

// ---- Choosing ---------------------------------------------------------------------------------------

void SinglePicker::chooseContact(const std::shared_ptr<MISContactUser>& contact) {
    if (!contact) return;
    auto chat = MISMessageDataHandler::handler();
    auto topic = chat->getTopicWithContactId(contact->contactID, static_cast<int16_t>(MISTopicReceiverType::Contact));
    if (!topic) {
        topic = MISTopic::initWithReceiverId(contact->contactID, MISTopicReceiverType::Contact);
        // The alias; without one the registered name, since a conversation stored
        // without a title is left out when the conversations are loaded again, its
        // messages with it.
        topic->mTopicTilte = contact->displayName().value_or("");
        topic->mLatestRecTime = platform::Date::now();
    }
    chat->topic = topic;
    // Keeps the page while its stack is dismissed under it.
    auto keep = shared_from_this();
    dismissViewControllerAnimated(true);
    auto nav = Utils::navigationController();
    if (!nav) return;
    auto page = MISChatViewController::create();
    page->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(page, true);
}

// ---- Table ---------------------------------------------------------------------------------------------

bool SinglePicker::isSearchTable(const UITableView& tableView) const {
    return searchController_ && searchController_->searchResultsTableView().get() == &tableView;
}

std::shared_ptr<MISContactUser> SinglePicker::contactAt(const UITableView& tableView, const NSIndexPath& ip) const {
    if (isSearchTable(tableView)) return pickerrows::inList(searchedDisplayList_, ip.row);
    return pickerrows::inSections(sections_, ip);
}

std::optional<int64_t> SinglePicker::numberOfSectionsInTableView(UITableView& tableView) {
    if (isSearchTable(tableView)) return 1;
    return static_cast<int64_t>(sections_.size());
}

int64_t SinglePicker::numberOfRowsInSection(UITableView& tableView, int64_t section) {
    if (isSearchTable(tableView)) return static_cast<int64_t>(searchedDisplayList_.size());
    return pickerrows::rowsIn(sections_, section);
}

std::shared_ptr<UITableViewCell> SinglePicker::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    auto cell = std::static_pointer_cast<MISContactTitleSignCell>(
        tableView.dequeueReusableCellWithIdentifier(MISContactTitleSignCell::kReuseIdentifier, ip));
    auto contact = contactAt(tableView, ip);
    if (!contact) return cell;
    cell->nameLabel()->setText(contact->displayName().value_or(""));
    ImageLoader::setImageWithURL(cell->avatarImageView(),
                                 Utils::smallAvatarURLFromURLString(contact->avatarAdress).value_or(""),
                                 UIImage::imageNamed(kSinglePickerAvatarPlaceholder), nullptr);
    cell->signView()->setText(contact->signature);
    return cell;
}

std::optional<double> SinglePicker::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return kRowHeight; }

std::optional<double> SinglePicker::heightForHeaderInSection(UITableView& tableView, int64_t) {
    if (isSearchTable(tableView)) return 0.0;
    return MISContactHeaderView::heightForHeader();
}

std::shared_ptr<UIView> SinglePicker::viewForHeaderInSection(UITableView& tableView, int64_t section) {
    if (isSearchTable(tableView) || section < 0 || section >= static_cast<int64_t>(sections_.size())) return nullptr;
    auto header = std::static_pointer_cast<MISContactHeaderView>(
        tableView.dequeueReusableHeaderFooterViewWithIdentifier(kSinglePickerHeaderIdentifier));
    if (!header) header = MISContactHeaderView::initWithReuseIdentifier(kSinglePickerHeaderIdentifier);
    header->setTitle(sections_[static_cast<size_t>(section)].sectionName);
    return header;
}

std::optional<std::vector<std::string>> SinglePicker::sectionIndexTitlesForTableView(UITableView& tableView) {
    if (isSearchTable(tableView)) return std::nullopt;
    std::vector<std::string> titles;
    for (const auto& section : sections_) {
        if (section.sectionIndex)
            titles.push_back(*section.sectionIndex);
        else if (!section.sectionName.empty())
            titles.push_back(section.sectionName);
    }
    return titles;
}

std::optional<int64_t> SinglePicker::sectionForSectionIndexTitle(UITableView& tableView, const std::string&,
                                                                 int64_t index) {
    if (isSearchTable(tableView)) return std::nullopt;
    return index;
}

void SinglePicker::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    tableView.deselectRowAtIndexPath(ip, true);
    chooseContact(contactAt(tableView, ip));
}
