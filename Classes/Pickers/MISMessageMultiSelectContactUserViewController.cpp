/*
 * Lets the user tick several contacts in a sectioned, searchable list and then opens a chat or a
 * message composer. The ticks live in the checked flag of the contact objects that
 * MISContactDataHandler holds, not in the page; statisticsSelectedContacts derives
 * selectedContacts_ and the count from them, and setSelectCount brings the bottom bar into line.
 * contacts_ is what the list shows, everybody or one group's users, and sections_ is built from
 * it. A layer in the key window lists the ticked persons, and removals made there come back
 * through updateSelectedContactsWithDeleteUser.
 */
#include "Pickers/MISMessageMultiSelectContactUserViewController.h"

#include "Contacts/MISContactSections.h"
#include "Core/MISCommen.h"
#include "Core/Utils.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactGroup.h"
#include "Data/Contacts/MISContactGroupClass.h"
#include "Data/Contacts/MISContactUser.h"
#include "Messaging/Chat/MISChatViewController.h"
#include "Messaging/Chat/MISPostSMSViewController.h"
#include "Pickers/MISContactTitleSignSelectCell.h"
#include "Pickers/MISMessageSelectContactGroupViewController.h"
#include "Shell/UIAlertView+Block.h"
#include "Shell/UITableView+HiddenExtraCellLine.h"

#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITapGestureRecognizer.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UTF16.h"
#include "Platform/ui/UIWindow.h"
#include "Platform/ui/WeakAction.h"

#include <algorithm>
#include <map>
#include <unordered_set>

using namespace platform::ui;
using PersonPicker = MISMessageMultiSelectContactUserViewController;

namespace {
CGRect receiverPickerScreen() { return UIScreen::mainScreen()->bounds(); }
} // namespace

std::shared_ptr<PersonPicker> PersonPicker::create() {
    auto page = platform::ui::create<PersonPicker>();
    // Starts without a filter; updateUIWithSelectedGroup later puts one group's users here.
    page->contacts_ = MISContactDataHandler::handler()->contacts;
    return page;
}

MISMessageMultiSelectContactUserViewController::~MISMessageMultiSelectContactUserViewController() {
    // A layer left in the window would outlive the page.
    if (modalBgView_) modalBgView_->removeFromSuperview();
}

// ---- Parts -------------------------------------------------------------------------------------------

const std::shared_ptr<MISSelectGroupPopViewController>& PersonPicker::selectPopViewController() {
    // The groups are handed over only at creation, so groupArray_ has to be filled before the
    // first call. viewDidLoad fills it before it adds this pop-up's view.
    if (!selectPopViewController_) {
        selectPopViewController_ = MISSelectGroupPopViewController::create();
        selectPopViewController_->setGroups(groupArray_);
        selectPopViewController_->delegate = sharedAs<MISSelectGroupPopViewDelegate>(this);
    }
    return selectPopViewController_;
}

const std::shared_ptr<MISMessageSelectedContactsFooterPopViewController>& PersonPicker::footerPopViewController() {
    // No contacts are set here: clickSelectedFooterButton and showFooterModalView pass the current
    // list each time.
    if (!footerPopViewController_) {
        footerPopViewController_ = MISMessageSelectedContactsFooterPopViewController::create();
        footerPopViewController_->delegate = sharedAs<MISFooterPopViewControllerDelegate>(this);
    }
    return footerPopViewController_;
}

const std::shared_ptr<UILabel>& PersonPicker::selectedGroupLabel() {
    if (!selectedGroupLabel_) {
        selectedGroupLabel_ = UILabel::create();
        selectedGroupLabel_->setFont(UIFont::boldSystemFontOfSize(8));
        selectedGroupLabel_->setTextColor(UIColor::whiteColor());
        selectedGroupLabel_->setTextAlignment(NSTextAlignment::Right);
        selectedGroupLabel_->setBackgroundColor(UIColor::clearColor());
        selectedGroupLabel_->setText(Utils::shownText(groupName_, Utils::kShownLineLength));
        fitSelectedGroupLabel();
    }
    return selectedGroupLabel_;
}

