#pragma once
// The members page of a class or custom group, titled with the group's name: the
// members under the letters of the contacts tab (a side index, one title a section),
// each opening its profile, and the full-width "发送通知" bar under the list, which opens
// the group's conversation in the chat on the selected tab's stack.
//
// The page keeps the group object it was given. An alias change or a deletion anywhere
// makes a loaded page read its group again by id from the contact data and rebuild; a
// group the contact data no longer holds (a custom group deleted meanwhile) leaves the
// page with the members it showed.
#include "Shell/MISTableViewController.h"

#include "Contacts/MISContactsViewController.h"

#include <memory>
#include <string>
#include <vector>

class MISContactGroup;
class MISContactUser;

class MISGroupDetailViewController : public MISTableViewController {
public:
    static constexpr const char* kHeaderIdentifier = "MISContactHeaderView";
    // The height the list leaves for the status bar (20), the navigation bar (44) and the
    // button bar (49) under it.
    static constexpr double kChromeHeight = 113;
    static constexpr double kButtonBarHeight = 44;

    // Titled with the group's name; observes the alias changes and the deletions for the
    // page's life and fills the letter keys.
    static std::shared_ptr<MISGroupDetailViewController> initWithGroup(const std::shared_ptr<MISContactGroup>& group);
    ~MISGroupDetailViewController() override;

    // The plain list, the button bar under it, the first build.
    void viewDidLoad() override;

    const std::shared_ptr<MISContactGroup>& group() const { return group_; }
    const std::vector<MISContactSectionRecord>& sections() const { return sections_; }
    // "#", then "A" to "Z".
    const std::vector<std::string>& sectionIndex() const { return sectionIndex_; }
    // Made on first use: the screen's width × 44, clear, holding the green "发送通知" button.
    const std::shared_ptr<platform::ui::UIView>& buttonBar();
    const std::shared_ptr<platform::ui::UIButton>& sendButton();

    // buildSections, then the list reloads.
    void reloadContact();
    // The members under the keys of their pinyin names (MISContactSections).
    void buildSections();
    // The observer of the alias changes and the deletions: a loaded page reads its group
    // again (class or custom group by its type) and rebuilds; the group stays when the
    // contact data no longer holds it.
    void update();
    void deleteContact();
    // The member at that row; none outside the sections.
    std::shared_ptr<MISContactUser> userAtIndexPath(const platform::ui::NSIndexPath& ip) const;
    // No members: the alert "请选择联系人". Otherwise the group's stored conversation, or a
    // new one titled with the group's name that is not stored yet, becomes the chat data
    // handler's current one; the selected tab's stack goes back to its root and the chat
    // is pushed there.
    void clickMessage();

    // ---- Table ----
    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::shared_ptr<platform::ui::UIView> viewForHeaderInSection(platform::ui::UITableView& tableView,
                                                                 int64_t section) override;
    std::optional<double> heightForHeaderInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::optional<std::vector<std::string>> sectionIndexTitlesForTableView(platform::ui::UITableView& tableView) override;
    std::optional<int64_t> sectionForSectionIndexTitle(platform::ui::UITableView& tableView, const std::string& title,
                                                       int64_t index) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;

private:
    std::shared_ptr<MISContactGroup> group_;
    std::vector<MISContactSectionRecord> sections_;
    std::vector<std::string> sectionIndex_;
    std::shared_ptr<platform::ui::UIView> buttonBar_;
    std::shared_ptr<platform::ui::UIButton> sendButton_;
};
