/*
 * Runs a page of two segments for one kind of message: the first picks recipients in a tree and
 * opens the composer, the second lists the sent records. The page is data source and delegate of
 * both tables, and isRecordsTable tells them apart. Answers of the records model are copied into
 * sendedNoticeMessages_ and summed up in flags, from which updateSegmentAreas decides what is
 * visible. The tree is built in the background, and selection_ asks for its row changes through
 * the delegate methods at the end. The kind must be set before the titles and the model are made
 * from it.
 */
#include "Notices/MISSendMasterNoticeViewController.h"

#include "Core/MISSetting.h"
#include "Core/MISUMEvent.h"
#include "Core/Utils.h"
#include "Data/Notices/MISMasterNoticeHandler.h"
#include "Data/Notices/MISNoticeSendedMessage.h"
#include "Notices/MISEvaluationBriefView.h"
#include "Notices/MISSendNotificationDetailViewController.h"
#include "Notices/MISSendNotificationEditViewController.h"
#include "Notices/MISSendNotificationRecordCell.h"
#include "Pickers/MISRecipientTreeTable.h"
#include "Pickers/MISSelectedUsersFooterView.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/Notices/MISDeleteNoticeProtocol.h"
#include "Shell/MISHUD.h"

#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Platform/sdk/Analytics.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UISegmentedControl.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UIWindow.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

namespace {

// Keeps a view that starts at its parent's bounds filling it when the parent is resized.
constexpr unsigned kNoticeHomeFill = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;

// The kind a controller type opens: 2 notices, 3 homework, anything else evaluations.
int64_t noticeHomeKind(int8_t controllerType) {
    switch (controllerType) {
    case 2: return 1;
    case 3: return 2;
    default: return 4;
    }
}

// The event of the segment now selected on a page of the kind; none for the notices'
// records.
std::optional<std::string_view> noticeHomeEvent(int64_t kind, int64_t segment) {
    switch (kind) {
    case 1: return segment == 0 ? std::optional<std::string_view>(MISUMEventSendNotify) : std::nullopt;
    case 2: return segment == 0 ? MISUMEventSendHomework : MISUMEventHomeworkSended;
    case 4: return segment == 0 ? MISUMEventSendPerformance : MISUMEventPerformanceSended;
    default: return std::nullopt;
    }
}

} // namespace

// The page is created first because the selection, the model and the observer all need an object
// already owned by a shared pointer. The kind goes into selection_ at once, since the titles and
// the model read it from there.
std::shared_ptr<MISSendMasterNoticeViewController> MISSendMasterNoticeViewController::initWithControllerType(int8_t type) {
    auto page = platform::ui::create<MISSendMasterNoticeViewController>();
    page->controllerType_ = type;
    page->selection_->modelType = noticeHomeKind(type);
    page->updateSegmentControlTitle();
    page->selection_->schools = MISMasterNoticeHandler::handler()->masterSchools;
    page->selection_->delegate = sharedAs<MISRecipientTreeSelectionDelegate>(page.get());
    page->model_ = MISNHEModel::initWithDelegate(sharedAs<MISNHEModelDelegate>(page.get()), page->selection_->modelType,
                                                 MISNHEModel::kMessageTypeSent);
    // Registered under the page's raw pointer, which is the key the destructor removes. The weak
    // action does not keep the page alive.
    platform::NotificationCenter::defaultCenter().addObserver(
        page.get(), MISNotifyLoginSucess, weakAction(page, &MISSendMasterNoticeViewController::signedInAgain));
    return page;
}

MISSendMasterNoticeViewController::~MISSendMasterNoticeViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Only fills segmentItems_. The control copies them when segmentControl() first builds it, so this
// has to run before that.
void MISSendMasterNoticeViewController::updateSegmentControlTitle() {
    switch (selection_->modelType) {
    case 1: segmentItems_ = {"发通知", "通知记录"}; break;
    case 2: segmentItems_ = {"发作业", "作业记录"}; break;
    case 4: segmentItems_ = {"发评价", "评价记录"}; break;
    default: break;
    }
}

