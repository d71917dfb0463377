/*
 * Lists contacts in sections, filters them for a search, and turns a tapped row into an open
 * one-to-one chat. The contacts taken in create feed both the sections and the search, so the two
 * tables draw on the same persons. Cells and taps both resolve their row through contactAt, which
 * is given the table in question, and a tap ends in chooseContact. There the conversation is made
 * current first, then the page is dismissed, and then the chat is pushed on another stack.
 */
#include "Pickers/MISMessageSingleSelectContactUserViewController.h"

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
#include "Platform/ui/UISearchBar.h"
#include "Platform/ui/WeakAction.h"

#include <algorithm>
#include <map>

using namespace platform::ui;
using SinglePicker = MISMessageSingleSelectContactUserViewController;

namespace {
constexpr const char* kSinglePickerAvatarPlaceholder = "Avatar_default_small";
constexpr char kSinglePickerOtherKey = '#';
} // namespace

std::shared_ptr<SinglePicker> SinglePicker::create() {
    auto page = platform::ui::create<SinglePicker>();
    page->contacts_ = MISContactDataHandler::handler()->contacts;
    // The other key goes in front of the letters, matching the section order, since '#' sorts
    // before 'A' in ASCII.
    page->sectionIndex_.push_back(std::string(1, kSinglePickerOtherKey));
    for (char letter = 'A'; letter <= 'Z'; ++letter) page->sectionIndex_.push_back(std::string(1, letter));
    return page;
}

// ---- Life cycle -------------------------------------------------------------------------------------

void SinglePicker::viewDidLoad() {
    auto list = UITableView::initWithFrame(tableRect(), UITableViewStyle::Plain);
    prepareList(*list);
    list->setBackgroundColor(UIColor::clearColor());
    // The list is handed over before the base's set-up runs, so that the set-up finds this list as
    // the table.
    setTable(list);
    MISTableViewController::viewDidLoad();
    setTitle(kTitle);
    searchController();
    // Needs contacts_, which create has already filled; the sections are not rebuilt here if the
    // handler's contacts change later.
    buildSections();
}

void SinglePicker::registerRowCell(UITableView& tableView) {
    // cellForRowAtIndexPath dequeues by this identifier and casts without a check, so the class
    // registered here and the one cast to there must stay the same.
    tableView.registerClass<MISContactTitleSignCell>(MISContactTitleSignCell::kReuseIdentifier);
}

std::shared_ptr<UIBarButtonItem> SinglePicker::leftBarButtonItem() {
    return Utils::cancelItemWith(weakAction(this, &SinglePicker::goBack));
}

void SinglePicker::goBack() { dismissViewControllerAnimated(true); }

// ---- Sections and search ---------------------------------------------------------------------------

std::string SinglePicker::sectionKeyForPinyin(std::string_view pinyinName) {
    if (pinyinName.empty()) return std::string(1, kSinglePickerOtherKey);
    // Read as unsigned so that the bytes of a multi-byte character are 128 or more and fall
    // outside both letter ranges. "zhang" gives "Z" (122 - 97 + 65 = 90), "Li" gives "L", and a
    // name starting with a Chinese character gives "#".
    const auto first = static_cast<unsigned char>(pinyinName.front());
    // A name that starts with a character outside ASCII has no letter: it is not taken
    // apart into the low byte of its first unit, which could pass for a letter.
    if (first >= 'a' && first <= 'z') return std::string(1, static_cast<char>(first - 'a' + 'A'));
    if (first >= 'A' && first <= 'Z') return std::string(1, static_cast<char>(first));
    return std::string(1, kSinglePickerOtherKey);
}

