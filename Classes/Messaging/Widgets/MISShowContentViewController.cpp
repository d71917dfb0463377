/*
 * Shows a text as the single row of a table and answers the label's presses and links.
 * initWithText fills and measures the label while making the page, and the table later takes its
 * row height and content from that same label. A long press raises the copy menu, whose action
 * comes back through performMenuAction to goCopy. Links are sorted by MISMessageLable into web
 * pages, which are pushed, and phone numbers, which wait in tempPhone until the call sheet is
 * dismissed.
 */
#include "Messaging/Widgets/MISShowContentViewController.h"

#include "Campus/MISWebViewController.h"
#include "Core/Utils.h"
#include "Messaging/Chat/MISMessageLable.h"

#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITableViewCell.h"

using namespace platform::ui;

namespace {
constexpr double kShowContentMargin = 10;
constexpr const char* kShowContentCopyAction = "goCopy";
} // namespace

std::shared_ptr<MISShowContentViewController> MISShowContentViewController::initWithText(const std::string& text) {
    auto page = platform::ui::create<MISShowContentViewController>();
    auto label = page->label();
    label->setText(text);
    page->setTitle("全文");
    const double width = UIScreen::mainScreen()->bounds().width() - 2 * kShowContentMargin;
    CGSize size;
    // Measured after label() has set the font and the text is in. On a screen 320 wide the width
    // is 300; the measured height replaces the 0 the label was made with and later decides the row
    // height.
    label->getSize(&size, nullptr, CGSize{width, 0});
    label->setFrame(CGRect{{kShowContentMargin, kShowContentMargin}, {width, size.height}});
    return page;
}

std::shared_ptr<MISContentLabel> MISShowContentViewController::label() {
    if (label_) return label_;
    const double width = UIScreen::mainScreen()->bounds().width() - 2 * kShowContentMargin;
    label_ = MISContentLabel::initWithFrame(CGRect{{kShowContentMargin, kShowContentMargin}, {width, 0}});
    label_->setFont(UIFont::systemFontOfSize(15));
    label_->setTextColor(UIColor::colorWithRed(53 / 255.0, 53 / 255.0, 53 / 255.0, 1));
    label_->setDelegate(sharedAs<MISContentLabelDelegate>(this));
    return label_;
}

void MISShowContentViewController::viewDidLoad() {
    auto table = UITableView::initWithFrame(tableRect(), UITableViewStyle::Plain);
    table->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    table->setBackgroundView(nullptr);
    table->setBackgroundColor(UIColor::clearColor());
    table->setDataSource(sharedAs<UITableViewDataSource>(this));
    table->setDelegate(sharedAs<UITableViewDelegate>(this));
    // Handed over before the base class's viewDidLoad, so whatever the base does there meets this
    // table.
    setTable(table);
    MISTableViewController::viewDidLoad();
}

// ---- Table ------------------------------------------------------------------------------------------

int64_t MISShowContentViewController::numberOfRowsInSection(UITableView&, int64_t) { return 1; }

std::shared_ptr<UITableViewCell> MISShowContentViewController::cellForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    // Made afresh: the one row is never reused.
    auto cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "");
    cell->setBackgroundColor(UIColor::clearColor());
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    // A view has one superview, so adding the shared label takes it out of a cell that held it
    // before.
    cell->contentView()->addSubview(label());
    return cell;
}

std::optional<double> MISShowContentViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    // The margin counts above and below: a label 100 high gives a row of 120.
    return label()->frame().height() + 2 * kShowContentMargin;
}

// ---- Copying ------------------------------------------------------------------------------------------

bool MISShowContentViewController::canPerformAction(const std::string& action) {
    return action == kShowContentCopyAction;
}

void MISShowContentViewController::performMenuAction(const std::string& action) {
    if (action == kShowContentCopyAction) goCopy();
}

void MISShowContentViewController::goCopy() { UIPasteboard::generalPasteboard()->setString(label()->text()); }

// ---- The label's calls ----------------------------------------------------------------------------------

void MISShowContentViewController::didClickedLabel(MISContentLabel&) {}

void MISShowContentViewController::didLongPressLabel(MISContentLabel& pressed) {
    // The menu asks the responder chain, from the first responder on, which actions it supports,
    // so the page takes that role before the menu is shown.
    becomeFirstResponder();
    auto menu = UIMenuController::sharedMenuController();
    menu->setMenuItems({UIMenuItem{"复制", kShowContentCopyAction}});
    menu->update();
    menu->setTargetRect(pressed.convertRectToView(pressed.bounds(), view().get()), view());
    menu->setMenuVisible(true, true);
}

void MISShowContentViewController::didSelectLinkWithURL(MISContentLabel&, const std::string& url) {
    const auto link = MISMessageLable::linkTarget(url);
    // An address without a target is ignored, and so is a kind other than the two handled below.
    if (!link) return;
    const std::string& kind = link->kind;
    const std::string& value = link->value;
    if (kind == "URL") {
        auto page = MISWebViewController::initWithURLString(value);
        page->showActionButton = true;
        page->setHidesBottomBarWhenPushed(true);
        if (auto stack = navigationController()) stack->pushViewController(page, true);
    } else if (kind == "TEL") {
        // The sheet's answer arrives later without the number, so didDismissWithButtonIndex reads
        // it from here.
        tempPhone = value;
        auto sheet = Utils::sheetWithTitle("拨打电话？", sharedAs<UIActionSheetDelegate>(this), "取消",
                                           "呼叫" + value);
        sheet->setTag(kCallSheetTag);
        sheet->showInView(view());
    }
}

void MISShowContentViewController::didDismissWithButtonIndex(UIActionSheet& sheet, int64_t buttonIndex) {
    // Index 0 is taken as the call button; another index, or a sheet with another tag, dials
    // nothing.
    if (sheet.tag() == kCallSheetTag && buttonIndex == 0) Utils::callPhone(tempPhone);
}