// ---- Views ---------------------------------------------------------------------------------------------

std::shared_ptr<UISegmentedControl> MISSendMasterNoticeViewController::segmentControl() {
    if (!segmentControl_) {
        segmentControl_ = UISegmentedControl::initWithItems(segmentItems_);
        segmentControl_->setSelectedSegmentIndex(0);
        segmentControl_->setTintColor(UIColor::whiteColor());
        segmentControl_->setBackgroundColor(UIColor::clearColor());
        // The selected segment is filled white: its title takes the bar's green.
        TextAttributes selected;
        selected.foregroundColor = UIColor::rgb(73, 185, 83);
        segmentControl_->setTitleTextAttributes(selected, UIControlStateSelected);
        segmentControl_->addTarget(weakAction(this, &MISSendMasterNoticeViewController::segmentControlChanged),
                                   UIControlEventValueChanged);
    }
    return segmentControl_;
}

std::shared_ptr<UITableView> MISSendMasterNoticeViewController::contactsTable() {
    if (!contactsTable_) {
        contactsTable_ = UITableView::create(UITableViewStyle::Plain);
        // contactsView places the table with constraints; frames turned into constraints of their
        // own would conflict with those.
        contactsTable_->setTranslatesAutoresizingMaskIntoConstraints(false);
        contactsTable_->setDataSource(sharedAs<UITableViewDataSource>(this));
        contactsTable_->setDelegate(sharedAs<UITableViewDelegate>(this));
        contactsTable_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
        contactsTable_->setBackgroundColor(UIColor::whiteColor());
        // The rows of the tree are registered by the same helper that later dequeues them in
        // cellForRow.
        MISRecipientTreeTable::registerRows(*contactsTable_);
    }
    return contactsTable_;
}

std::shared_ptr<MISSelectedUsersFooterView> MISSendMasterNoticeViewController::contactsFooterView() {
    if (!contactsFooterView_) {
        contactsFooterView_ = MISSelectedUsersFooterView::autoLayoutFooterView();
        contactsFooterView_->selectedConfirmButton()->addTarget(
            weakAction(this, &MISSendMasterNoticeViewController::goSendNoticePage), UIControlEventTouchUpInside);
    }
    return contactsFooterView_;
}

// Holds the tree with the strip of chosen users under it. The strip has a fixed height and the
// tree takes the rest, so the tree's last row is not covered by the strip.
std::shared_ptr<UIView> MISSendMasterNoticeViewController::contactsView() {
    if (!contactsView_) {
        contactsView_ = UIView::initWithFrame(view()->bounds());
        contactsView_->setAutoresizingMask(kNoticeHomeFill);
        contactsView_->setBackgroundColor(UIColor::whiteColor());
        auto tree = contactsTable();
        auto strip = contactsFooterView();
        // Both must be subviews before the constraints that name them are added to their parent.
        contactsView_->addSubview(tree);
        contactsView_->addSubview(strip);
        const std::map<std::string, std::shared_ptr<UIView>> views{{"tree", tree}, {"strip", strip}};
        const std::map<std::string, double> metrics{{"stripHeight", MISSelectedUsersFooterView::kHeight}};
        for (const char* format : {"H:|[tree]|", "H:|[strip]|", "V:|[tree][strip(stripHeight)]|"})
            contactsView_->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, metrics, views));
    }
    return contactsView_;
}