// Works on the member itself, so the label must exist: the accessor calls this just after making
// it, and updateUIWithSelectedGroup after changing its text.
void PersonPicker::fitSelectedGroupLabel() {
    // Measures what the label shows: a long group name is laid out as one line's start.
    const CGSize fitted = MISCommen::mis_sizeWithFont(selectedGroupLabel_->text(), selectedGroupLabel_->font(), CGSize{40, 44});
    // The text is measured within 40 points, the room to the left of the filter button, which
    // starts at x 40 in the same holder.
    selectedGroupLabel_->setFrame(CGRectMake(0, 27, fitted.width, fitted.height));
}

const std::shared_ptr<UIView>& PersonPicker::selectedContactsFooterView() {
    if (!selectedContactsFooterView_) buildBottomBar();
    return selectedContactsFooterView_;
}

void PersonPicker::buildBottomBar() {
    const double width = receiverPickerScreen().width();
    auto bar = UIImageView::initWithImage(UIImage::imageNamed("TabBarBg"));
    bar->setUserInteractionEnabled(true);
    // The top edge equals the height viewDidLoad gives the list, so the bar begins exactly where
    // the list ends.
    bar->setFrame(CGRectMake(0, receiverPickerScreen().height() - kTopLimit - kBottomBarHeight, width, kBottomBarHeight));
    // Stored before the rest is built: updateConfirmButton at the end asks for the bar again, and
    // with the member still null that would start another build, without end.
    selectedContactsFooterView_ = bar;

    // The selected-persons area: its background, the arrow, the label and a clear button
    // over them.
    selectedFooterArea_ = UIView::initWithFrame(CGRectMake(10, 5, width - 120, 40));
    // Hidden while nothing is ticked; setSelectCount shows it as soon as the count leaves zero.
    selectedFooterArea_->setHidden(true);
    bar->addSubview(selectedFooterArea_);
    auto areaBackground = UIImageView::create();
    if (auto image = UIImage::imageNamed("footerViewBg.png")) {
        // The caps are half the picture's size: a 20 by 10 picture gets caps of 10 and 5, so only
        // its middle stretches and the corners keep their shape. With no picture the area just has
        // no background.
        const CGSize size = image->size();
        areaBackground->setImage(image->stretchableImageWithLeftCapWidth(static_cast<int>(size.width / 2),
                                                                         static_cast<int>(size.height / 2)));
    }
    areaBackground->setFrame(selectedFooterArea_->bounds());
    selectedFooterArea_->addSubview(areaBackground);
    arrowImageView_ = UIImageView::initWithImage(UIImage::imageNamed("FooterbuttonPush.png"));
    arrowImageView_->setFrame(CGRectMake(15, 12.5, 24, 15));
    selectedFooterArea_->addSubview(arrowImageView_);
    footerDisplayLabel_ = UILabel::create();
    footerDisplayLabel_->setFrame(CGRectMake(50, 0, 150, 40));
    footerDisplayLabel_->setFont(UIFont::boldSystemFontOfSize(16));
    footerDisplayLabel_->setTextColor(UIColor::darkGrayColor());
    footerDisplayLabel_->setBackgroundColor(UIColor::clearColor());
    footerDisplayLabel_->setText(kShowSelectedText);
    selectedFooterArea_->addSubview(footerDisplayLabel_);
    selectedFooterButton_ = UIButton::initWithFrame(CGRectMake(0, 0, 200, 40));
    selectedFooterButton_->setBackgroundColor(UIColor::clearColor());
    selectedFooterButton_->addTarget(weakAction(this, &PersonPicker::clickSelectedFooterButton), UIControlEventTouchUpInside);
    selectedFooterArea_->addSubview(selectedFooterButton_);

    // On a screen 320 points wide the selected-persons area runs from 10 to 210 and this button
    // from 220 to 310. Its top edge is chosen to centre its 40 points in the bar.
    confirmButton_ = UIButton::initWithFrame(CGRectMake(width - 100, (kBottomBarHeight - 40) / 2, 90, 40));
    confirmButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    confirmButton_->titleLabel()->setFont(UIFont::boldSystemFontOfSize(16));
    confirmButton_->setBackgroundImage(UIImage::imageNamed("ConfirmPressed.png"), UIControlStateHighlighted);
    confirmButton_->addTarget(weakAction(this, &PersonPicker::clickOK), UIControlEventTouchUpInside);
    bar->addSubview(confirmButton_);
    // Gives the button its first title, picture and enabled state. setSelectCount cannot be relied
    // on for that, as it returns early when the count does not change.
    updateConfirmButton();
}

