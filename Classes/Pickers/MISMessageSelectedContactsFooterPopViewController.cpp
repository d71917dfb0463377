/*
 * Keeps a table, a panel and a list of chosen persons in step while persons are taken out one at a
 * time. The list passed to setContacts feeds the table, and a tap on a cell's delete button comes
 * back through the closure set in cellForRowAtIndexPath, which finds the person's present row and
 * hands it to delteCellAtIndexPath. That method changes the shared list first, then the table,
 * then tells the delegate, and last shrinks both frames.
 */
#include "Pickers/MISMessageSelectedContactsFooterPopViewController.h"

#include "Data/Contacts/MISContactUser.h"
#include "Pickers/MISContactTitleSignDeleteCell.h"

#include "Platform/ui/UIScreen.h"

#include <algorithm>

using namespace platform::ui;

std::shared_ptr<MISMessageSelectedContactsFooterPopViewController>
MISMessageSelectedContactsFooterPopViewController::create() {
    return platform::ui::create<MISMessageSelectedContactsFooterPopViewController>();
}

void MISMessageSelectedContactsFooterPopViewController::loadView() {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    // 168 is the top offset 119 plus the 49 of kBottomBarHeight, so the panel ends 49 above the
    // screen's bottom edge: on a screen 568 high it is 400 high and runs from 119 to 519.
    auto v = UIView::initWithFrame(CGRectMake(0, 119, screen.width(), screen.height() - 168));
    v->setBackgroundColor(UIColor::lightGrayColor());
    setView(v);
}

CGRect MISMessageSelectedContactsFooterPopViewController::tableRect() {
    const CGRect frame = view()->frame();
    return CGRectMake(0, 0, frame.width(), frame.height());
}

void MISMessageSelectedContactsFooterPopViewController::viewDidLoad() {
    auto list = UITableView::initWithFrame(tableRect(), UITableViewStyle::Plain);
    list->setDataSource(sharedAs<UITableViewDataSource>(this));
    list->setDelegate(sharedAs<UITableViewDelegate>(this));
    list->setSeparatorStyle(UITableViewCellSeparatorStyle::SingleLine);
    list->setBackgroundColor(UIColor::clearColor());
    list->setScrollEnabled(true);
    list->setRowHeight(kRowHeight);
    list->registerClass<MISContactTitleSignDeleteCell>(MISContactTitleSignDeleteCell::kReuseIdentifier);
    setTable(list);
    MISTableViewController::viewDidLoad();
    // The base paints the screen grey RGB 247; the panel keeps its own grey.
    view()->setBackgroundColor(UIColor::lightGrayColor());
}

void MISMessageSelectedContactsFooterPopViewController::setContacts(const std::shared_ptr<ContactList>& contacts) {
    // contacts_ is never null, which the other methods rely on when they dereference it unchecked.
    // The table is not reloaded here.
    contacts_ = contacts ? contacts : std::make_shared<ContactList>();
}

std::optional<int64_t> MISMessageSelectedContactsFooterPopViewController::rowOfContact(
    const MISContactUser* contact) const {
    if (!contact) return std::nullopt;
    // Persons are compared by object identity, not by id, so a different object for the same
    // person is not found.
    const auto it = std::find_if(contacts_->begin(), contacts_->end(),
                                 [contact](const auto& listed) { return listed.get() == contact; });
    if (it == contacts_->end()) return std::nullopt;
    return static_cast<int64_t>(it - contacts_->begin());
}

void MISMessageSelectedContactsFooterPopViewController::delteCellAtIndexPath(const NSIndexPath& ip) {
    if (ip.section != 0 || ip.row < 0 || ip.row >= static_cast<int64_t>(contacts_->size())) return;
    // A copy of the pointer, not a reference into the list: the erase below would invalidate a
    // reference, and the delegate still needs the person afterwards.
    const auto contact = (*contacts_)[static_cast<size_t>(ip.row)];
    // The list shrinks before the table is told, because the table checks a row deletion against
    // the count that numberOfRowsInSection then returns.
    contacts_->erase(contacts_->begin() + ip.row);
    table()->deleteRowsAtIndexPaths({ip}, UITableViewRowAnimation::Fade);
    if (auto d = delegate.lock()) d->updateSelectedContactsWithDeleteUser(contact);

    const auto remaining = static_cast<double>(contacts_->size());
    CGRect list = table()->frame();
    // While the remaining rows still fill the list, both frames stay as they are. With a list 400
    // high, 8 remaining rows need 440 and nothing moves; 7 need 385, so the list drops to 345.
    if (remaining * kRowHeight >= list.height()) return;
    list.size.height -= kRowHeight;
    if (remaining > 0) list.size.height = std::max(list.size.height, kRowHeight);
    table()->setFrame(list);

    CGRect panel = view()->frame();
    // Moving the top down by as much as the height shrinks keeps the bottom edge where it was.
    panel.origin.y += kRowHeight;
    panel.size.height -= kRowHeight;
    const double lowestTop = UIScreen::mainScreen()->bounds().height() - kBottomBarHeight - kRowHeight;
    // On a screen 568 high lowestTop is 464. A panel at 449 would move to 504 with one person
    // left, so it is put at 464 with a height of 104. With nobody left the limit does not apply,
    // and the panel shrinks by a whole row.
    if (remaining > 0 && panel.origin.y > lowestTop) {
        panel.origin.y = lowestTop;
        panel.size.height = kBottomBarHeight + kRowHeight;
    }
    view()->setFrame(panel);
}

// ---- List ----------------------------------------------------------------------------------------

int64_t MISMessageSelectedContactsFooterPopViewController::numberOfRowsInSection(UITableView&, int64_t) {
    return static_cast<int64_t>(contacts_->size());
}

std::shared_ptr<UITableViewCell> MISMessageSelectedContactsFooterPopViewController::cellForRowAtIndexPath(
    UITableView& tableView, const NSIndexPath& ip) {
    auto cell = std::static_pointer_cast<MISContactTitleSignDeleteCell>(
        tableView.dequeueReusableCellWithIdentifier(MISContactTitleSignDeleteCell::kReuseIdentifier, ip));
    if (ip.row < 0 || ip.row >= static_cast<int64_t>(contacts_->size())) return cell;
    const auto& contact = (*contacts_)[static_cast<size_t>(ip.row)];
    if (!contact) return cell;
    cell->showContact(*contact);
    cell->obj = contact;
    // The controller holds the table and through it the cells, so a strong pointer in the closure
    // would form a cycle and keep the controller alive.
    std::weak_ptr<MISMessageSelectedContactsFooterPopViewController> weak =
        std::static_pointer_cast<MISMessageSelectedContactsFooterPopViewController>(shared_from_this());
    cell->deletedCompletion = [weak](const std::shared_ptr<MISContactUser>& obj) {
        auto self = weak.lock();
        if (!self) return;
        // Where the person is now: rows above may have gone since the cell was filled.
        if (const auto row = self->rowOfContact(obj.get()))
            self->delteCellAtIndexPath(NSIndexPath::indexPathForRow(*row, 0));
    };
    return cell;
}

std::optional<double> MISMessageSelectedContactsFooterPopViewController::heightForRowAtIndexPath(UITableView&,
                                                                                                const NSIndexPath&) {
    return kRowHeight;
}