// A page-wide picture with a line of text below, made hidden so that it shows only once
// updateSegmentAreas finds its state. At a width of 320 the picture starts at x 80 and ends at y
// 290, and the text starts at y 310.
std::shared_ptr<UIView> MISSendMasterNoticeViewController::promptView(const std::string& text) {
    const CGRect b = view()->bounds();
    auto prompt = UIView::initWithFrame(b);
    prompt->setAutoresizingMask(kNoticeHomeFill);
    prompt->setBackgroundColor(UIColor::whiteColor());
    prompt->setHidden(true);
    auto picture = UIImageView::initWithFrame(CGRect{{(b.width() - 160) / 2, 130}, {160, 160}});
    picture->setImage(UIImage::imageNamed(kPromptImage));
    picture->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin);
    auto label = UILabel::initWithFrame(CGRect{{0, picture->frame().maxY() + 20}, {b.width(), 20}});
    label->setText(text);
    label->setFont(UIFont::systemFontOfSize(15));
    label->setTextColor(UIColor::rgb(188, 188, 188));
    label->setTextAlignment(NSTextAlignment::Center);
    label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    prompt->addSubview(picture);
    prompt->addSubview(label);
    return prompt;
}

std::shared_ptr<UIView> MISSendMasterNoticeViewController::noContactsPromptView() {
    if (!noContactsPromptView_) noContactsPromptView_ = promptView(kNoContactsText);
    return noContactsPromptView_;
}

std::shared_ptr<UIView> MISSendMasterNoticeViewController::noNoticeMessagespromptView() {
    if (!noNoticeMessagespromptView_) noNoticeMessagespromptView_ = promptView(kNoRecordsText);
    return noNoticeMessagespromptView_;
}

std::shared_ptr<UIView> MISSendMasterNoticeViewController::loadFailedPromptView() {
    if (!loadFailedPromptView_) {
        loadFailedPromptView_ = promptView(kLoadFailedText);
        // This one becomes the records table's background view and is shown by being set and
        // hidden by being taken off, so its own hidden flag must be off.
        loadFailedPromptView_->setHidden(false);
    }
    return loadFailedPromptView_;
}

// ---- Life cycle -----------------------------------------------------------------------------------------

void MISSendMasterNoticeViewController::viewDidLoad() {
    auto records = UITableView::initWithFrame(view()->bounds(), UITableViewStyle::Plain);
    records->setAutoresizingMask(kNoticeHomeFill);
    records->setDataSource(sharedAs<UITableViewDataSource>(this));
    records->setDelegate(sharedAs<UITableViewDelegate>(this));
    records->setBackgroundColor(UIColor::whiteColor());
    records->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    records->registerClass<MISSendNotificationRecordCell>(kRecordCellIdentifier);
    // From here table() means the records, while the tree is reached through contactsTable();
    // isRecordsTable relies on this.
    setTable(records);
    MISTableViewController::viewDidLoad();
    navigationItem()->setTitleView(segmentControl());
    segmentControl()->setSelectedSegmentIndex(0);
    showBriefView();
    loadContacts();
    loadRecords();
}

// Lays the introduction over the window once per device store, and only for evaluations (kind 4).
// The stored flag under kBriefShownKey decides.
void MISSendMasterNoticeViewController::showBriefView() {
    if (selection_->modelType != 4) return;
    auto defaults = platform::UserDefaults::standardUserDefaults();
    if (defaults->boolForKey(kBriefShownKey)) return;
    // Set before showing, so that the introduction never comes back, whatever happens next.
    defaults->setBool(kBriefShownKey, true);
    defaults->synchronize();
    auto window = UIApplication::sharedApplication()->keyWindow();
    if (!window) return;
    // It lies over the whole window, bars included; the page's own view is not laid out
    // to the window's size yet when it loads.
    auto brief = MISEvaluationBriefView::initWithFrame(window->bounds());
    brief->setBackgroundColor(UIColor::blackColor().colorWithAlphaComponent(0.5));
    window->addSubview(brief);
}

// Builds the tree in the background under the wait overlay. The tree's view, or the prompt in its
// place, joins the page only when the rows are ready.
void MISSendMasterNoticeViewController::loadContacts() {
    MISHUD::showWait(*this);
    // The build can outlast the page: the block holds it weakly and does nothing once it is gone.
    std::weak_ptr<MISSendMasterNoticeViewController> weak =
        std::static_pointer_cast<MISSendMasterNoticeViewController>(shared_from_this());
    MISRecipientTreeTable::buildInBackground(selection_, [weak] {
        auto self = weak.lock();
        if (!self) return;
        MISHUD::hideWait(*self);
        self->isNoContacts_ = self->selection_->items.empty() && self->segmentControl()->selectedSegmentIndex() == 0;
        self->view()->addSubview(self->isNoContacts_ ? self->noContactsPromptView() : self->contactsView());
        self->contactsTable()->reloadData();
        // An answer of the records model may have come before the tree was ready (the
        // store's, at once): the areas follow what is known now, or the tree's
        // empty-state, hidden when made, would stay hidden.
        self->updateSegmentAreas();
    });
}