// ---- Life cycle -------------------------------------------------------------------------------------

void PersonPicker::viewDidLoad() {
    const CGRect screen = receiverPickerScreen();
    auto list = UITableView::initWithFrame(CGRectMake(0, 0, screen.width(), screen.height() - kTopLimit - kBottomBarHeight),
                                           UITableViewStyle::Plain);
    prepareList(*list);
    list->setBackgroundColor(UIColor::whiteColor());
    HiddenExtraCellLine::setExtraCellLineHidden(list);
    // Set before the base's viewDidLoad, which would otherwise build a table of its own.
    setTable(list);

    for (const auto& group : MISContactDataHandler::handler()->classes) groupArray_.push_back(group);
    MISTableViewController::viewDidLoad();
    setTitle(kTitle);

    view()->addSubview(selectPopViewController()->view());
    // Called for its effect: the pop-up and its delegate are ready before the first tap on the
    // bar.
    footerPopViewController();
    // Added after the filter pop-up's view, so the bar lies on top where the two overlap.
    view()->addSubview(selectedContactsFooterView());
    searchController();
    // The rows come from sections_; the reload in viewWillAppear, which follows, shows them.
    buildSections();
}

void PersonPicker::registerRowCell(UITableView& tableView) {
    tableView.registerClass<MISContactTitleSignSelectCell>(MISContactTitleSignSelectCell::kReuseIdentifier);
}

void PersonPicker::viewWillAppear(bool animated) {
    MISTableViewController::viewWillAppear(animated);
    // The flags sit on contacts that outlive the page, so ticks from an earlier use could still be
    // set. Each appearance starts with none, a return from a page pushed on top included.
    uncheckAllContacts();
    selectedContacts_->clear();
    setSelectCount(0);
    table()->reloadData();
}

std::shared_ptr<UIBarButtonItem> PersonPicker::leftBarButtonItem() {
    return Utils::backItemWith(weakAction(this, &PersonPicker::leftbarButtonClicked));
}

std::shared_ptr<UIBarButtonItem> PersonPicker::rightBarButtonItem() {
    auto holder = UIView::initWithFrame(CGRectMake(0, 0, 70, 44));
    auto filterButton = UIButton::initWithFrame(CGRectMake(40, 0, 30, 44));
    filterButton->setImage(UIImage::imageNamed("NavigationAndTabBar.bundle/NavigationButtonSelectContact"),
                           UIControlStateNormal);
    filterButton->setImage(UIImage::imageNamed("NavigationAndTabBar.bundle/NavigationButtonSelectContactHL"),
                           UIControlStateHighlighted);
    filterButton->setAccessibilityLabel("选择分组");
    // The page keeps its bar item, the item its button and the button this action; a strong
    // pointer here would close the circle and keep the page alive.
    std::weak_ptr<PersonPicker> weak = std::static_pointer_cast<PersonPicker>(shared_from_this());
    filterButton->addTarget(
        [weak] {
            if (auto self = weak.lock()) self->selectPopViewController()->toggleHisView();
        },
        UIControlEventTouchUpInside);
    holder->addSubview(filterButton);
    holder->addSubview(selectedGroupLabel());
    return UIBarButtonItem::initWithCustomView(holder);
}

