/*
 * Runs commenting, replying, deleting, calling and copying for a forum page through one input bar
 * and a set of action sheets. A tap first stores its target on the model, and the later callback
 * (a dismissed sheet, the return key or the copy command) reads it back from there, so the target
 * must be stored before the sheet, menu or keyboard is opened. currentTopicIndex links the two
 * halves of editing: the tap sets it, and showKeyboardNotify scrolls that row to the top edge of
 * the bar. Model, view, table and page are held weakly and locked at each use.
 */
#include "Forum/MISForumCommentBar.h"

#include "Campus/MISWebViewController.h"
#include "Core/MISEmoji.h"
#include "Core/MISSetting.h"
#include "Core/UIView+MISCommen.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactUser.h"
#include "Data/Forum/MISComment.h"
#include "Data/Forum/MISForum.h"
#include "Data/Forum/MISForumTopic.h"
#include "Data/Forum/MISTopicModel.h"
#include "Forum/MISUserPageViewController.h"
#include "Messaging/Chat/MISInputBarView.h"
#include "Messaging/Widgets/MISShowContentViewController.h"
#include "Shell/MISSignInForm.h"

#include "Platform/Bundle.h"
#include "Platform/NotificationCenter.h"
#include "Platform/sdk/Analytics.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/UIMenuController.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UIViewController.h"
#include "Platform/ui/UINavigationController.h"

#include <algorithm>
#include <cstdlib>

using namespace platform::ui;

namespace {

// The room a tab bar took below the page on systems before 7.0.
constexpr double kCommentBarOldTabBarHeight = 49;

// Compared as a number, since as text "10.2" would sort before "7.0". atof stops at the second
// dot, so "6.1.3" reads as 6.1.
bool commentBarIsSystem7OrLater() { return std::atof(platform::Device::systemVersion().c_str()) >= 7.0; }

CGRect commentBarWithY(CGRect frame, double y) {
    frame.origin.y = y;
    return frame;
}

} // namespace

// The object has to be owned by a shared_ptr, because the input bar and the sheets are given
// shared_from_this() as their delegate.
std::shared_ptr<MISForumCommentBar> MISForumCommentBar::initWithModel(const std::shared_ptr<MISTopicModel>& model,
                                                                      int32_t role, Options options) {
    auto bar = std::make_shared<MISForumCommentBar>();
    bar->model_ = model;
    bar->role_ = role;
    bar->options_ = std::move(options);
    return bar;
}

// Built on first use, which may come from any method here, including hidenWirtePad. Go through
// this method and not the field, which is null until then.
std::shared_ptr<MISInputBarView> MISForumCommentBar::inputBarView() {
    if (!inputBarView_) {
        inputBarView_ = MISInputBarView::initWithType(2);
        inputBarView_->textView()->setDelegate(shared_from_this());
    }
    return inputBarView_;
}

// Parks the bar just below the view's bottom edge and transparent; hideKeyboardNotify brings it
// back to the same place. Call it before any editing starts, as the keyboard handlers do nothing
// without the view and the table.
void MISForumCommentBar::attachToView(const std::shared_ptr<UIView>& view, const std::shared_ptr<UITableView>& table,
                                      const std::shared_ptr<UIViewController>& page) {
    view_ = view;
    table_ = table;
    page_ = page;
    auto bar = inputBarView();
    bar->setFrame(commentBarWithY(bar->frame(), view->bounds().height()));
    bar->setAlpha(0);
    view->addSubview(bar);
}

// ---- What the rows' taps start ----------------------------------------------------------------

int64_t MISForumCommentBar::indexOfTopic(const std::shared_ptr<MISForumTopic>& topic) const {
    // The search compares pointers, so a topic object loaded anew does not match the old one.
    // Without a match the result is 0, the first row.
    auto model = model_.lock();
    if (!model || !topic) return 0;
    const auto& topics = model->topicArray();
    const auto it = std::find(topics.begin(), topics.end(), topic);
    return it == topics.end() ? 0 : static_cast<int64_t>(it - topics.begin());
}

// Whatever was typed before is dropped. Taking first responder brings up the keyboard, whose
// notification moves the bar, so currentObj and currentTopicIndex must already be set.
void MISForumCommentBar::startEditing(const std::string& placeholder) {
    auto text = inputBarView()->textView();
    text->setText("");
    text->setPlaceholder(placeholder);
    text->becomeTextFirstResponder();
}

