#pragma once
// A contact-list row for one contact or for the contacts that belong together (the
// parents of one child), with a foldable sub-table listing the group's contacts, one
// 40-point row each (MISContactsSubCell). The select style (1) has tri-state check
// buttons for choosing receivers by the contacts' `checked` flags; any other style has
// none, and a sub-row's tap opens the contact's profile. The cell never folds by itself:
// it reports the fold tap and check changes to its delegate, which reloads.
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UITableViewCell.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class UIButton;
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISContactBase;
class MISContactParent;
class MISContactsGroupCell;
class MISContactsSubCell;

// What the owner of a group cell hears; every method may be left out.
class MISContactsGroupCellDelegate {
public:
    virtual ~MISContactsGroupCellDelegate() = default;
    // After any change of check flags made in the cell.
    virtual void updateSelectedContactsWithCell(const std::shared_ptr<MISContactsGroupCell>& cell,
                                                const std::vector<std::shared_ptr<MISContactBase>>& contacts) {
        (void)cell, (void)contacts;
    }
    // The fold button was tapped; `isExpand` is the cell's isExpanded then.
    virtual void foldButtonClickedWithCell(const std::shared_ptr<MISContactsGroupCell>& cell, bool isExpand) {
        (void)cell, (void)isExpand;
    }
};

// What a sub-row tells its group cell.
class MISContactsSubCellDelegate {
public:
    virtual ~MISContactsSubCellDelegate() = default;
    virtual void updateGroupCellWithCell(const std::shared_ptr<MISContactsSubCell>& cell,
                                         const std::shared_ptr<MISContactBase>& contact) {
        (void)cell, (void)contact;
    }
};

class MISContactsGroupCell : public platform::ui::UITableViewCell,
                             public platform::ui::UITableViewDataSource,
                             public platform::ui::UITableViewDelegate,
                             public MISContactsSubCellDelegate {
public:
    static constexpr int64_t kStyleSelect = 1;
    static constexpr int64_t kStateNone = 0;
    static constexpr int64_t kStateAll = 1;
    static constexpr int64_t kStateSome = 2;

    // Select style, views built, no contacts yet.
    static std::shared_ptr<MISContactsGroupCell> initWithIndentifier(const std::string& reuseIdentifier);
    // Select style, views built, then updateCellWithContacts.
    static std::shared_ptr<MISContactsGroupCell> initWithContacts(
        const std::vector<std::shared_ptr<MISContactBase>>& contacts, const std::string& reuseIdentifier);
    // No reuse identifier: the contacts and the style first, then the views, laid out in the style.
    static std::shared_ptr<MISContactsGroupCell> initWithContacts(
        const std::vector<std::shared_ptr<MISContactBase>>& contacts, int64_t style);

    using UITableViewCell::UITableViewCell;
    void initialize() override;

    static double getHeight() { return 55; }
    static double getsubCellHeight() { return 40; }

    // ---- Model ----
    std::vector<std::shared_ptr<MISContactBase>> contacts;
    std::shared_ptr<MISContactBase> contact;
    int64_t groupCellStyle = kStyleSelect;
    std::weak_ptr<MISContactsGroupCellDelegate> groupCelldelegate;
    std::optional<platform::ui::NSIndexPath> indexPath;
    int selectedSubCells = 0;
    std::shared_ptr<MISContactParent> firstParent;

    // 1 every contact chosen (also for none), 0 none chosen, 2 some.
    int64_t groupCellState() const;
    // Every contact is chosen (YES for an empty list).
    bool checked() const;

    // Sets the contacts (and `contact` for one) and lays the row out in the select style.
    void updateCellWithContacts(const std::vector<std::shared_ptr<MISContactBase>>& list);

    bool isExpanded() const { return isExpanded_; }
    // Animates the sub-table to contacts × 40 (YES) or 0 (NO) in 0.3 s and turns the fold
    // button to 2.5π or 2π in the 0.2-second "rotateDisclosureButt"; reloads the sub-table;
    // then keeps the opposite of `expanded`: the state the next fold request asks for.
    void setIsExpanded(bool expanded);

    void check();
    void uncheck();

    // ---- Views ----
    const std::shared_ptr<platform::ui::UIButton>& checkedButton();
    const std::shared_ptr<platform::ui::UIImageView>& avatarImageView();
    const std::shared_ptr<platform::ui::UIImageView>& plusImageView();
    const std::shared_ptr<platform::ui::UILabel>& nameLabel();
    const std::shared_ptr<platform::ui::UIView>& classInfoView();
    const std::shared_ptr<platform::ui::UILabel>& firstClassLabel();
    const std::shared_ptr<platform::ui::UILabel>& secondClassLabel();
    const std::shared_ptr<platform::ui::UIButton>& foldButton();
    const std::shared_ptr<platform::ui::UITableView>& subTable();

    // ---- Actions ----
    // One contact: its flag toggles; several: all cleared when all are chosen, else all set.
    void checkedButtonPressed();
    void foldButtonPressed();
    // A sub-row's check changed: every contact with the same contactID takes its flag.
    void updateGroupCellWithCell(const std::shared_ptr<MISContactsSubCell>& cell,
                                 const std::shared_ptr<MISContactBase>& changed) override;

    // The part of a class entry after its first "-" (the whole entry without one).
    static std::string shortClassName(const std::string& entry);

    void prepareForReuse() override;

    // ---- Sub-table ----
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;

protected:
    // Builds the views for the style (select: check, avatar, plus, name, fold; normal:
    // avatar, name, fold) and the sub-table in the cell itself.
    virtual void buildViews();
    void layoutSelectStyle();
    void layoutNormalStyle();
    void notifySelectionChanged();

private:
    void layoutClassInfo(const std::shared_ptr<MISContactParent>& parent);
    void setSubTableHeight(double height);

    bool isExpanded_ = false;
    std::shared_ptr<platform::ui::UIButton> checkedButton_;
    std::shared_ptr<platform::ui::UIImageView> avatarImageView_;
    std::shared_ptr<platform::ui::UIImageView> plusImageView_;
    std::shared_ptr<platform::ui::UILabel> nameLabel_;
    std::shared_ptr<platform::ui::UIView> classInfoView_;
    std::shared_ptr<platform::ui::UILabel> firstClassLabel_;
    std::shared_ptr<platform::ui::UILabel> secondClassLabel_;
    std::shared_ptr<platform::ui::UIButton> foldButton_;
    std::shared_ptr<platform::ui::UITableView> subTable_;
};

// One row of a group cell's sub-table: the contact's check button (select style) and name.
class MISContactsSubCell : public MISContactsGroupCell {
public:
    static std::shared_ptr<MISContactsSubCell> initWithContact(const std::shared_ptr<MISContactBase>& contact,
                                                                         int64_t style);
    static std::shared_ptr<MISContactsSubCell> initWithContact(
        const std::shared_ptr<MISContactBase>& contact, const std::string& reuseIdentifier);
    using MISContactsGroupCell::MISContactsGroupCell;

    std::weak_ptr<MISContactsSubCellDelegate> subCelldelegate;

    // Toggles the contact's flag and tells the group cell.
    void subCheckedButtonPressed();
    // The check button and name for the style.
    void layoutSubRow();

protected:
    void buildViews() override;
};