// ---- Sections and search ---------------------------------------------------------------------------

std::string PersonPicker::sectionNameForPinyin(std::string_view pinyinName) {
    return MISContactSections::bucketKeyForPinyin(pinyinName);
}

std::vector<PersonPicker::Section> PersonPicker::sectionsWithContacts(const ContactList& contacts) {
    // The buckets come back as row numbers into names, so persons and names must have the same
    // order and length. For contacts A, null, B the persons are A and B, and row 1 is B; in the
    // list as passed in, index 1 would be the null.
    ContactList persons;
    persons.reserve(contacts.size());
    for (const auto& contact : contacts)
        if (contact) persons.push_back(contact);
    // Views, not copies: they point into the persons' own pinyin names, which persons keeps alive
    // until the buckets are made.
    std::vector<std::string_view> names;
    names.reserve(persons.size());
    for (const auto& person : persons) names.push_back(person->pinyinName);
    std::vector<Section> sections;
    for (const auto& bucket : MISContactSections::bucketsForPinyinNames(names)) {
        Section section{bucket.key, {}, std::nullopt};
        section.items.reserve(bucket.rows.size());
        for (size_t row : bucket.rows) section.items.push_back(persons[row]);
        sections.push_back(std::move(section));
    }
    return sections;
}

PersonPicker::ContactList PersonPicker::contactsMatching(const ContactList& contacts, std::string_view searchText) {
    return MISContactSections::contactsMatching(contacts, searchText);
}

// Has to follow each change of contacts_, and a table reload has to follow it, or the rows on
// screen no longer match the sections.
void PersonPicker::buildSections() { sections_ = sectionsWithContacts(contacts_); }

std::optional<bool> PersonPicker::shouldReloadTableForSearchString(UISearchDisplayController&, const std::string& searchString) {
    // Searches what the list shows: while a group is chosen, only its users are found.
    searchedDisplayList_ = contactsMatching(contacts_, searchString);
    return true;
}

bool PersonPicker::shouldReloadTableForSearchScope(UISearchDisplayController& controller, int64_t) {
    // A change of scope has no search of its own; it repeats the search with the text now in the
    // bar.
    return shouldReloadTableForSearchString(controller, searchBar()->text()).value_or(true);
}

void PersonPicker::searchDisplayControllerDidEndSearch(UISearchDisplayController&) {
    // Ticks made in the results show in the list under them.
    table()->reloadData();
}

// ---- Selection --------------------------------------------------------------------------------------

void PersonPicker::uncheckAllContacts() {
    // Goes through all the handler's contacts, not just contacts_: somebody ticked before the
    // filter changed may not be in the group now shown.
    for (const auto& contact : MISContactDataHandler::handler()->contacts)
        if (contact) contact->checked = false;
}

void PersonPicker::statisticsSelectedContacts() {
    auto selected = std::make_shared<ContactList>();
    // Lets each contact object in once. If the handler lists A, B, A and A is ticked, the result
    // is one person and a count of 1.
    std::unordered_set<const MISContactUser*> listed;
    // Reads the flags of all the handler's contacts, so ticks made under one group still count
    // after another group is chosen.
    for (const auto& contact : MISContactDataHandler::handler()->contacts)
        if (contact && contact->checked && listed.insert(contact.get()).second) selected->push_back(contact);
    // A new list replaces the old one, so a holder of the earlier pointer does not see the change
    // and has to be given the new list.
    selectedContacts_ = selected;
    setSelectCount(static_cast<int64_t>(selected->size()));
}