void MISForumCommentBar::commentOnTopic(const std::shared_ptr<MISForumTopic>& topic) {
    if (!options_.commentEvent.empty()) platform::sdk::Analytics::event(options_.commentEvent);
    currentTopicIndex = indexOfTopic(topic);
    if (auto model = model_.lock()) model->currentObj = topic;
    startEditing("评论");
}

void MISForumCommentBar::tapComment(const std::shared_ptr<MISComment>& comment,
                                    const std::shared_ptr<MISForumTopic>& topic) {
    auto model = model_.lock();
    if (!comment || !model) return;
    currentTopicIndex = indexOfTopic(topic);
    // The author check comes before the role check, so a manager who taps their own comment gets
    // the plain delete sheet without a reply choice. Anyone else who is not a manager goes
    // straight to the reply.
    if (comment->author == MISSetting::sharedSetting()->userId) {
        hidenWirtePad();
        model->tempComment = comment;
        showSheet(Utils::sheetWithTitle("删除评论", shared_from_this(), "取消", "确认"), kOwnCommentSheetTag);
    } else if (role_ == MISForum::kManagerRole) {
        hidenWirtePad();
        model->tempComment = comment;
        model->currentObj = comment;
        showSheet(Utils::sheetWithTitle("", shared_from_this(), "取消", "删除评论", {"回复评论"}),
                  kManageCommentSheetTag);
    } else {
        replyToComment(comment);
    }
}

std::string MISForumCommentBar::replyNameOf(const MISComment& comment) {
    if (auto contact = MISContactDataHandler::handler()->getContact(comment.author)) {
        // A contact without an alias goes by its registered name.
        if (auto name = contact->displayName(); name && !name->empty()) return *name;
    }
    return comment.authorName;
}

void MISForumCommentBar::replyToComment(const std::shared_ptr<MISComment>& comment) {
    if (!comment) return;
    if (auto model = model_.lock()) model->currentObj = comment;
    // contactNames affects only the placeholder; the reply that shouldReturn builds carries the
    // comment's authorName either way.
    startEditing("回复" + (options_.contactNames ? replyNameOf(*comment) : comment->authorName));
}

void MISForumCommentBar::askDeleteTopic(const std::shared_ptr<MISForumTopic>& topic) {
    hidenWirtePad();
    // The sheet itself carries only a tag, so the topic waits on the model until the sheet is
    // dismissed.
    if (auto model = model_.lock()) model->tempTopic = topic;
    showSheet(Utils::sheetWithTitle(options_.deleteTopicTitle, shared_from_this(), "取消",
                                    options_.deleteTopicButton),
              kDeleteTopicSheetTag);
}

void MISForumCommentBar::askCall(const std::string& number) {
    if (auto model = model_.lock()) model->tempPhoneNumber = number;
    showSheet(Utils::sheetWithTitle("拨打电话？", shared_from_this(), "取消", "呼叫" + number), kCallSheetTag);
}

void MISForumCommentBar::pushOnPage(const std::shared_ptr<UIViewController>& next) {
    // The flag has to be set before the push, which is when the navigation controller reads it. If
    // the page is gone or has no navigation controller, nothing is opened.
    next->setHidesBottomBarWhenPushed(true);
    auto page = page_.lock();
    if (auto stack = page ? page->navigationController() : nullptr) stack->pushViewController(next, true);
}

void MISForumCommentBar::openUserPage(int64_t userId) { pushOnPage(MISUserPageViewController::initWithUserId(userId)); }

void MISForumCommentBar::openWebPage(const std::string& url) {
    auto browser = MISWebViewController::initWithURL(url);
    browser->showActionButton = true;
    pushOnPage(browser);
}

void MISForumCommentBar::openWholeText(const std::string& text) {
    pushOnPage(MISShowContentViewController::initWithText(text));
}

void MISForumCommentBar::showSheet(const std::shared_ptr<UIActionSheet>& sheet, int64_t tag) {
    // The tag is what didDismissWithButtonIndex uses to tell the sheets apart.
    sheet->setTag(tag);
    if (auto view = view_.lock()) sheet->showInView(view);
}