// Splits the contacts into the preset section and one section per key that occurs. Ordinary
// contacts with the pinyin names "wang", "" and "Li" give four sections: the preset one, "#", "L"
// and "W". Letters without a contact get no section.
std::vector<SinglePicker::Section> SinglePicker::sectionsWithContacts(const ContactList& contacts) {
    std::vector<Section> sections;
    Section preset{kPresetSectionName, {}, std::string(kPresetSectionIndex)};
    // The keys are single ASCII characters: the map's order is the plain text order.
    std::map<std::string, ContactList> byKey;
    for (const auto& contact : contacts) {
        // Null entries are dropped here, so the sort below can dereference its items without a
        // check.
        if (!contact) continue;
        if (contact->isPreset)
            preset.items.push_back(contact);
        else
            byKey[sectionKeyForPinyin(contact->pinyinName)].push_back(contact);
    }
    // Added even when empty, so section 0 is the preset one whatever the contacts are. Its persons
    // keep the order they came in, as only the keyed lists are sorted.
    sections.push_back(std::move(preset));
    for (auto& [key, items] : byKey) {
        // Stable, so contacts with equal pinyin names keep their incoming order and do not change
        // places between two builds from the same list.
        std::stable_sort(items.begin(), items.end(),
                         [](const auto& a, const auto& b) { return a->pinyinName < b->pinyinName; });
        sections.push_back(Section{key, std::move(items), std::nullopt});
    }
    return sections;
}

void SinglePicker::buildSections() { sections_ = sectionsWithContacts(contacts_); }

std::optional<bool> SinglePicker::shouldReloadTableForSearchString(UISearchDisplayController&,
                                                                   const std::string& searchString) {
    // Matching is the multi picker's own, so both pickers find the same persons for the same text.
    // It starts from the full list each time, not from the last result, so shortening the text
    // brings persons back.
    searchedDisplayList_ = MISMessageMultiSelectContactUserViewController::contactsMatching(contacts_, searchString);
    return true;
}

// ---- Choosing ---------------------------------------------------------------------------------------

void SinglePicker::chooseContact(const std::shared_ptr<MISContactUser>& contact) {
    if (!contact) return;
    auto chat = MISMessageDataHandler::handler();
    // An existing conversation is reused as it stands; its title and time are set below only when
    // a new one has to be made.
    auto topic = chat->getTopicWithContactId(contact->contactID, static_cast<int16_t>(MISTopicReceiverType::Contact));
    if (!topic) {
        topic = MISTopic::initWithReceiverId(contact->contactID, MISTopicReceiverType::Contact);
        // The alias; without one the registered name, since a conversation stored
        // without a title is left out when the conversations are loaded again, its
        // messages with it.
        topic->mTopicTilte = contact->displayName().value_or("");
        topic->mLatestRecTime = platform::Date::now();
    }
    // The chat page is created below without being told the conversation, so the handler's current
    // topic has to be in place before that.
    chat->topic = topic;
    // Keeps the page while its stack is dismissed under it.
    auto keep = shared_from_this();
    dismissViewControllerAnimated(true);
    auto nav = Utils::navigationController();
    // Without a navigation stack the page is still dismissed and the conversation stays the
    // current one, but no chat opens.
    if (!nav) return;
    auto page = MISChatViewController::create();
    // Has to be set before the push, because the navigation controller reads it while pushing.
    page->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(page, true);
}

// ---- Table ---------------------------------------------------------------------------------------------

std::shared_ptr<UITableViewCell> SinglePicker::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    auto cell = std::static_pointer_cast<MISContactTitleSignCell>(
        tableView.dequeueReusableCellWithIdentifier(MISContactTitleSignCell::kReuseIdentifier, ip));
    auto contact = contactAt(tableView, ip);
    // A row without a contact still has to yield a cell, so the dequeued one goes back unfilled.
    if (!contact) return cell;
    cell->nameLabel()->setText(Utils::shownText(contact->displayName().value_or(""), Utils::kShownLineLength));
    ImageLoader::setImageWithURL(cell->avatarImageView(),
                                 Utils::smallAvatarURLFromURLString(contact->avatarAdress).value_or(""),
                                 UIImage::imageNamed(kSinglePickerAvatarPlaceholder), nullptr);
    cell->signView()->setText(contact->signature);
    return cell;
}

std::optional<int64_t> SinglePicker::sectionForSectionIndexTitle(UITableView& tableView, const std::string&,
                                                                 int64_t index) {
    // Only the main list answers an index tap, with the position in the index used directly as the
    // section number; for the search results no section is given.
    if (isSearchTable(tableView)) return std::nullopt;
    return index;
}

void SinglePicker::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    tableView.deselectRowAtIndexPath(ip, true);
    // Null when the row has no contact, in which case chooseContact does nothing.
    chooseContact(contactAt(tableView, ip));
}