// Prepares the records side and asks for the first page without an overlay of its own, since
// loadContacts has just put one up. The answer arrives through the model's callbacks.
void MISSendMasterNoticeViewController::loadRecords() {
    useRefresh();
    useLoadMore();
    // Added while still hidden; updateSegmentAreas only switches its hidden flag and never adds
    // it.
    view()->addSubview(noNoticeMessagespromptView());
    table()->setFrame(view()->bounds());
    model_->fetchRefreshNHEMessages();
}

// ---- Segments -------------------------------------------------------------------------------------------

void MISSendMasterNoticeViewController::segmentControlChanged() {
    updateSegmentAreas();
    if (auto event = noticeHomeEvent(selection_->modelType, segmentControl()->selectedSegmentIndex()))
        platform::sdk::Analytics::event(std::string(*event));
}

// Shows exactly the area that fits the selected segment and the flags. It must run after each
// change of isNoContacts_, isNoNoticeMessage_ or recordsLoadFailed_, as nothing else brings the
// views in line with them.
void MISSendMasterNoticeViewController::updateSegmentAreas() {
    if (segmentControl()->selectedSegmentIndex() == 1) {
        contactsView()->setHidden(true);
        noContactsPromptView()->setHidden(true);
        // No records, and the last load failed: the table says so and stays to be pulled.
        const bool failed = isNoNoticeMessage_ && recordsLoadFailed_;
        // With no records, exactly one of failed and empty is true; with records both are false
        // and the list shows, even after a failed refresh.
        const bool empty = isNoNoticeMessage_ && !recordsLoadFailed_;
        table()->setHidden(empty);
        noNoticeMessagespromptView()->setHidden(!empty);
        // Touches the background only when it has to change. A first failure sets the prompt (true
        // against false), a second leaves it (true against true), and a later success takes it off
        // (false against true).
        if (failed != (table()->backgroundView() == loadFailedPromptView()))
            table()->setBackgroundView(failed ? loadFailedPromptView() : nullptr);
        if (!empty) table()->reloadData();
    } else {
        // An overlay put up for a pull on the records must not stay over the tree.
        MISHUD::hideWait(*this);
        table()->setHidden(true);
        noNoticeMessagespromptView()->setHidden(true);
        contactsView()->setHidden(isNoContacts_);
        noContactsPromptView()->setHidden(!isNoContacts_);
        if (!isNoContacts_) contactsTable()->reloadData();
    }
}

// ---- Confirm ---------------------------------------------------------------------------------------------

void MISSendMasterNoticeViewController::goSendNoticePage() {
    const auto& s = *selection_;
    if (s.selectedUsersCount == 0) {
        MISHUD::showErrorMessage(*this, kNothingChosenError);
        return;
    }
    auto composer = MISSendNotificationEditViewController::initWithType(s.modelType, s.selectedIdsJSONString,
                                                                        s.selectedNamesString, s.selectedUsersCount);
    composer->items = s.items;
    composer->schools = s.schools;
    composer->memberType = s.memberType;
    std::weak_ptr<MISSendMasterNoticeViewController> weak =
        std::static_pointer_cast<MISSendMasterNoticeViewController>(shared_from_this());
    // Takes over the choice as changed in the composer. The rows and the member type go in before
    // calcCheckedResult, and the strip is updated last, so that it follows the new result. The
    // weak pointer keeps the composer from holding this page.
    composer->SelectedUserCompletion = [weak](const ItemList& rows, uint64_t kind) {
        auto self = weak.lock();
        if (!self) return;
        self->selection_->items = rows;
        self->selection_->memberType = kind;
        self->contactsTable()->reloadData();
        self->selection_->calcCheckedResult();
        self->selection_->updateContactsFooterView();
    };
    composer->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(composer, true);
}

