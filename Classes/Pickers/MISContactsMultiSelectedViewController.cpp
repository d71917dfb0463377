#include "Pickers/MISContactsMultiSelectedViewController.h"

#include "Data/Notices/MISContactTreeItem.h"
#include "Pickers/MISContactClassCheckCell.h"
#include "Pickers/MISContactSchoolCheckCell.h"
#include "Pickers/MISContactUserCheckCell.h"
#include "Pickers/MISSelectedUsersFooterView.h"
#include "Shell/MISHUD.h"
#include "Shell/UIView+AutoLayout.h"

#include "Platform/DispatchQueue.h"
#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

namespace {
std::vector<NSIndexPath> treePageIndexPaths(const std::vector<int64_t>& rows) {
    std::vector<NSIndexPath> paths;
    paths.reserve(rows.size());
    for (int64_t row : rows) paths.push_back(NSIndexPath::indexPathForRow(row, 0));
    return paths;
}
} // namespace

std::shared_ptr<MISContactsMultiSelectedViewController> MISContactsMultiSelectedViewController::initWithItems(
    const ItemList& items, const Schools& schools, uint64_t selectedContactType) {
    auto page = platform::ui::create<MISContactsMultiSelectedViewController>();
    page->selection_->items = items;
    page->selection_->schools = schools;
    page->selection_->memberType = selectedContactType;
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
    tree->registerClass<MISContactSchoolCheckCell>(MISContactCheckCell::reuseIdentifier<MISContactSchoolCheckCell>());
    tree->registerClass<MISContactClassCheckCell>(MISContactCheckCell::reuseIdentifier<MISContactClassCheckCell>());
    tree->registerClass<MISContactUserCheckCell>(MISContactCheckCell::reuseIdentifier<MISContactUserCheckCell>());
    setTable(tree);
    MISTableViewController::viewDidLoad();
    setTitle("修改联系人");

    auto strip = contactsFooterView();
    view()->addSubview(strip);
    const std::map<std::string, std::shared_ptr<UIView>> views{{"table", tree}, {"strip", strip}};
    const std::map<std::string, double> metrics{{"stripHeight", MISSelectedUsersFooterView::kHeight}};
    for (const char* format : {"H:|[table]|", "H:|[strip]|", "V:|[table][strip(stripHeight)]|"})
        view()->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, metrics, views));

    if (isForword && selection_->items.empty())
        loadDatas();
    else
        showSelectedUsers();
}

void MISContactsMultiSelectedViewController::viewWillDisappear(bool animated) {
    MISTableViewController::viewWillDisappear(animated);
    // Drag-back leaves without the back item: the composer still gets the result that
    // goes with the nodes it shares, nothing chosen included (it then refuses to send).
    if (isMovingFromParentViewController() && !delivered_) callBackBlock();
}

void MISContactsMultiSelectedViewController::loadDatas() {
    MISHUD::showWait(*this);
    // The tree is built into a selection of its own, which no table reads; the page
    // takes its lists over on the main queue in one redraw.
    auto building = MISRecipientTreeSelection::create();
    building->schools = selection_->schools;
    building->modelType = selection_->modelType;
    std::weak_ptr<MISContactsMultiSelectedViewController> weak =
        std::static_pointer_cast<MISContactsMultiSelectedViewController>(shared_from_this());
    platform::DispatchQueue::global()->async([building, weak] {
        building->prepareData();
        building->reloadItems();
        platform::DispatchQueue::main()->async([building, weak] {
            auto self = weak.lock();
            if (!self) return;
            self->selection_->schools = std::move(building->schools);
            self->selection_->items = std::move(building->items);
            MISHUD::hideWait(*self);
            self->table()->reloadData();
        });
    });
}

void MISContactsMultiSelectedViewController::showSelectedUsers() {
    selection_->calcCheckedResult();
    selection_->updateContactsFooterView();
    table()->reloadData();
}

// ---- Leaving ---------------------------------------------------------------------------------------

bool MISContactsMultiSelectedViewController::canLeaveWithResult() {
    if (selection_->selectedUsersCount != 0) return true;
    MISHUD::showErrorMessage(*this, kNothingChosenError);
    return false;
}