void PersonPicker::setSelectCount(int64_t count) {
    // An unchanged count leaves the bar as it is, which spares building it just to show the same
    // state.
    if (count == selectCount_) return;
    selectCount_ = count;
    // Called for its effect: the area and the confirm button are null until the bar is built.
    selectedContactsFooterView();
    selectedFooterArea_->setHidden(count == 0);
    updateConfirmButton();
}

void PersonPicker::updateConfirmButton() {
    selectedContactsFooterView();
    if (selectCount_ < 1) {
        confirmButton_->setTitle("确定", UIControlStateNormal);
        confirmButton_->setBackgroundImage(UIImage::imageNamed("ConfirmNoPressed.png"), UIControlStateNormal);
        // With nothing ticked the button takes no taps, so clickOK itself does not check the
        // count.
        confirmButton_->setEnabled(false);
    } else {
        // Three ticked persons give "确定(3人)".
        confirmButton_->setTitle("确定(" + std::to_string(selectCount_) + "人)", UIControlStateNormal);
        confirmButton_->setBackgroundImage(UIImage::imageNamed("ConfirmPressed.png"), UIControlStateNormal);
        confirmButton_->setEnabled(true);
    }
}

// ---- Filter ---------------------------------------------------------------------------------------------

void PersonPicker::updateUIWithSelectedGroup(const std::shared_ptr<MISContactGroup>& group) {
    // The pop-up closes even when no group comes with the call; the list and the label then stay
    // as they were.
    selectPopViewController()->hideHisView();
    if (!group) return;
    contacts_ = group->users;
    buildSections();
    groupName_ = group->groupName;
    selectedGroupLabel()->setText(Utils::shownText(groupName_, Utils::kShownLineLength));
    // The frame still fits the earlier name, so it is measured again once the text has changed.
    fitSelectedGroupLabel();
    statisticsSelectedContacts();
    table()->reloadData();
}

// ---- Bottom bar and pop-up ----------------------------------------------------------------------------

void PersonPicker::clickSelectedFooterButton() {
    auto popUp = footerPopViewController();
    // Each tick makes a new list object, so the pop-up gets the current one before it is used.
    popUp->setContacts(selectedContacts_);
    if (selectedContacts_->empty()) {
        Utils::showAlert(kNothingSelectedAlert);
        return;
    }
    if (popUp->isShowing)
        hideFooterModalView();
    else
        showFooterModalView();
}