void MISForumCommentBar::showCopyMenu(const std::shared_ptr<UIView>& pressed, const std::shared_ptr<UIView>& inView,
                                      const std::string& text) {
    if (auto model = model_.lock()) model->tempText = text;
    // The menu sends its action along the responder chain starting at the first responder, so the
    // page has to be that responder for the copy command to reach it.
    if (auto page = page_.lock()) page->becomeFirstResponder();
    if (!pressed || !inView) return;
    auto menu = UIMenuController::sharedMenuController();
    menu->setMenuItems({UIMenuItem{"复制", kCopyAction}});
    // The pressed view's frame is in its superview's coordinates, so inView has to be that
    // superview for the menu to point at the right place.
    menu->setTargetRect(pressed->frame(), inView);
    menu->setMenuVisible(true, true);
}

void MISForumCommentBar::goCopy() {
    if (auto model = model_.lock()) UIPasteboard::generalPasteboard()->setString(model->tempText);
}

void MISForumCommentBar::hidenWirtePad() { inputBarView()->textView()->resignTextFirstResponder(); }

// ---- The sheets --------------------------------------------------------------------------------

void MISForumCommentBar::didDismissWithButtonIndex(UIActionSheet& sheet, int64_t buttonIndex) {
    auto model = model_.lock();
    // Cancel is filtered out here, so the cases below see only action buttons. Index 0 is the
    // delete or call button; index 1 occurs only in the manager's sheet and means reply.
    if (!model || buttonIndex == sheet.cancelButtonIndex()) return;
    switch (sheet.tag()) {
    case kOwnCommentSheetTag:
        if (buttonIndex == 0) model->deleteComment(model->tempComment);
        break;
    case kManageCommentSheetTag:
        if (buttonIndex == 0) model->deleteComment(model->tempComment);
        else if (buttonIndex == 1) replyToComment(model->tempComment);
        break;
    case kDeleteTopicSheetTag:
        if (buttonIndex == 0) model->deleteTopic(model->tempTopic);
        break;
    case kCallSheetTag:
        if (buttonIndex == 0) Utils::callPhone(model->tempPhoneNumber);
        break;
    default:
        break;
    }
}

// ---- The keyboard ------------------------------------------------------------------------------

void MISForumCommentBar::showKeyboardNotify(const platform::Notification& note) {
    auto view = view_.lock();
    auto table = table_.lock();
    auto bar = inputBarView();
    // Keyboard notifications arrive for every text field in the app; only those raised while this
    // bar's own text view is being edited may move the bar.
    if (!view || !table || !bar->textView()->isTextFirstResponder()) return;
    const auto change = MISSignInForm::keyboardChange(note);
    if (!change.endFrame) return;
    // The keyboard's frame is given in window coordinates, so it is converted before its height is
    // compared with the view's.
    const double keyboardHeight = view->convertRectFromView(*change.endFrame, nullptr).height();
    // With a view 504 high, a bar of 44 and a keyboard of 216, the bar's top lands at 504 - 260 =
    // 244.
    double barY = view->bounds().height() - (bar->frame().height() + keyboardHeight);
    if (!commentBarIsSystem7OrLater()) {
        auto page = page_.lock();
        auto stack = page ? page->navigationController() : nullptr;
        // Only the first page of the stack still has the tab bar, as pushOnPage hides it for
        // pushed pages. There the view ends above the tab bar while the keyboard covers it, so 49
        // points of the keyboard lie below the view.
        if (stack && !stack->viewControllers().empty() && stack->viewControllers().front() == page)
            barY += kCommentBarOldTabBarHeight;
    }
    double offset = table->contentOffset().y;
    const auto rows = table->numberOfRowsInSection(0);
    // The index may no longer fit the table, for instance after a reload with fewer rows; the
    // offset then stays as it is.
    if (currentTopicIndex >= 0 && currentTopicIndex < rows) {
        const CGRect row = table->convertRectToView(
            table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(currentTopicIndex, 0)), view.get());
        // Moves the row's bottom edge onto the bar's top. With barY 244, an offset of 100 and a
        // row ending at 300, the new offset is 100 + 56 = 156; a row ending at 200 gives 56. It
        // never goes below 0.
        offset = std::max(0.0, offset - (barY - row.maxY()));
    }
    const CGRect barFrame = commentBarWithY(bar->frame(), barY);
    // Using the keyboard's own duration and curve keeps the bar and the list moving in step with
    // it.
    UIView::animateWithDuration(change.duration, 0, MISCommen::animationOptionsForCurve(change.curve),
                                [bar, table, barFrame, offset] {
                                    bar->setFrame(barFrame);
                                    bar->setAlpha(1);
                                    table->setContentOffset(CGPoint{0, offset});
                                });
}

