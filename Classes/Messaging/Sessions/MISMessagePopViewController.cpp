/*
 * Shows and hides a small table menu by animating two things together: the opacity of the
 * full-screen view and the height of the table. The rows and the callback are set from outside,
 * and the table reads them through the data source and delegate methods here. The view's hidden
 * flag is the only record of whether the menu is open, so it changes before the opening animation
 * and after the closing one.
 */
#include "Messaging/Sessions/MISMessagePopViewController.h"

#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITableViewCell.h"
#include "Platform/ui/UITouch.h"

using namespace platform::ui;

namespace {
constexpr double kPopMenuWidth = 114;
constexpr double kPopMenuRowHeight = 40;
constexpr double kPopMenuDuration = 0.3;
constexpr int64_t kPopMenuLabelTag = 1001, kPopMenuIconTag = 1002;
const char* const kPopMenuCellId = "MISMessagePopViewListCellId";

// Changes the height alone, so the table unrolls downwards from a fixed top edge.
void popMenuSetTableHeight(UITableView& table, double height) {
    CGRect f = table.frame();
    f.size.height = height;
    table.setFrame(f);
}
} // namespace

std::shared_ptr<MISMessagePopViewController> MISMessagePopViewController::initWithShowPositionType(int64_t position) {
    auto menu = platform::ui::create<MISMessagePopViewController>();
    // Must come before the first use of view(): that loads the view, viewDidLoad then builds the
    // table, and the table takes its side from position_ once only.
    menu->position_ = position;
    const CGRect screen = UIScreen::mainScreen()->bounds();
    menu->view()->setFrame(CGRect{{0, 0}, screen.size});
    menu->view()->setHidden(true);
    menu->view()->setAlpha(0);
    return menu;
}

void MISMessagePopViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    view()->addSubview(table());
}

const std::shared_ptr<UITableView>& MISMessagePopViewController::table() {
    if (table_) return table_;
    const double screenWidth = UIScreen::mainScreen()->bounds().width();
    // On a screen 320 points wide the right-hand menu starts at 320 - 114 = 206. The table begins
    // with height 0 and gets its real height when the menu opens.
    const double x = position_ == 1 ? 0 : screenWidth - kPopMenuWidth;
    table_ = UITableView::initWithFrame(CGRect{{x, 0}, {kPopMenuWidth, 0}}, UITableViewStyle::Plain);
    table_->setBackgroundColor(UIColor::rgb(247, 247, 247));
    table_->layer().borderWidth = 0.5;
    table_->layer().borderColor = UIColor::lightGrayColor();
    table_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    table_->setBackgroundView(nullptr);
    table_->setRowHeight(kPopMenuRowHeight);
    // The opened table is exactly as tall as its rows, so there is nothing to scroll.
    table_->setScrollEnabled(false);
    table_->setDataSource(sharedAs<UITableViewDataSource>(this));
    table_->setDelegate(sharedAs<UITableViewDelegate>(this));
    return table_;
}

void MISMessagePopViewController::setDataSource(std::vector<MISMessagePopRow> rows) { dataSource_ = std::move(rows); }

void MISMessagePopViewController::setPopBlock(std::function<void(int64_t)> block) {
    if (block) block_ = std::move(block);
}

void MISMessagePopViewController::toggleHisView() {
    // The view stays unhidden until the closing animation ends, so a toggle during that time asks
    // to close again and does not reopen.
    if (!view()->isHidden()) {
        hideHisView();
        return;
    }
    // A hidden view draws nothing, so this has to precede the fade.
    view()->setHidden(false);
    // Three rows give 3 × 40 = 120 points.
    const double height = static_cast<double>(dataSource_.size()) * kPopMenuRowHeight;
    auto self = std::static_pointer_cast<MISMessagePopViewController>(shared_from_this());
    UIView::animateWithDuration(kPopMenuDuration, [self, height] {
        self->view()->setAlpha(1);
        popMenuSetTableHeight(*self->table(), height);
    });
}

void MISMessagePopViewController::hideHisView() {
    // Held weakly, so a closing animation does not keep a menu alive that its owner has let go;
    // each block then simply does nothing.
    std::weak_ptr<MISMessagePopViewController> weak = std::static_pointer_cast<MISMessagePopViewController>(shared_from_this());
    UIView::animateWithDuration(
        kPopMenuDuration,
        [weak] {
            if (auto self = weak.lock()) {
                self->view()->setAlpha(0);
                popMenuSetTableHeight(*self->table(), 0);
            }
        },
        [weak](bool) {
            // Hiding waits for the completion block, as doing it at once would cut the fade short.
            // It happens whether or not the animation ran to its end.
            if (auto self = weak.lock()) self->view()->setHidden(true);
        });
}

int64_t MISMessagePopViewController::numberOfRowsInSection(UITableView&, int64_t) {
    return static_cast<int64_t>(dataSource_.size());
}

std::shared_ptr<UITableViewCell> MISMessagePopViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                      const NSIndexPath& ip) {
    // The subviews are made only for a new cell. A reused one already has them, and the tags find
    // its label and icon again for the new content.
    auto cell = tableView.dequeueReusableCellWithIdentifier(kPopMenuCellId);
    if (!cell) {
        cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, kPopMenuCellId);
        cell->setBackgroundColor(UIColor::clearColor());
        auto selected = UIView::create();
        selected->setBackgroundColor(UIColor::rgb(185, 185, 185));
        cell->setSelectedBackgroundView(selected);
        auto icon = UIImageView::initWithFrame(CGRect{{5, 5}, {30, 30}});
        icon->setContentMode(UIViewContentMode::ScaleAspectFit);
        icon->setBackgroundColor(UIColor::clearColor());
        icon->setTag(kPopMenuIconTag);
        cell->contentView()->addSubview(icon);
        auto label = UILabel::initWithFrame(CGRect{{40, 5}, {90, 30}});
        label->setFont(UIFont::boldSystemFontOfSize(14));
        label->setTextColor(UIColor::rgb(74, 74, 74));
        label->setBackgroundColor(UIColor::clearColor());
        label->setTag(kPopMenuLabelTag);
        cell->contentView()->addSubview(label);
        // The separator fills the last half point of the row, 39.5 + 0.5 = 40, so it must move if
        // the row height changes.
        auto line = UIView::initWithFrame(CGRect{{0, 39.5}, {tableView.frame().width(), 0.5}});
        line->setBackgroundColor(UIColor::lightGrayColor());
        cell->contentView()->addSubview(line);
    }
    // at() throws for a row beyond the data instead of reading past its end.
    const auto& row = dataSource_.at(static_cast<size_t>(ip.row));
    if (auto label = std::dynamic_pointer_cast<UILabel>(cell->contentView()->viewWithTag(kPopMenuLabelTag)))
        label->setText(row.Text);
    if (auto icon = std::dynamic_pointer_cast<UIImageView>(cell->contentView()->viewWithTag(kPopMenuIconTag)))
        icon->setImage(row.Icon);
    return cell;
}

void MISMessagePopViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    tableView.deselectRowAtIndexPath(ip, true);
    // The callback gets the index before the menu begins to close, so the menu still counts as
    // open while it runs.
    if (block_) block_(ip.row);
    hideHisView();
}

void MISMessagePopViewController::touchesEnded(const std::vector<UITouch>& touches) {
    for (const auto& t : touches)
        if (t.view.lock().get() == view().get()) {
            hideHisView();
            return;
        }
    UIViewController::touchesEnded(touches);
}
