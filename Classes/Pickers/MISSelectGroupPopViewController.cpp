/*
 * Opens and folds a right-aligned list of classes and turns a chosen row into the group handed to
 * the delegate. Row 0 stands for all contacts and has no entry in `groups_`, so row n is
 * `groups_[n - 1]` and there is one row more than there are classes. A row tap and a check button
 * tap both end in updateUIWithSelectedIndex, which marks the row before telling the delegate.
 * Whether the list is open is read from the view's hidden flag, not from its alpha or the list's
 * height.
 */
#include "Pickers/MISSelectGroupPopViewController.h"

#include "Core/MISCommen.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactGroup.h"
#include "Data/Contacts/MISContactUser.h"

#include "Platform/ui/UIButton.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITouch.h"

#include <algorithm>

using namespace platform::ui;

namespace {
constexpr const char* kGroupPopCellIdentifier = "MISSelectGroupPopViewCell";
// Room beside the widest text: the check button and the margins.
constexpr double kGroupPopTextRoom = 45;
} // namespace

std::shared_ptr<MISSelectGroupPopViewController> MISSelectGroupPopViewController::create() {
    auto controller = platform::ui::create<MISSelectGroupPopViewController>();
    // Asking for the view loads it at once, which runs loadView and viewDidLoad and so makes the
    // list before a caller can use the controller.
    controller->view();
    return controller;
}

void MISSelectGroupPopViewController::loadView() {
    auto v = UIView::initWithFrame(CGRectMake(0, 0, UIScreen::mainScreen()->bounds().width(), kViewHeight));
    v->setHidden(true);
    v->setAlpha(1);
    setView(v);
}

void MISSelectGroupPopViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    view()->addSubview(table());
}

const std::shared_ptr<UITableView>& MISSelectGroupPopViewController::table() {
    if (!table_) {
        table_ = UITableView::create(UITableViewStyle::Plain);
        table_->setDataSource(sharedAs<UITableViewDataSource>(this));
        table_->setDelegate(sharedAs<UITableViewDelegate>(this));
        table_->setBackgroundColor(UIColor::rgb(247, 247, 247));
        table_->layer().borderWidth = 0.5;
        table_->layer().borderColor = UIColor::lightGrayColor();
        table_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
        table_->setRowHeight(MISSelectGroupPopViewCell::kRowHeight);
        table_->setScrollEnabled(true);
        table_->registerClass<MISSelectGroupPopViewCell>(kGroupPopCellIdentifier);
        placeList(0);
    }
    return table_;
}

// Text is measured in the form and font the rows use, with the all-contacts title as the minimum.
// A widest text of 60 gives 105; one of 120 would give 165 and is held at 150.
double MISSelectGroupPopViewController::listWidth() const {
    const UIFont font = UIFont::boldSystemFontOfSize(13);
    double widest = MISCommen::mis_sizeWithFont(kAllContactsTitle, font).width;
    for (const auto& group : groups_)
        if (group)
            widest = std::max(
                widest, MISCommen::mis_sizeWithFont(Utils::shownText(group->groupName, Utils::kShownLineLength), font).width);
    return std::min(widest + kGroupPopTextRoom, kMaxListWidth);
}

void MISSelectGroupPopViewController::placeList(double height) {
    const double width = listWidth();
    const double top = table_->frame().origin.y;
    // The top edge is kept and the left edge follows the width: on a 320-point screen a width of
    // 105 starts at 215.
    table_->setFrame(CGRectMake(UIScreen::mainScreen()->bounds().width() - width, top, width, height));
}

void MISSelectGroupPopViewController::setGroups(const std::vector<std::shared_ptr<MISContactGroup>>& groups) {
    groups_ = groups;
    placeList(table()->frame().height());
    table_->reloadData();
}

bool MISSelectGroupPopViewController::isOpen() { return !view()->isHidden(); }

