/*
 * Shows the recipient tree held by one MISRecipientTreeSelection and hands the edited choice back
 * to the opener. The selection keeps the rows, the top nodes and the result; the page passes table
 * calls on to MISRecipientTreeTable and, as the selection's delegate, turns its requests into row
 * changes, messages and strip updates. viewDidLoad either starts a background build or shows the
 * nodes it was given. Results leave through callBackBlock, which sets delivered_ so that the
 * closing page does not deliver a second time.
 */
#include "Pickers/MISContactsMultiSelectedViewController.h"

#include "Pickers/MISRecipientTreeTable.h"
#include "Pickers/MISSelectedUsersFooterView.h"
#include "Shell/MISHUD.h"
#include "Shell/UIView+AutoLayout.h"

#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;


std::shared_ptr<MISContactsMultiSelectedViewController> MISContactsMultiSelectedViewController::initWithItems(
    const ItemList& items, const Schools& schools, uint64_t selectedContactType) {
    auto page = platform::ui::create<MISContactsMultiSelectedViewController>();
    page->selection_->items = items;
    page->selection_->schools = schools;
    page->selection_->memberType = selectedContactType;
    // Set after create, once a shared pointer owns the page and sharedAs has something to share.
    page->selection_->delegate = sharedAs<MISRecipientTreeSelectionDelegate>(page.get());
    return page;
}

MISContactsMultiSelectedViewController::~MISContactsMultiSelectedViewController() = default;

int64_t MISContactsMultiSelectedViewController::modelType() const { return selection_->modelType; }
void MISContactsMultiSelectedViewController::setModelType(int64_t modelType) { selection_->modelType = modelType; }
const MISContactsMultiSelectedViewController::ItemList& MISContactsMultiSelectedViewController::items() const {
    return selection_->items;
}
const MISContactsMultiSelectedViewController::Schools& MISContactsMultiSelectedViewController::schools() const {
    return selection_->schools;
}
uint64_t MISContactsMultiSelectedViewController::memberType() const { return selection_->memberType; }
const std::string& MISContactsMultiSelectedViewController::selectedIdsJSONString() const {
    return selection_->selectedIdsJSONString;
}
const std::string& MISContactsMultiSelectedViewController::selectedNamesString() const {
    return selection_->selectedNamesString;
}
int64_t MISContactsMultiSelectedViewController::selectedUsersCount() const { return selection_->selectedUsersCount; }

std::shared_ptr<UIView> MISContactsMultiSelectedViewController::footerView() { return contactsFooterView(); }

const std::shared_ptr<MISSelectedUsersFooterView>& MISContactsMultiSelectedViewController::contactsFooterView() {
    // The button is wired in the same step that makes the strip, so later calls add no second
    // target and one tap confirms once.
    if (!footerView_) {
        footerView_ = MISSelectedUsersFooterView::autoLayoutFooterView();
        footerView_->selectedConfirmButton()->addTarget(
            weakAction(this, &MISContactsMultiSelectedViewController::confirmSelected), UIControlEventTouchUpInside);
    }
    return footerView_;
}

// ---- Life cycle ----------------------------------------------------------------------------------

void MISContactsMultiSelectedViewController::viewDidLoad() {
    auto tree = AutoLayout::autoLayoutPlainTableView();
    tree->setDataSource(sharedAs<UITableViewDataSource>(this));
    tree->setDelegate(sharedAs<UITableViewDelegate>(this));
    tree->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    tree->setBackgroundColor(UIColor::whiteColor());
    // The row classes, data source and delegate are in place before the base's set-up gets the
    // table, so a reload during that set-up already finds them.
    MISRecipientTreeTable::registerRows(*tree);
    setTable(tree);
    MISTableViewController::viewDidLoad();
    setTitle("修改联系人");

    auto strip = contactsFooterView();
    view()->addSubview(strip);
    const std::map<std::string, std::shared_ptr<UIView>> views{{"table", tree}, {"strip", strip}};
    const std::map<std::string, double> metrics{{"stripHeight", MISSelectedUsersFooterView::kHeight}};
    // The strip keeps its fixed height at the bottom and the table takes what is left above it.
    for (const char* format : {"H:|[table]|", "H:|[strip]|", "V:|[table][strip(stripHeight)]|"})
        view()->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, metrics, views));

    // Both conditions are needed for a build. A forward that brings 12 rows shows those 12 and
    // keeps their checks, and an opening that is no forward but has no rows shows an empty table.
    if (isForword && selection_->items.empty())
        loadDatas();
    else
        showSelectedUsers();
}

// Also runs when another page merely covers this one. The parent check lets only a real removal
// deliver, and delivered_ holds back the pop that follows confirmSelected or goBack.
void MISContactsMultiSelectedViewController::viewWillDisappear(bool animated) {
    MISTableViewController::viewWillDisappear(animated);
    // Drag-back leaves without the back item: the composer still gets the result that
    // goes with the nodes it shares, nothing chosen included (it then refuses to send).
    // Before a tree was built there are no nodes: handing back the empty tree would take
    // the school groups from the composer, and every later opening would be empty.
    if (isMovingFromParentViewController() && !delivered_ && hasBuiltTree()) callBackBlock();
}

