/*
 * Lets the user write one text message, counts down from 190 UTF-16 units and hands the result to
 * the chat data handler. Editor and counter are built on first use, kept as members and placed in
 * the single table row, so the text outlives a table reload. Accepted edits come back through
 * textViewDidChange, which refreshes the counter. Sending trims and checks the text, then closes
 * the page through doCancel, as a confirmed cancel does. messageFrom has to be set before
 * viewDidLoad, which builds the editor from it.
 */
#include "Messaging/Chat/MISPostSMSViewController.h"

#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageDataHandler.h"

#include "Platform/Bundle.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITableViewCell.h"
#include "Platform/ui/WeakAction.h"

#include <cstdlib>

using namespace platform::ui;

namespace {

// Taken from the screen, so the frames can be computed before the page's view has been laid out.
// Editor and counter are built once from it and are not resized here afterwards.
double composerScreenWidth() { return UIScreen::mainScreen()->bounds().width(); }

} // namespace

std::shared_ptr<MISPostSMSViewController> MISPostSMSViewController::create() {
    return platform::ui::create<MISPostSMSViewController>();
}

void MISPostSMSViewController::viewDidLoad() {
    // The row holds the editor (80 high) with the counter (20 high) below it, which makes exactly
    // 100.
    table()->setRowHeight(100);
    MISTableViewController::viewDidLoad();
    setTitle(messageFrom);
    contentTextView()->becomeFirstResponder();
    updateCountLabel();
}

void MISPostSMSViewController::viewDidAppear(bool animated) {
    MISTableViewController::viewDidAppear(animated);
    // Limits the step below to the first appearance, so returning to the page does not open the
    // keyboard again.
    if (hasAppeared_) return;
    hasAppeared_ = true;
    // Makes the table lay out its row now, so that the editor is in the window when it asks for
    // the keyboard; a view outside a window cannot become first responder.
    table()->layoutIfNeeded();
    contentTextView()->becomeFirstResponder();
}

std::shared_ptr<UIBarButtonItem> MISPostSMSViewController::leftBarButtonItem() {
    auto item = Utils::buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonCancel",
                                               "NavigationAndTabBar.bundle/NavigationButtonCancelHL",
                                               weakAction(this, &MISPostSMSViewController::goCancel));
    // The item is only a picture, so a screen reader needs this text.
    item->setAccessibilityLabel("取消");
    return item;
}

std::shared_ptr<UIBarButtonItem> MISPostSMSViewController::rightBarButtonItem() {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(CGRect{{0, 0}, {50, 30}});
    button->setTitle("发送", UIControlStateNormal);
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(20));
    button->layer().cornerRadius = 4;
    button->setClipsToBounds(true);
    button->setBackgroundImage(Utils::imageWithColor(UIColor::clearColor()), UIControlStateNormal);
    button->addTarget(weakAction(this, &MISPostSMSViewController::doPost), UIControlEventTouchUpInside);
    return UIBarButtonItem::initWithCustomView(button);
}

std::shared_ptr<UIView> MISPostSMSViewController::footerView() {
    const double w = composerScreenWidth();
    auto footer = UIView::initWithFrame(CGRect{{0, 0}, {w, 44}});
    auto note = UILabel::initWithFrame(CGRect{{10, 0}, {w - 20, 15}});
    note->setBackgroundColor(UIColor::clearColor());
    note->setFont(UIFont::systemFontOfSize(12));
    note->setTextColor(UIColor::darkGrayColor());
    note->setText("此消息也将通过免费短信的形式发送");
    footer->addSubview(note);
    return footer;
}

std::shared_ptr<UITextView> MISPostSMSViewController::contentTextView() {
    if (!contentTextView_) {
        const double w = composerScreenWidth();
        // Compared as a number, because as text "10.0" would sort before "7.0"; atof stops at a
        // second dot, so "7.1.2" gives 7.1. On a screen 320 wide the editor spans 5 to 315 from
        // version 7 on, and 0 to 300 before.
        const bool system7 = std::atof(platform::Device::systemVersion().c_str()) >= 7.0;
        auto text = UITextView::initWithFrame(system7 ? CGRect{{5, 0}, {w - 10, 80}} : CGRect{{0, 0}, {w - 20, 80}});
        text->setFont(UIFont::systemFontOfSize(14));
        text->setBackgroundColor(UIColor::clearColor());
        text->setShowsVerticalScrollIndicator(true);
        text->setShowsHorizontalScrollIndicator(false);
        text->setDelegate(sharedAs<UITextViewDelegate>(this));
        text->setText("【" + messageFrom + "】");
        contentTextView_ = text;
    }
    return contentTextView_;
}