void MISContactsMultiSelectedViewController::confirmSelected() {
    if (!canLeaveWithResult()) return;
    callBackBlock();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void MISContactsMultiSelectedViewController::goBack() {
    if (!canLeaveWithResult()) return;
    callBackBlock();
    MISTableViewController::goBack();
}

void MISContactsMultiSelectedViewController::callBackBlock() {
    delivered_ = true;
    const auto& s = *selection_;
    if (selectedBlock) selectedBlock(s.selectedIdsJSONString, s.selectedNamesString, s.selectedUsersCount, s.memberType);
    if (ReSelectedUserCompletion) ReSelectedUserCompletion(s.items, s.topItems(), s.memberType);
}

// ---- Table -------------------------------------------------------------------------------------------

int64_t MISContactsMultiSelectedViewController::numberOfRowsInSection(UITableView&, int64_t) {
    return static_cast<int64_t>(selection_->items.size());
}

std::shared_ptr<UITableViewCell> MISContactsMultiSelectedViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                               const NSIndexPath& ip) {
    const auto& item = selection_->items.at(static_cast<size_t>(ip.row));
    std::string identifier;
    switch (item->type) {
    case MISRecipientTreeSelection::kLevelTop:
        identifier = MISContactCheckCell::reuseIdentifier<MISContactSchoolCheckCell>();
        break;
    case MISRecipientTreeSelection::kLevelGroup:
        identifier = MISContactCheckCell::reuseIdentifier<MISContactClassCheckCell>();
        break;
    default: identifier = MISContactCheckCell::reuseIdentifier<MISContactUserCheckCell>(); break;
    }
    auto cell = std::static_pointer_cast<MISContactCheckCell>(tableView.dequeueReusableCellWithIdentifier(identifier, ip));
    cell->updateCellWithObj(item);
    std::weak_ptr<MISRecipientTreeSelection> weakSelection = selection_;
    std::weak_ptr<MISContactTreeItem> weakItem = item;
    cell->checkedBlock = [weakSelection, weakItem] {
        auto selection = weakSelection.lock();
        auto node = weakItem.lock();
        if (selection && node) selection->checkItem(node);
    };
    return cell;
}

std::optional<double> MISContactsMultiSelectedViewController::heightForRowAtIndexPath(UITableView&,
                                                                                      const NSIndexPath& ip) {
    switch (selection_->items.at(static_cast<size_t>(ip.row))->type) {
    case MISRecipientTreeSelection::kLevelTop: return MISContactSchoolCheckCell::heightForCell();
    case MISRecipientTreeSelection::kLevelGroup: return MISContactClassCheckCell::heightForCell();
    default: return MISContactUserCheckCell::heightForCell();
    }
}

void MISContactsMultiSelectedViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    tableView.deselectRowAtIndexPath(ip, true);
    if (ip.row < 0 || ip.row >= static_cast<int64_t>(selection_->items.size())) return;
    const auto item = selection_->items[static_cast<size_t>(ip.row)];
    if (item->type == MISRecipientTreeSelection::kLevelMember)
        selection_->checkItem(item);
    else
        selection_->operateItemAtIndexPath(ip.row);
}

// ---- The selection's requests ------------------------------------------------------------------------

void MISContactsMultiSelectedViewController::insertRowsAtIndexes(MISRecipientTreeSelection&,
                                                                 const std::vector<int64_t>& rows) {
    table()->insertRowsAtIndexPaths(treePageIndexPaths(rows), UITableViewRowAnimation::Fade);
}

void MISContactsMultiSelectedViewController::deleteRowsAtIndexes(MISRecipientTreeSelection&,
                                                                 const std::vector<int64_t>& rows) {
    table()->deleteRowsAtIndexPaths(treePageIndexPaths(rows), UITableViewRowAnimation::Fade);
}

void MISContactsMultiSelectedViewController::reloadRowAtIndex(MISRecipientTreeSelection&, int64_t row) {
    table()->reloadRowsAtIndexPaths({NSIndexPath::indexPathForRow(row, 0)}, UITableViewRowAnimation::Fade);
}

void MISContactsMultiSelectedViewController::reloadAllRows(MISRecipientTreeSelection&) { table()->reloadData(); }

void MISContactsMultiSelectedViewController::showErrorMessage(MISRecipientTreeSelection&, const std::string& text) {
    MISHUD::showErrorMessage(*this, text);
}

void MISContactsMultiSelectedViewController::updateContactsFooterView(MISRecipientTreeSelection& selection) {
    contactsFooterView()->updateWithSelection(selection);
}