void PersonPicker::showFooterModalView() {
    auto window = UIApplication::sharedApplication()->keyWindow();
    // Leaves before isShowing is set, so without a window the pop-up still counts as hidden and
    // the next tap tries again.
    if (!window) return;
    auto popUp = footerPopViewController();
    // Set before the animation starts: the end of a hide still running reads it and then leaves
    // the layer in the window.
    popUp->isShowing = true;
    selectedContactsFooterView();
    arrowImageView_->setImage(UIImage::imageNamed("FooterbuttonPop.png"));
    footerDisplayLabel_->setText(kHideSelectedText);

    const CGRect screen = receiverPickerScreen();
    // Covers the window down to the bottom bar, which stays in view so that its button can close
    // the pop-up again.
    const CGRect layer = CGRectMake(0, 0, screen.width(), screen.height() - kBottomBarHeight);
    // Layer and dimming view are made once and reused; their frames and the alpha are set anew
    // below at each showing.
    if (!modalBgView_) {
        modalBgView_ = UIView::initWithFrame(layer);
        modalBgView_->setClipsToBounds(true);
        alphaView_ = UIView::initWithFrame(layer);
        alphaView_->setBackgroundColor(UIColor::blackColor());
        // The tap that hides the pop-up still reaches what lies under it.
        auto tap = UITapGestureRecognizer::initWithTarget(weakAction(this, &PersonPicker::hideFooterModalView));
        tap->setCancelsTouchesInView(false);
        alphaView_->addGestureRecognizer(tap);
        modalBgView_->addSubview(alphaView_);
    }
    modalBgView_->setFrame(layer);
    alphaView_->setFrame(layer);
    alphaView_->setAlpha(0);
    auto panel = popUp->view();
    // Added after alphaView_, so the panel lies over the dimming. On later showings it is already
    // there.
    if (panel->superview() != modalBgView_) modalBgView_->addSubview(panel);
    window->addSubview(modalBgView_);

    const double height = static_cast<double>(selectedContacts_->size()) * kRowHeight;
    // Starts just under the layer's lower edge, where the clipping hides it, so it seems to slide
    // up out of the bottom bar.
    panel->setFrame(CGRectMake(0, layer.height(), screen.width(), height));
    popUp->setContacts(selectedContacts_);

    std::weak_ptr<PersonPicker> weak = std::static_pointer_cast<PersonPicker>(shared_from_this());
    UIView::animateWithDuration(kAnimationDuration, [weak, layer, height] {
        auto self = weak.lock();
        if (!self) return;
        self->alphaView_->setAlpha(kDimmedAlpha);
        CGRect frame = CGRectMake(0, layer.height() - height, layer.width(), height);
        // Long lists stop at kTopLimit. In a layer 500 high, rows adding up to 600 would put the
        // top at -100; the panel starts at kTopLimit instead, its height is cut so that it still
        // ends at the layer's lower edge, and the list scrolls.
        if (frame.origin.y < kTopLimit) {
            frame.origin.y = kTopLimit;
            frame.size.height = receiverPickerScreen().height() - kTopLimit - kBottomBarHeight;
        }
        auto popUpView = self->footerPopViewController()->view();
        popUpView->setFrame(frame);
        auto list = self->footerPopViewController()->table();
        // In the panel's own coordinates, hence the origin at zero. The height is the cut one, so
        // the list scrolls within what is visible.
        list->setFrame(CGRectMake(0, 0, frame.width(), frame.height()));
        list->reloadData();
    });
}

void PersonPicker::hideFooterModalView() {
    auto popUp = footerPopViewController();
    popUp->isShowing = false;
    selectedContactsFooterView();
    arrowImageView_->setImage(UIImage::imageNamed("FooterbuttonPush.png"));
    footerDisplayLabel_->setText(kShowSelectedText);
    // The layer is made on the first showing; before that only the flag, the arrow and the text
    // are reset.
    if (!modalBgView_) return;
    std::weak_ptr<PersonPicker> weak = std::static_pointer_cast<PersonPicker>(shared_from_this());
    UIView::animateWithDuration(
        kAnimationDuration,
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            self->alphaView_->setAlpha(0);
            auto panel = self->footerPopViewController()->view();
            CGRect frame = panel->frame();
            // Moves the panel back under the layer's lower edge, the place from which
            // showFooterModalView starts it.
            frame.origin.y = self->modalBgView_->bounds().height();
            panel->setFrame(frame);
        },
        [weak](bool) {
            auto self = weak.lock();
            // Shown again before the slide ended: the layer stays.
            if (self && !self->footerPopViewController()->isShowing) self->modalBgView_->removeFromSuperview();
        });
}

void PersonPicker::updateSelectedContactsWithDeleteUser(const std::shared_ptr<MISContactUser>& contact) {
    if (!contact) return;
    for (const auto& person : MISContactDataHandler::handler()->contacts) {
        // Compares IDs, not pointers, so every ticked object with this ID is unticked: with two
        // such objects a count of 5 falls to 3. Skipping unticked ones keeps an object that is
        // listed twice from lowering the count twice.
        if (!person || person->contactID != contact->contactID || !person->checked) continue;
        person->checked = false;
        setSelectCount(selectCount_ - 1);
        auto& selected = *selectedContacts_;
        // The loop runs over the handler's contacts, so erasing from the selected list does not
        // disturb it.
        selected.erase(std::remove(selected.begin(), selected.end(), person), selected.end());
    }
    // Removing the last person closes the pop-up, which would otherwise stay open with no rows.
    if (selectedContacts_->empty() && footerPopViewController()->isShowing) hideFooterModalView();
    table()->reloadData();
}

