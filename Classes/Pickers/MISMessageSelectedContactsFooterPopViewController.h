#pragma once
// The pop-up list of the persons ticked on the multi receiver picker: a light grey
// panel whose plain list (clear, single-line separators, rows 55 high) shows each
// person with a delete button. The picker hands over its own selection list, not a
// copy, so a deletion here takes the person out of the picker's selection too; the
// picker places the panel, shows and hides it, and is told of every deletion.
//
// A deletion looks the person up again when the button is tapped: a row tapped a second
// time while it fades out finds no person and does nothing.
#include "Shell/MISTableViewController.h"

#include <cstdint>
#include <memory>
#include <vector>

class MISContactUser;

class MISFooterPopViewControllerDelegate {
public:
    virtual ~MISFooterPopViewControllerDelegate() = default;
    // The person was removed from the shared list.
    virtual void updateSelectedContactsWithDeleteUser(const std::shared_ptr<MISContactUser>& contact) {
        (void)contact;
    }
};

class MISMessageSelectedContactsFooterPopViewController : public MISTableViewController {
public:
    using ContactList = std::vector<std::shared_ptr<MISContactUser>>;

    // Not showing; the view light grey at y 119, the screen's width, the screen's height
    // less 168 high.
    static std::shared_ptr<MISMessageSelectedContactsFooterPopViewController> create();
    void loadView() override;
    // The base's set-up on a plain, clear list.
    void viewDidLoad() override;
    platform::ui::CGRect tableRect() override;

    const std::shared_ptr<ContactList>& contacts() const { return contacts_; }
    // The list to show (kept, not copied); nil shows none.
    void setContacts(const std::shared_ptr<ContactList>& contacts);
    bool isShowing = false;
    std::weak_ptr<MISFooterPopViewControllerDelegate> delegate;

    // Removes the person at the row from the list and its row (with a fade), tells the
    // delegate, then shortens the list and the panel by one row while the rows left are
    // lower than the list: the panel moves 55 down, but never starts below the screen's
    // height less 49 less 55 while rows remain (it is then 104 high there).
    void delteCellAtIndexPath(const platform::ui::NSIndexPath& ip);

    // ---- List ----
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;

    static constexpr double kRowHeight = 55;
    static constexpr double kBottomBarHeight = 49;

private:
    // The person's row now, or nothing when it left the list.
    std::optional<int64_t> rowOfContact(const MISContactUser* contact) const;

    std::shared_ptr<ContactList> contacts_ = std::make_shared<ContactList>();
};
