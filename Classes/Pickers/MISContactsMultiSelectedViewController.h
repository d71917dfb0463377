#pragma once
// "修改联系人": the page on which the composer of a notice, homework or evaluation
// changes the recipients. It shows the recipient tree of its selection in the tree rows
// with the selection strip below, and hands the choice back through two callbacks.
//
// Two starts: a forward (`isForword`, no rows handed in) builds a fresh tree from the
// school groups behind the wait overlay; every other opening shows the handed nodes as
// they were left, with their result in the strip. A tap on a member row checks it, on a
// top or group row expands or collapses it; the check image checks a whole group.
//
// The page is left with a result by the confirm button or the back item (both refuse
// while nothing is chosen: "您还未选择接收人") and by the navigation container's
// drag-back, which delivers whatever is chosen, nothing included: the nodes are shared
// with the composer and keep the edits made here, so the composer must get the result
// that goes with them. A drag-back before a tree was built (a forward still building,
// or one without a tree) hands nothing back.
#include "Pickers/MISRecipientTreeSelection.h"
#include "Shell/MISTableViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class MISSelectedUsersFooterView;

class MISContactsMultiSelectedViewController : public MISTableViewController,
                                               public MISRecipientTreeSelectionDelegate {
public:
    using ItemList = MISRecipientTreeSelection::ItemList;
    using Schools = decltype(MISRecipientTreeSelection::schools);

    // The receiver-ID JSON, the names line, the count and the receiver kind.
    using SelectedBlock = std::function<void(const std::string& selectedIdsJSONString,
                                             const std::string& selectedNamesString, int64_t selectedUsersCount,
                                             uint64_t memberType)>;
    // The rows, the top nodes and the receiver kind.
    using ReSelectedBlock = std::function<void(const ItemList& items, const ItemList& schools, uint64_t memberType)>;

    // A page on the opener's rows (possibly none), schools (top nodes of a built tree, or
    // school groups) and receiver kind; nothing is built yet.
    static std::shared_ptr<MISContactsMultiSelectedViewController> initWithItems(const ItemList& items,
                                                                                 const Schools& schools,
                                                                                 uint64_t selectedContactType);
    ~MISContactsMultiSelectedViewController() override;

    // ---- Set by the opener before the page is shown ----
    bool isForword = false;
    SelectedBlock selectedBlock;
    ReSelectedBlock ReSelectedUserCompletion;
    int64_t modelType() const;
    void setModelType(int64_t modelType);

    // ---- The selection's state, read through the page ----
    const std::shared_ptr<MISRecipientTreeSelection>& selection() const { return selection_; }
    const ItemList& items() const;
    const Schools& schools() const;
    uint64_t memberType() const;
    const std::string& selectedIdsJSONString() const;
    const std::string& selectedNamesString() const;
    int64_t selectedUsersCount() const;

    // The strip, made on first access. The page's table is its own (plain, set before
    // the base builds one), so the base's table-footer hook never reads this.
    std::shared_ptr<platform::ui::UIView> footerView() override;
    const std::shared_ptr<MISSelectedUsersFooterView>& contactsFooterView();

    // ---- Life cycle ----
    // The list page's set-up on a plain table without separators, the title, the strip
    // under the table, then loadDatas (a forward without rows) or showSelectedUsers.
    void viewDidLoad() override;
    // Leaving by drag-back delivers the result once a tree was built (see above).
    void viewWillDisappear(bool animated) override;

    // Builds the tree on a background queue behind the wait overlay and shows it in one
    // redraw; the strip stays empty, the button "确认".
    void loadDatas();
    // The handed-in nodes as they were left: the result step, the strip, a redraw.
    void showSelectedUsers();

    // ---- Leaving ----
    // With nothing chosen the error, and the page stays; else the callbacks and a pop.
    void confirmSelected();
    // The same refusal; else the callbacks and the base's way back.
    void goBack() override;
    // selectedBlock, then ReSelectedUserCompletion, each when set.
    void callBackBlock();

    // ---- Table ----
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;

    // ---- The selection's requests ----
    void insertRowsAtIndexes(MISRecipientTreeSelection& selection, const std::vector<int64_t>& rows) override;
    void deleteRowsAtIndexes(MISRecipientTreeSelection& selection, const std::vector<int64_t>& rows) override;
    void reloadRowAtIndex(MISRecipientTreeSelection& selection, int64_t row) override;
    void reloadAllRows(MISRecipientTreeSelection& selection) override;
    void showErrorMessage(MISRecipientTreeSelection& selection, const std::string& text) override;
    void updateContactsFooterView(MISRecipientTreeSelection& selection) override;

    static constexpr const char* kNothingChosenError = "您还未选择接收人";

private:
    // Whether the page's choice may be handed back now; shows the refusal when not.
    bool canLeaveWithResult();
    // The selection holds top nodes (handed in, or built from the school groups).
    bool hasBuiltTree() const;

    std::shared_ptr<MISRecipientTreeSelection> selection_ = MISRecipientTreeSelection::create();
    std::shared_ptr<MISSelectedUsersFooterView> footerView_;
    // The callbacks ran: a pop that follows them hands nothing back again.
    bool delivered_ = false;
};