void MISForumCommentBar::hideKeyboardNotify(const platform::Notification& note) {
    auto view = view_.lock();
    auto table = table_.lock();
    if (!view || !table) return;
    auto bar = inputBarView();
    const auto change = MISSignInForm::keyboardChange(note);
    const double tableHeight = table->bounds().height();
    const double contentHeight = table->contentSize().height;
    // The offset the page had before the bar came up, kept within the content: a short
    // list goes back to its top instead of above it.
    const double wanted = std::min(contentHeight, table->contentOffset().y + tableHeight) - tableHeight;
    // With content 1000 and a table of 500, an offset of 600 is pulled back to 500 and one of 300
    // stays. The inner max keeps the upper bound from falling below 0, which std::clamp requires.
    // keepsOffsetOnHide skips all this and leaves the list where it is.
    const double offset = options_.keepsOffsetOnHide
                              ? table->contentOffset().y
                              : std::clamp(wanted, 0.0, std::max(0.0, contentHeight - tableHeight));
    const CGRect barFrame = commentBarWithY(bar->frame(), view->bounds().height());
    UIView::animateWithDuration(change.duration, 0, MISCommen::animationOptionsForCurve(change.curve),
                                [bar, table, barFrame, offset] {
                                    bar->setFrame(barFrame);
                                    bar->setAlpha(0);
                                    table->setContentOffset(CGPoint{0, offset});
                                });
}

// ---- The text view -----------------------------------------------------------------------------

void MISForumCommentBar::willChangeHeight(GrowingTextView& textView, double height) {
    // The text view still has its old height here, so d is the change, negative when it shrinks.
    // Growing from 30 to 50 moves the bar's top up by 20 and makes it 20 taller, so its bottom
    // stays on the keyboard; the list scrolls by the same 20 to keep the row above the bar.
    const double d = height - textView.frame().height();
    auto bar = inputBarView();
    CGRect frame = bar->frame();
    frame.origin.y -= d;
    frame.size.height += d;
    bar->setFrame(frame);
    if (auto table = table_.lock()) table->setContentOffset(CGPoint{0, table->contentOffset().y + d});
}

// The return key sends the comment. Every path returns false, so no line break is typed.
std::optional<bool> MISForumCommentBar::shouldReturn(GrowingTextView& textView) {
    auto model = model_.lock();
    const std::string text = MISEmoji::stringByReplacingEmojiWithString(Utils::trim(textView.text()), "[表情]");
    if (text.empty() || !model) {
        hidenWirtePad();
        return false;
    }
    // The length is counted after the replacement, so an emoji turned into "[表情]" counts as four
    // units. Returning before hidenWirtePad keeps the text and the keyboard, so the user can
    // shorten it.
    if (Utils::utf16Length(text) > kMaxCommentLength) {
        Utils::showAlert("评论内容不能超过250个字");
        return false;
    }
    auto setting = MISSetting::sharedSetting();
    std::shared_ptr<MISComment> comment;
    // currentObj holds either a topic, set by commentOnTopic, or a comment, set by replyToComment.
    // The pointer form of any_cast yields null for another type instead of throwing, which lets
    // the two be tried in turn. If neither fits, nothing is sent.
    if (const auto* topic = std::any_cast<std::shared_ptr<MISForumTopic>>(&model->currentObj); topic && *topic) {
        comment = MISComment::create();
        comment->content = text;
        comment->topicId = (*topic)->aId;
        comment->authorName = setting->userName;
        comment->author = setting->userId;
        comment->aId = 0;
    } else if (const auto* answered = std::any_cast<std::shared_ptr<MISComment>>(&model->currentObj);
               answered && *answered) {
        // The copy keeps the answered comment's id, which the model sends as the one replied to.
        comment = (*answered)->copy();
        comment->content = text;
        comment->author = setting->userId;
        comment->authorName = setting->userName;
        // Read from the answered comment and not from the copy, whose author has just been
        // overwritten. When user 7 answers user 9, the new comment has author 7 and replier 9.
        comment->replier = (*answered)->author;
        comment->replyName = (*answered)->authorName;
    }
    if (comment) model->replyCommentWithComment(comment);
    // The sent text stays in the hidden text view until startEditing empties it.
    hidenWirtePad();
    return false;
}