void MISContactsMultiSelectedViewController::loadDatas() {
    MISHUD::showWait(*this);
    // The build may outlast the page. The completion holds it weakly and does nothing once it is
    // gone, while the selection is passed as a shared pointer.
    std::weak_ptr<MISContactsMultiSelectedViewController> weak =
        std::static_pointer_cast<MISContactsMultiSelectedViewController>(shared_from_this());
    MISRecipientTreeTable::buildInBackground(selection_, [weak] {
        auto self = weak.lock();
        if (!self) return;
        MISHUD::hideWait(*self);
        self->table()->reloadData();
    });
}

void MISContactsMultiSelectedViewController::showSelectedUsers() {
    // The result is worked out first, so that the strip shows the current count and names, and a
    // later callBackBlock delivers values that match the nodes.
    selection_->calcCheckedResult();
    selection_->updateContactsFooterView();
    table()->reloadData();
}

// ---- Leaving ---------------------------------------------------------------------------------------

bool MISContactsMultiSelectedViewController::hasBuiltTree() const {
    // schools is a variant, and the test looks only at which alternative it holds. A built tree
    // with no top nodes therefore still counts as built.
    return std::holds_alternative<ItemList>(selection_->schools);
}

bool MISContactsMultiSelectedViewController::canLeaveWithResult() {
    // The count comes from the selection's last result step, not from a fresh walk over the nodes.
    if (selection_->selectedUsersCount != 0) return true;
    MISHUD::showErrorMessage(*this, kNothingChosenError);
    return false;
}

void MISContactsMultiSelectedViewController::confirmSelected() {
    if (!canLeaveWithResult()) return;
    // Delivered before the pop: viewWillDisappear runs because of the pop and must find delivered_
    // already set.
    callBackBlock();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void MISContactsMultiSelectedViewController::goBack() {
    if (!canLeaveWithResult()) return;
    callBackBlock();
    MISTableViewController::goBack();
}

void MISContactsMultiSelectedViewController::callBackBlock() {
    // Set before the callbacks run, so that a callback that itself removes the page does not cause
    // a second delivery.
    delivered_ = true;
    const auto& s = *selection_;
    if (selectedBlock) selectedBlock(s.selectedIdsJSONString, s.selectedNamesString, s.selectedUsersCount, s.memberType);
    if (ReSelectedUserCompletion) ReSelectedUserCompletion(s.items, s.topItems(), s.memberType);
}

// ---- Table -------------------------------------------------------------------------------------------

int64_t MISContactsMultiSelectedViewController::numberOfRowsInSection(UITableView&, int64_t) {
    // The tree is shown as one flat section: a row number is an index into items, and expanding or
    // collapsing a node appears as rows inserted or deleted.
    return static_cast<int64_t>(selection_->items.size());
}

std::shared_ptr<UITableViewCell> MISContactsMultiSelectedViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                               const NSIndexPath& ip) {
    return MISRecipientTreeTable::cellForRow(tableView, selection_, ip);
}

std::optional<double> MISContactsMultiSelectedViewController::heightForRowAtIndexPath(UITableView&,
                                                                                      const NSIndexPath& ip) {
    return MISRecipientTreeTable::heightForRow(*selection_, ip);
}

void MISContactsMultiSelectedViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    MISRecipientTreeTable::didSelectRow(tableView, *selection_, ip);
}

// ---- The selection's requests ------------------------------------------------------------------------

void MISContactsMultiSelectedViewController::insertRowsAtIndexes(MISRecipientTreeSelection&,
                                                                 const std::vector<int64_t>& rows) {
    // As with a UIKit table, the row count after the insertion has to agree with
    // numberOfRowsInSection, so items must already hold the new rows when this is called.
    table()->insertRowsAtIndexPaths(MISRecipientTreeTable::indexPaths(rows), UITableViewRowAnimation::Fade);
}

void MISContactsMultiSelectedViewController::deleteRowsAtIndexes(MISRecipientTreeSelection&,
                                                                 const std::vector<int64_t>& rows) {
    // The reverse of the insertion: items is already shorter by now, while the row numbers are
    // those from before the deletion.
    table()->deleteRowsAtIndexPaths(MISRecipientTreeTable::indexPaths(rows), UITableViewRowAnimation::Fade);
}

void MISContactsMultiSelectedViewController::reloadRowAtIndex(MISRecipientTreeSelection&, int64_t row) {
    table()->reloadRowsAtIndexPaths({NSIndexPath::indexPathForRow(row, 0)}, UITableViewRowAnimation::Fade);
}

void MISContactsMultiSelectedViewController::reloadAllRows(MISRecipientTreeSelection&) { table()->reloadData(); }

void MISContactsMultiSelectedViewController::showErrorMessage(MISRecipientTreeSelection&, const std::string& text) {
    MISHUD::showErrorMessage(*this, text);
}

void MISContactsMultiSelectedViewController::updateContactsFooterView(MISRecipientTreeSelection& selection) {
    // Goes through the accessor, so a request that comes before viewDidLoad makes the strip
    // instead of meeting a null pointer.
    contactsFooterView()->updateWithSelection(selection);
}