void MISSelectGroupPopViewController::toggleHisView() {
    if (isOpen()) {
        hideHisView();
        return;
    }
    // Shown before the animation starts, as a hidden view draws none of it.
    view()->setHidden(false);
    // Three classes give four rows, 160 high.
    const double height = static_cast<double>(groups_.size() + 1) * MISSelectGroupPopViewCell::kRowHeight;
    std::weak_ptr<MISSelectGroupPopViewController> weak =
        std::static_pointer_cast<MISSelectGroupPopViewController>(shared_from_this());
    UIView::animateWithDuration(kAnimationDuration, [weak, height] {
        auto self = weak.lock();
        if (!self) return;
        // hideHisView leaves alpha at 0, so a later opening would stay invisible without this.
        self->view()->setAlpha(1);
        self->placeList(height);
    });
    table()->reloadData();
}

// The hidden flag is set only once the fade has ended, so isOpen keeps answering true while the
// list folds.
void MISSelectGroupPopViewController::hideHisView() {
    std::weak_ptr<MISSelectGroupPopViewController> weak =
        std::static_pointer_cast<MISSelectGroupPopViewController>(shared_from_this());
    UIView::animateWithDuration(
        kAnimationDuration,
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            self->view()->setAlpha(0);
            self->placeList(0);
        },
        [weak](bool) {
            auto self = weak.lock();
            // Opened again before the fade ended: it stays shown.
            if (self && self->view()->alpha() == 0) self->view()->setHidden(true);
        });
}

void MISSelectGroupPopViewController::updateUIWithSelectedIndex(int64_t row) {
    // `row` may equal the class count, because row 0 is extra: three classes allow 0 to 3, and row
    // 3 is `groups_[2]`.
    if (row < 0 || row > static_cast<int64_t>(groups_.size())) return;
    std::shared_ptr<MISContactGroup> entry;
    if (row > 0) {
        entry = groups_[static_cast<size_t>(row - 1)];
    } else {
        // A fresh group each time, so no class in `groups_` is touched; its users are the
        // handler's contacts at the moment of choosing.
        entry = MISContactGroup::create();
        entry->users = MISContactDataHandler::handler()->contacts;
        entry->groupName = kAllContactsTitle;
    }
    // Set before the reload, which reads it to draw the check marks.
    selectedIndex = row;
    table()->reloadData();
    if (auto d = delegate.lock()) d->updateUIWithSelectedGroup(entry);
}

// ---- List ----------------------------------------------------------------------------------------

int64_t MISSelectGroupPopViewController::numberOfRowsInSection(UITableView&, int64_t) {
    return static_cast<int64_t>(groups_.size()) + 1;
}

std::shared_ptr<UITableViewCell> MISSelectGroupPopViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                        const NSIndexPath& ip) {
    auto cell = std::static_pointer_cast<MISSelectGroupPopViewCell>(
        tableView.dequeueReusableCellWithIdentifier(kGroupPopCellIdentifier, ip));
    cell->delegate = sharedAs<MISSelectGroupPopViewCellDelegate>(this);
    cell->selectedIndex = ip.row;
    if (ip.row > 0 && ip.row <= static_cast<int64_t>(groups_.size())) {
        cell->group = groups_[static_cast<size_t>(ip.row - 1)];
        cell->titleLabel()->setText(Utils::shownText(cell->group ? cell->group->groupName : "", Utils::kShownLineLength));
    } else {
        // A reused cell may still hold the class of its former row.
        cell->group = nullptr;
        cell->titleLabel()->setText(kAllContactsTitle);
    }
    cell->setIsChecked(ip.row == selectedIndex);
    return cell;
}

std::optional<double> MISSelectGroupPopViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return MISSelectGroupPopViewCell::kRowHeight;
}

void MISSelectGroupPopViewController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& ip) {
    updateUIWithSelectedIndex(ip.row);
}

void MISSelectGroupPopViewController::checkCell(MISSelectGroupPopViewCell& cell) {
    updateUIWithSelectedIndex(cell.selectedIndex);
}

void MISSelectGroupPopViewController::touchesEnded(const std::vector<UITouch>& touches) {
    // Touches on the list carry another view, so only one on the bare area closes the drop-down;
    // otherwise the touches go to the base class.
    for (const auto& touch : touches)
        if (touch.view.lock() == view()) {
            hideHisView();
            return;
        }
    UIViewController::touchesEnded(touches);
}
