#pragma once
// "选择接收人": the page on which the teacher ticks single persons as the receivers of
// a new chat or group send. The persons of the current filter are listed in sections by
// the first letter of their pinyin name ("#", "*", then "A" to "Z", with an index), with
// a search bar over the list; the filter button in the navigation bar opens the class
// drop-down. A tap ticks or unticks the shared contact object, so a person ticked under
// one class shows ticked under every other and is counted once: the count always walks
// all contacts of the contact data handler. The bottom bar shows the ticked persons in
// a pop-up (each can be deleted there) and confirms: the ticked persons become the
// current conversation, and the chat screen (pipe type 1) or the text composer opens
// on the message tab's own stack, after the presented stack is dismissed.
//
// The page unticks everyone whenever it comes into view, and leaving by the back item
// with persons ticked asks first, then unticks them. When a search closes, the list is
// drawn again, so ticks made in the results show in it.
#include "Pickers/MISMessageSelectedContactsFooterPopViewController.h"
#include "Pickers/MISSelectGroupPopViewController.h"
#include "Pickers/MISContactPickerViewController.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {
class UIButton;
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISContactGroup;
class MISContactUser;

class MISMessageMultiSelectContactUserViewController : public MISContactPickerViewController,
                                                       public MISSelectGroupPopViewDelegate,
                                                       public MISFooterPopViewControllerDelegate {
public:

    // The filter "全部联系人" over all contacts of the contact data handler, no results,
    // nothing selected.
    static std::shared_ptr<MISMessageMultiSelectContactUserViewController> create();
    ~MISMessageMultiSelectContactUserViewController() override;

    // ---- State ----
    int64_t pipeType() const { return pipeType_; }
    void setPipeType(int64_t pipeType) { pipeType_ = pipeType; }
    const ContactList& contacts() const { return contacts_; }
    const std::string& groupName() const { return groupName_; }
    // Every ticked person of the contact data handler, in its order; a new list object
    // after each count, shared with the pop-up when it is opened.
    const std::shared_ptr<ContactList>& selectedContacts() const { return selectedContacts_; }
    int64_t selectCount() const { return selectCount_; }
    // Acts only on a change: the selected-persons area is hidden exactly at 0, and the
    // confirm button follows (updateConfirmButton).
    void setSelectCount(int64_t count);
    const std::vector<std::shared_ptr<MISContactGroup>>& groupArray() const { return groupArray_; }

    // ---- Parts, made on first use ----
    const std::shared_ptr<MISSelectGroupPopViewController>& selectPopViewController();
    const std::shared_ptr<MISMessageSelectedContactsFooterPopViewController>& footerPopViewController();
    const std::shared_ptr<platform::ui::UILabel>& selectedGroupLabel();
    const std::shared_ptr<platform::ui::UIView>& selectedContactsFooterView();
    const std::shared_ptr<platform::ui::UIView>& selectedFooterArea() const { return selectedFooterArea_; }
    const std::shared_ptr<platform::ui::UIButton>& selectedFooterButton() const { return selectedFooterButton_; }
    const std::shared_ptr<platform::ui::UIImageView>& arrowImageView() const { return arrowImageView_; }
    const std::shared_ptr<platform::ui::UILabel>& footerDisplayLabel() const { return footerDisplayLabel_; }
    const std::shared_ptr<platform::ui::UIButton>& confirmButton() const { return confirmButton_; }
    // The layer over the key window that carries the pop-up, and its dimming view.
    const std::shared_ptr<platform::ui::UIView>& modalBgView() const { return modalBgView_; }
    const std::shared_ptr<platform::ui::UIView>& alphaView() const { return alphaView_; }

    // ---- Life cycle ----
    // The list with its search bar and index, the drop-down over it, the pop-up, the
    // bottom bar, the search display and the sections.
    void viewDidLoad() override;
    // Unticks everyone and empties the selection.
    void viewWillAppear(bool animated) override;
    std::shared_ptr<platform::ui::UIBarButtonItem> leftBarButtonItem() override;
    // The filter button (opens or closes the drop-down) and the filter caption.
    std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem() override;

    // ---- Sections and search ----
    // The sections of `contacts`: keyed by the upper-cased first character of the pinyin
    // name when it is "#" or "A" to "Z", else "*"; keys in code-unit order ("#", "*",
    // "A"…"Z"), each key's persons sorted by pinyin name (equal names keep their order);
    // no section without persons.
    static std::vector<Section> sectionsWithContacts(const ContactList& contacts);
    // The key of one pinyin name, as above.
    static std::string sectionNameForPinyin(std::string_view pinyinName);
    // The persons whose pinyin or shown name contains the text, ignoring case and
    // diacritics, in the order of `contacts`.
    static ContactList contactsMatching(const ContactList& contacts, std::string_view searchText);
    void buildSections();

    // ---- Selection ----
    // A new selection list of every ticked person of the contact data handler (each
    // once), and its length as the count.
    void statisticsSelectedContacts();
    // Below 1: "确定", "ConfirmNoPressed.png", disabled; else "确定(n人)",
    // "ConfirmPressed.png", enabled.
    void updateConfirmButton();

    // ---- Bottom bar and pop-up ----
    void clickSelectedFooterButton();
    // The pop-up slides up over 0.3 s on a layer over the key window (down to the bottom
    // bar) while the layer dims to 0.5; no higher than 64 points from the top.
    void showFooterModalView();
    // The reverse; the layer leaves the window when the slide ends.
    void hideFooterModalView();
    // Ticks the persons, dismisses the presented stack and opens the next page.
    void clickOK();

    // ---- Leaving ----
    void leftbarButtonClicked();
    // Unticks everyone when someone is selected, then back to the group picker.
    void clearSelectedContactsAndGoback();

    // ---- Answers ----
    void updateUIWithSelectedGroup(const std::shared_ptr<MISContactGroup>& group) override;
    void updateSelectedContactsWithDeleteUser(const std::shared_ptr<MISContactUser>& contact) override;
    std::optional<bool> shouldReloadTableForSearchString(platform::ui::UISearchDisplayController& controller,
                                                         const std::string& searchString) override;
    // A change of the search scope: the results are found again for the bar's text.
    // (The page's bar shows no scope buttons; the answer is the platform's protocol.)
    bool shouldReloadTableForSearchScope(platform::ui::UISearchDisplayController& controller, int64_t searchOption);
    void searchDisplayControllerDidEndSearch(platform::ui::UISearchDisplayController& controller) override;

    // ---- Table (the list and the search results) ----
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<int64_t> sectionForSectionIndexTitle(platform::ui::UITableView& tableView, const std::string& title,
                                                       int64_t index) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;

    static constexpr const char* kTitle = "选择接收人";
    static constexpr const char* kAllContactsName = "全部联系人";
    static constexpr const char* kNothingSelectedAlert = "您还没有选择联系人";
    static constexpr const char* kBackAlertMessage = "将清空已选择接收联系人，返回接收群组列表";
    static constexpr const char* kShowSelectedText = "查看已选接收人";
    static constexpr const char* kHideSelectedText = "收起已选接收人";
    static constexpr double kBottomBarHeight = 49;
    static constexpr double kTopLimit = 64;
    static constexpr double kDimmedAlpha = 0.5;
    static constexpr double kAnimationDuration = 0.3;

protected:
    void registerRowCell(platform::ui::UITableView& tableView) override;

private:
    void buildBottomBar();
    // Fits the filter caption to the current filter's name.
    void fitSelectedGroupLabel();
    // Unticks every person of the contact data handler.
    static void uncheckAllContacts();

    int64_t pipeType_ = 0;
    ContactList contacts_;
    std::string groupName_ = kAllContactsName;
    std::shared_ptr<ContactList> selectedContacts_ = std::make_shared<ContactList>();
    int64_t selectCount_ = 0;
    std::vector<std::shared_ptr<MISContactGroup>> groupArray_;

    std::shared_ptr<MISSelectGroupPopViewController> selectPopViewController_;
    std::shared_ptr<MISMessageSelectedContactsFooterPopViewController> footerPopViewController_;
    std::shared_ptr<platform::ui::UILabel> selectedGroupLabel_;
    std::shared_ptr<platform::ui::UIView> selectedContactsFooterView_, selectedFooterArea_;
    std::shared_ptr<platform::ui::UIButton> selectedFooterButton_, confirmButton_;
    std::shared_ptr<platform::ui::UIImageView> arrowImageView_;
    std::shared_ptr<platform::ui::UILabel> footerDisplayLabel_;
    std::shared_ptr<platform::ui::UIView> modalBgView_, alphaView_;
};