// ---- Confirm and back -----------------------------------------------------------------------------------

void PersonPicker::clickOK() {
    // The pop-up's layer lies in the window, not in the page's view, so dismissing the page would
    // not take it away at once.
    if (footerPopViewController()->isShowing) hideFooterModalView();
    // Keeps the page while the stack it lies in is dismissed under it.
    auto keep = shared_from_this();
    dismissViewControllerAnimated(true);
    // Runs after the dismissal has begun: on false the picker closes and no page opens.
    if (!MISMessageDataHandler::handler()->setTopicTitle()) return;
    // The next page goes onto the stack that Utils gives, since the one this page lies in is being
    // dismissed.
    auto nav = Utils::navigationController();
    if (!nav) return;
    // Pipe type 1 opens the chat; any other value opens the composer, which gets its messageFrom
    // from that type.
    if (pipeType_ == 1) {
        auto chat = MISChatViewController::create();
        chat->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(chat, true);
        return;
    }
    auto composer = MISPostSMSViewController::create();
    composer->messageFrom = MISMessageSelectContactGroupViewController::messageFromForPipeType(pipeType_);
    composer->isPopView = true;
    composer->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(composer, true);
}

void PersonPicker::leftbarButtonClicked() {
    // With nothing ticked there is nothing to lose, so the page goes back without asking.
    if (selectCount_ < 1) {
        clearSelectedContactsAndGoback();
        return;
    }
    auto alert = Utils::alertWithTitle("", kBackAlertMessage, nullptr, "取消", {"确定"});
    std::weak_ptr<PersonPicker> weak = std::static_pointer_cast<PersonPicker>(shared_from_this());
    Block::showWithCompletion(alert, [weak](int64_t buttonIndex) {
        auto self = weak.lock();
        // Index 0 is the cancel button and 1 the first of the others, so only "确定" drops the ticks
        // and goes back.
        if (self && buttonIndex == 1) self->clearSelectedContactsAndGoback();
    });
}

void PersonPicker::clearSelectedContactsAndGoback() {
    if (!selectedContacts_->empty()) {
        // The flags would outlast the page, so they are cleared before it is popped.
        uncheckAllContacts();
        selectedContacts_->clear();
    }
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Table ---------------------------------------------------------------------------------------------

std::shared_ptr<UITableViewCell> PersonPicker::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    // The cast relies on registerRowCell, which registers this very class under the identifier.
    auto cell = std::static_pointer_cast<MISContactTitleSignSelectCell>(
        tableView.dequeueReusableCellWithIdentifier(MISContactTitleSignSelectCell::kReuseIdentifier, ip));
    // A path with no contact gets a cell without a check picture, as prepareForReuse has removed
    // the one from its earlier row.
    if (auto contact = contactAt(tableView, ip)) {
        cell->showContact(*contact);
        cell->setIsChecked(contact->checked);
    }
    return cell;
}

std::optional<int64_t> PersonPicker::sectionForSectionIndexTitle(UITableView&, const std::string&, int64_t index) {
    // Right only as long as the index shows one title per section, in the order of the sections.
    return index;
}

void PersonPicker::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    tableView.deselectRowAtIndexPath(ip, true);
    auto contact = contactAt(tableView, ip);
    if (!contact) return;
    // Flipped first, because the recount below reads the flags.
    contact->checked = !contact->checked;
    statisticsSelectedContacts();
    // Reloads the row in the table that was tapped, which may be the search results; the list
    // under them catches up in searchDisplayControllerDidEndSearch.
    tableView.reloadRowsAtIndexPaths({ip}, UITableViewRowAnimation::Automatic);
}