// ---- Records ---------------------------------------------------------------------------------------------

void MISSendMasterNoticeViewController::didStartRefresh() {
    // A busy model ignores the request and would never answer it.
    if (model_->isOperating()) {
        endRefresh();
        return;
    }
    MISHUD::showWait(*this);
    model_->fetchRefreshNHEMessages();
}

void MISSendMasterNoticeViewController::didStartLoadMore() {
    // As with a refresh, a busy model would not answer, so the footer is ended at once.
    if (model_->isOperating()) {
        endLoadMore();
        return;
    }
    model_->fetchLoadMoreNHEMessages();
}

// Copies the model's sent items for the table. Row count and cells both read this copy, so they
// agree with each other even when the model moves on; whoever calls this must see to a reload. If
// the model holds another kind of list, the copy is emptied.
void MISSendMasterNoticeViewController::takeModelItems() {
    if (const auto* items = std::get_if<MISNHESentNotices>(&model_->topicArray()))
        sendedNoticeMessages_ = *items;
    else
        sendedNoticeMessages_.clear();
}

// The copy comes first, then the flag drawn from it, then the areas that read the flag.
void MISSendMasterNoticeViewController::updateNoticeListWithModel(MISNHEModel&) {
    takeModelItems();
    isNoNoticeMessage_ = sendedNoticeMessages_.empty();
    segmentControlChanged();
    // updateSegmentAreas reloads the records only while their segment is selected. This reload
    // covers the other case, so the hidden table does not keep the old row count.
    if (!sendedNoticeMessages_.empty()) table()->reloadData();
}

void MISSendMasterNoticeViewController::didRefreshWithNoticeArray(MISNHEModel& model, const MISNHENoticeArray&) {
    MISHUD::hideWait(*this);
    endRefresh();
    // Cleared before the list is updated, because an empty answer would otherwise be shown as a
    // failed load.
    recordsLoadFailed_ = false;
    const auto* held = std::get_if<MISNHESentNotices>(&model.topicArray());
    // Ten or more records held keep the load-more footer, as there may be older ones; with nine or
    // fewer the list counts as complete.
    if (held && held->size() > 9)
        useLoadMore();
    else
        loadMoreCompleted();
    updateNoticeListWithModel(model);
}

void MISSendMasterNoticeViewController::didLoadMoreWithNoticeArray(MISNHEModel&, const MISNHENoticeArray& noticeArray) {
    MISHUD::hideWait(*this);
    endLoadMore();
    // Counts the page that just came, whichever list type it holds, and not the total: 25 records
    // held after a page of 5 still means the end is reached.
    const size_t answered = std::visit([](const auto& list) { return list.size(); }, noticeArray);
    // Comes after endLoadMore, so the running footer is ended before the list is marked complete.
    if (answered <= 9) loadMoreCompleted();
    takeModelItems();
    table()->reloadData();
}

// The model's mode tells which request failed. A failed further page only ends the footer and
// leaves the list and flags alone; a failed refresh also sets the flag that, with no records,
// brings up the failure text.
void MISSendMasterNoticeViewController::didFailFetchNoticeArray(MISNHEModel& model) {
    MISHUD::hideWait(*this);
    if (model.mode == MISNHEModel::kModeLoadMore) {
        endLoadMore();
        return;
    }
    endRefresh();
    recordsLoadFailed_ = true;
    // A first load refused with no records held: the table says the load failed, where
    // it would otherwise stay blank (no records were ever counted, so no empty state).
    isNoNoticeMessage_ = sendedNoticeMessages_.empty();
    updateSegmentAreas();
}

