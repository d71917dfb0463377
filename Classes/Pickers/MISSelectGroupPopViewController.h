#pragma once
// The class filter of the multi receiver picker: a drop-down list under the navigation
// bar with the row "全部联系人" and one row per class. Its view spans the screen's
// width, 480 high, and lies over the picker's list; it is hidden while closed. The list
// (rows 40 high, RGB 247 with a light grey 0.5-point border, no separators) is
// right-aligned with the screen and as wide as its widest text in bold 13-point plus
// 45, at most 150; it is 0 high while closed and all rows high while open. Choosing a
// row marks it and hands the picker the class, or for row 0 a fresh group of all
// contacts named "全部联系人". A touch that ends on the view outside the list closes
// it and keeps the filter.
#include "Pickers/MISSelectGroupPopViewCell.h"

#include "Platform/ui/UITableView.h"
#include "Platform/ui/UIViewController.h"

#include <cstdint>
#include <memory>
#include <vector>

class MISContactGroup;

class MISSelectGroupPopViewDelegate {
public:
    virtual ~MISSelectGroupPopViewDelegate() = default;
    // A row was chosen: its class, or the group of all contacts.
    virtual void updateUIWithSelectedGroup(const std::shared_ptr<MISContactGroup>& group) { (void)group; }
};

class MISSelectGroupPopViewController : public platform::ui::UIViewController,
                                        public platform::ui::UITableViewDataSource,
                                        public platform::ui::UITableViewDelegate,
                                        public MISSelectGroupPopViewCellDelegate {
public:
    static std::shared_ptr<MISSelectGroupPopViewController> create();
    // The view: the screen's width, 480 high, hidden, alpha 1.
    void loadView() override;
    // The list goes into the view.
    void viewDidLoad() override;

    const std::vector<std::shared_ptr<MISContactGroup>>& groups() const { return groups_; }
    // Keeps the classes and sizes the list to their names.
    void setGroups(const std::vector<std::shared_ptr<MISContactGroup>>& groups);
    int64_t selectedIndex = 0;
    std::weak_ptr<MISSelectGroupPopViewDelegate> delegate;
    // Made on first use.
    const std::shared_ptr<platform::ui::UITableView>& table();

    // Open when closed, else close; opening fades the view in and drops the list to all
    // its rows over 0.3 s.
    void toggleHisView();
    // Over 0.3 s the view fades out and the list folds to 0; then the view hides.
    void hideHisView();
    // Whether the drop-down is open (its view shown).
    bool isOpen();
    // Chooses the row (see above) and tells the delegate.
    void updateUIWithSelectedIndex(int64_t row);

    // ---- List ----
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;
    void checkCell(MISSelectGroupPopViewCell& cell) override;

    // A touch that ends on the view itself (outside the list) closes the drop-down.
    void touchesEnded(const std::vector<platform::ui::UITouch>& touches) override;

    static constexpr const char* kAllContactsTitle = "全部联系人";
    static constexpr double kViewHeight = 480;
    static constexpr double kMaxListWidth = 150;
    static constexpr double kAnimationDuration = 0.3;

private:
    // The list's width for the current classes.
    double listWidth() const;
    void placeList(double height);

    std::vector<std::shared_ptr<MISContactGroup>> groups_;
    std::shared_ptr<platform::ui::UITableView> table_;
};