std::shared_ptr<UILabel> MISPostSMSViewController::countLabel() {
    if (!countLabel_) {
        // Hangs below the editor's right end, so asking for the counter also builds the editor. On
        // a screen 320 wide, from version 7 on, the label covers x 255 to 315 and y 80 to 100.
        const CGRect text = contentTextView()->frame();
        auto label = UILabel::initWithFrame(CGRect{{text.maxX() - 60, text.maxY()}, {60, 20}});
        label->setTextAlignment(NSTextAlignment::Right);
        label->setBackgroundColor(UIColor::clearColor());
        label->setTextColor(UIColor::grayColor());
        label->setFont(UIFont::systemFontOfSize(14));
        countLabel_ = label;
    }
    return countLabel_;
}

void MISPostSMSViewController::updateCountLabel() {
    // Kept signed, so a text over the limit shows a negative number in red: 195 units give -5. A
    // fresh page with the prefix 【通知】 starts at 186.
    const int64_t remaining = kMaxTextLength - static_cast<int64_t>(Utils::utf16Length(contentTextView()->text()));
    auto label = countLabel();
    label->setText(std::to_string(remaining));
    label->setTextColor(remaining >= 0 ? UIColor::grayColor() : UIColor::redColor());
}

void MISPostSMSViewController::doPost() {
    view()->endEditing(true);
    const std::string text = Utils::trim(contentTextView()->text());
    // The bracketed prefix counts as text, so this is reached only after the user has deleted that
    // as well.
    if (text.empty()) {
        Utils::alertWithTitle("写点什么吧？", "", nullptr, "确定")->show();
        return;
    }
    // Measures the trimmed text, while the counter measures the untrimmed one: 195 units of which
    // trim removes 6 show -5 and still go out as 189. A refused text stays in the editor.
    if (Utils::utf16Length(text) > static_cast<size_t>(kMaxTextLength)) {
        Utils::alertWithTitle("已达到190字上限，如需发送更多内容,您可分多次发送.", "", nullptr, "确定")->show();
        return;
    }
    sendMessageAndSMSWithText(text);
    // The page closes as soon as the message is handed over; no result is awaited here.
    doCancel();
}

// Builds one text message from the current user and the present time. No recipient is set here:
// the conversation is the one open in the data handler.
void MISPostSMSViewController::sendMessageAndSMSWithText(const std::string& text) {
    auto message = MISMessage::create();
    message->mSenderId = MISSetting::sharedSetting()->userId;
    message->mRecvTime = platform::Date::now();
    message->mContent = text;
    message->mType = MISMessageContentType::Text;
    message->msgtype = 1;
    MISMessageDataHandler::handler()->sendMessage(message);
}

void MISPostSMSViewController::doCancel() {
    if (isPopView) {
        if (auto stack = navigationController()) stack->popViewControllerAnimated(true);
    } else {
        dismissViewControllerAnimated(true);
    }
}

void MISPostSMSViewController::goCancel() {
    // The editor starts with the prefix, so even an untouched page asks for confirmation; only a
    // fully emptied editor closes at once.
    if (contentTextView()->text().empty()) {
        doCancel();
        return;
    }
    auto alert = Utils::alertWithTitle("取消发送消息？", "", sharedAs<UIAlertViewDelegate>(this), "否", {"是"});
    alert->setTag(kCancelAlertTag);
    alert->show();
}

void MISPostSMSViewController::clickedButtonAtIndex(UIAlertView& alertView, int64_t buttonIndex) {
    // Button 0 is "否" and leaves the page open; button 1 is "是".
    if (alertView.tag() == kCancelAlertTag && buttonIndex == 1) doCancel();
}

// The index is not used. The reload makes a new cell around the same editor, so the text is kept.
void MISPostSMSViewController::deleteImageWithIndex(int64_t) { table()->reloadData(); }

int64_t MISPostSMSViewController::numberOfRowsInSection(UITableView&, int64_t) { return 1; }

std::shared_ptr<UITableViewCell> MISPostSMSViewController::cellForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    // A new cell each time, but with the one editor and the one counter: addSubview moves them out
    // of an earlier cell.
    auto cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "");
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    cell->contentView()->addSubview(contentTextView());
    cell->contentView()->addSubview(countLabel());
    return cell;
}

void MISPostSMSViewController::scrollViewWillBeginDragging(UIScrollView& scrollView) {
    MISTableViewController::scrollViewWillBeginDragging(scrollView);
    view()->endEditing(true);
}

std::optional<bool> MISPostSMSViewController::shouldChangeTextInRange(UITextView& textView, NSRange,
                                                                      const std::string& text) {
    // An empty replacement is a deletion and is let through.
    if (text.empty()) return true;
    const auto units = Utils::utf16Units(text);
    // The first UTF-16 unit decides for the whole insertion; for U+1F600 that is the surrogate
    // 0xD83D. Length is not checked here, so a user can type past 190 and doPost refuses the text.
    if (!units.empty() && !Utils::isSupportUChar(units.front())) {
        // No emoji in an SMS: a mark at the end of the text stands for it.
        textView.setText(textView.text() + "[表情]");
        // The refused edit brings no textViewDidChange, and setting the text from code does not
        // either, so the counter is refreshed by hand.
        updateCountLabel();
        return false;
    }
    return true;
}

void MISPostSMSViewController::textViewDidChange(UITextView&) { updateCountLabel(); }
