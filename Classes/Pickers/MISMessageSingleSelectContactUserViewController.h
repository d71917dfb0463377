#pragma once
// "选择接收对象": the teacher picks one contact and lands in the one-to-one chat with
// it. Made to be presented as the root of a navigation stack of its own; its cancel
// item dismisses it. The contacts (taken once, when the page is made) are listed with
// the school's preset contacts first under "任课老师" (index "师"; the section is there
// even when empty), then the others by the upper-cased first letter of their pinyin
// name ("#" for anything that is not a letter), sections in text order, each sorted by
// pinyin name; a search bar heads the list and finds contacts by pinyin or shown name.
// Choosing a contact makes its one-to-one conversation (the stored one, else a new one)
// the current one, dismisses the page and pushes the chat onto the current tab's stack.
#include "Pickers/MISContactPickerViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class MISContactUser;

class MISMessageSingleSelectContactUserViewController : public MISContactPickerViewController {
public:

    // The friend contacts of the contact data handler, and the 27 letter keys.
    static std::shared_ptr<MISMessageSingleSelectContactUserViewController> create();

    // ---- State ----
    const ContactList& contacts() const { return contacts_; }
    // "#", then "A" to "Z".
    const std::vector<std::string>& sectionIndex() const { return sectionIndex_; }

    // ---- Life cycle ----
    // Title, the list with its search bar, the search display, the sections.
    void viewDidLoad() override;
    // Cancel: goBack.
    std::shared_ptr<platform::ui::UIBarButtonItem> leftBarButtonItem() override;
    void goBack() override;

    // ---- Sections and search ----
    // The sections of the contacts, as above.
    static std::vector<Section> sectionsWithContacts(const ContactList& contacts);
    // The letter key of a pinyin name: its first character upper-cased when that is one
    // of the 27 keys, else "#".
    static std::string sectionKeyForPinyin(std::string_view pinyinName);
    void buildSections();
    std::optional<bool> shouldReloadTableForSearchString(platform::ui::UISearchDisplayController& controller,
                                                         const std::string& searchString) override;

    // ---- Choosing ----
    // The contact's one-to-one conversation becomes the current one; the page goes and
    // the chat opens on the current tab's stack (when there is one).
    void chooseContact(const std::shared_ptr<MISContactUser>& contact);

    // ---- Table (the list and the search results) ----
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<int64_t> sectionForSectionIndexTitle(platform::ui::UITableView& tableView, const std::string& title,
                                                       int64_t index) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;

    static constexpr const char* kTitle = "选择接收对象";
    static constexpr const char* kPresetSectionName = "任课老师";
    static constexpr const char* kPresetSectionIndex = "师";

protected:
    void registerRowCell(platform::ui::UITableView& tableView) override;

private:
    ContactList contacts_;
    std::vector<std::string> sectionIndex_;
};