// Does all that a plain failure does, then reports it, and for a refresh falls back on the records
// the model holds. recordsLoadFailed_ stays set, so if it holds none the table shows the failure
// text and not the empty state.
void MISSendMasterNoticeViewController::didLoseFetchNoticeArray(MISNHEModel& model) {
    didFailFetchNoticeArray(model);
    MISHUD::showErrorMessage(*this, kLoadFailedText);
    if (model.mode == MISNHEModel::kModeLoadMore) return;
    // Until an answer comes, the records the device holds; the footer only when there
    // may be more of them.
    const auto* held = std::get_if<MISNHESentNotices>(&model.topicArray());
    setLoadMoreShown(held && held->size() > 9);
    updateNoticeListWithModel(model);
    // Lets the next sign-in repeat the refresh; a lost further page returns above and does not set
    // this.
    refreshAfterSignIn_ = true;
}

// Repeats a lost refresh once per loss. While the model is busy the flag is left set, so a later
// sign-in can still use it.
void MISSendMasterNoticeViewController::signedInAgain() {
    if (!refreshAfterSignIn_ || model_->isOperating()) return;
    refreshAfterSignIn_ = false;
    model_->fetchRefreshNHEMessages();
}

// The model's list is read anew, so deleting the last record also switches the page to its empty
// state.
void MISSendMasterNoticeViewController::didDeleteNotice(MISNHEModel& model) {
    MISHUD::hideWait(*this);
    updateNoticeListWithModel(model);
}

// ---- Delete ----------------------------------------------------------------------------------------------

void MISSendMasterNoticeViewController::clickedButtonAtIndex(UIAlertView& alertView, int64_t buttonIndex) {
    if (buttonIndex == alertView.cancelButtonIndex())
        table()->reloadData();
    else
        deleteNHEDMessage();
}

// Asks for the deletion of the one record that commitEditingStyle noted. The list is not touched
// here: the row goes when didDeleteNotice takes the model's items again.
void MISSendMasterNoticeViewController::deleteNHEDMessage() {
    auto body = MISDeleteNoticeProtocol::create();
    body->zuqid = MISSetting::sharedSetting()->currentZuqId();
    body->originateMessageIDs = {deleteMessageId_};
    if (model_) model_->deleteNoticesWithProtocol(body);
}

// ---- Tables ----------------------------------------------------------------------------------------------

bool MISSendMasterNoticeViewController::isRecordsTable(const UITableView& tableView) {
    return &tableView == table().get();
}

std::optional<int64_t> MISSendMasterNoticeViewController::numberOfSectionsInTableView(UITableView&) { return 1; }

int64_t MISSendMasterNoticeViewController::numberOfRowsInSection(UITableView& tableView, int64_t) {
    return static_cast<int64_t>(isRecordsTable(tableView) ? sendedNoticeMessages_.size() : selection_->items.size());
}

std::shared_ptr<UITableViewCell> MISSendMasterNoticeViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                          const NSIndexPath& ip) {
    if (!isRecordsTable(tableView)) return MISRecipientTreeTable::cellForRow(tableView, selection_, ip);
    // The cast holds because viewDidLoad registered this class under the identifier.
    auto cell = std::static_pointer_cast<MISSendNotificationRecordCell>(
        tableView.dequeueReusableCellWithIdentifier(kRecordCellIdentifier, ip));
    // at() throws for a row beyond the copy, so the table must be reloaded whenever the copy
    // shrinks while it is shown.
    cell->updateCellWithMasterMessage(*sendedNoticeMessages_.at(static_cast<size_t>(ip.row)));
    return cell;
}

std::optional<double> MISSendMasterNoticeViewController::heightForRowAtIndexPath(UITableView& tableView,
                                                                                 const NSIndexPath& ip) {
    if (!isRecordsTable(tableView)) return MISRecipientTreeTable::heightForRow(*selection_, ip);
    return MISSendNotificationRecordCell::heightForCell();
}

void MISSendMasterNoticeViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    if (!isRecordsTable(tableView)) {
        MISRecipientTreeTable::didSelectRow(tableView, *selection_, ip);
        return;
    }
    tableView.deselectRowAtIndexPath(ip, true);
    // A row that is no longer in the copy is ignored.
    if (ip.row < 0 || ip.row >= static_cast<int64_t>(sendedNoticeMessages_.size())) return;
    const auto& item = *sendedNoticeMessages_[static_cast<size_t>(ip.row)];
    auto detail = MISSendNotificationDetailViewController::initWithModelType(
        selection_->modelType, 1, item.homeworkType, item.contentType, item.sendMessageID);
    detail->setHidesBottomBarWhenPushed(true);
    // The page on top of the selected tab; a stack at the root stands for its own top.
    auto current = Utils::currentViewController();
    auto nav = std::dynamic_pointer_cast<UINavigationController>(current);
    if (!nav && current) nav = current->navigationController();
    if (nav) nav->pushViewController(detail, true);
}

// Only records can be swiped; the tree's rows offer no editing, which
// editingStyleForRowAtIndexPath matches with None.
std::optional<bool> MISSendMasterNoticeViewController::canEditRowAtIndexPath(UITableView& tableView, const NSIndexPath&) {
    return isRecordsTable(tableView);
}

std::optional<UITableViewCellEditingStyle> MISSendMasterNoticeViewController::editingStyleForRowAtIndexPath(
    UITableView& tableView, const NSIndexPath&) {
    return isRecordsTable(tableView) ? UITableViewCellEditingStyle::Delete : UITableViewCellEditingStyle::None;
}

void MISSendMasterNoticeViewController::commitEditingStyle(UITableView& tableView, UITableViewCellEditingStyle style,
                                                           const NSIndexPath& ip) {
    if (!isRecordsTable(tableView) || style != UITableViewCellEditingStyle::Delete) return;
    if (ip.row < 0 || ip.row >= static_cast<int64_t>(sendedNoticeMessages_.size())) return;
    // Keeps the record's id and not its row: a refresh answered while the alert is open may move
    // the records, and the row would then point at another one.
    deleteMessageId_ = sendedNoticeMessages_[static_cast<size_t>(ip.row)]->sendMessageID;
    auto alert = Utils::alertWithTitle("", kDeleteQuestion, sharedAs<UIAlertViewDelegate>(this),
                                       std::string("取消"), {"确认"});
    alert->show();
}

// ---- The tree selection's requests -----------------------------------------------------------------------

void MISSendMasterNoticeViewController::insertRowsAtIndexes(MISRecipientTreeSelection&, const std::vector<int64_t>& rows) {
    contactsTable()->insertRowsAtIndexPaths(MISRecipientTreeTable::indexPaths(rows), UITableViewRowAnimation::Fade);
}

// The same rule as for inserting: the items must already be gone from selection_, and the rows are
// numbered as they were before the deletion.
void MISSendMasterNoticeViewController::deleteRowsAtIndexes(MISRecipientTreeSelection&, const std::vector<int64_t>& rows) {
    contactsTable()->deleteRowsAtIndexPaths(MISRecipientTreeTable::indexPaths(rows), UITableViewRowAnimation::Fade);
}

void MISSendMasterNoticeViewController::reloadRowAtIndex(MISRecipientTreeSelection&, int64_t row) {
    // Section 0 is the only one, as numberOfSectionsInTableView returns 1.
    contactsTable()->reloadRowsAtIndexPaths({NSIndexPath::indexPathForRow(row, 0)}, UITableViewRowAnimation::Fade);
}

void MISSendMasterNoticeViewController::reloadAllRows(MISRecipientTreeSelection&) { contactsTable()->reloadData(); }

void MISSendMasterNoticeViewController::showErrorMessage(MISRecipientTreeSelection&, const std::string& text) {
    MISHUD::showErrorMessage(*this, text);
}

// Reached when the selection changes its choice and from the composer's completion, so the strip
// is filled in one place.
void MISSendMasterNoticeViewController::updateContactsFooterView(MISRecipientTreeSelection& selection) {
    contactsFooterView()->updateWithSelection(selection);
}
