#pragma once
// The comment bar of the forum's topic lists and what goes with it: the bar (an input
// bar of type 2) that lies hidden below the page and slides up above the keyboard to
// comment on a topic or answer a comment, the rules a comment is sent by, the table
// offsets that keep the commented row above the bar, and the sheets and menu that the
// rows' taps open (a comment of one's own, a manager's choice on another's comment,
// deleting a topic, calling a number, copying a text).
//
// The page owns one bar, places it with attachToView once its table exists, and hands
// it the rows' taps and the keyboard's notifications. What the bar answers or deletes
// is kept in the topic model's scratch properties (currentObj, tempComment, tempTopic,
// tempPhoneNumber, tempText); requests go through the model.
//
// The pages that use a bar differ in a few ways, given by its Options: the analytics
// event of a new comment, the name an answer shows, whether hiding the keyboard moves
// the table, and the words of the topic's delete sheet.
//
// Send rules: the text is trimmed of white space and line breaks, every emoji becomes
// "[表情]"; nothing is sent for an empty text (the bar closes), more than 250 UTF-16
// units are refused with an alert (the bar stays), any other text goes to the model.
#include "Platform/ui/GrowingTextView.h"
#include "Platform/ui/UIActionSheet.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
struct Notification;
}
namespace platform::ui {
class UITableView;
class UIView;
class UIViewController;
} // namespace platform::ui

class MISComment;
class MISForumTopic;
class MISInputBarView;
class MISTopicModel;

class MISForumCommentBar : public platform::ui::GrowingTextViewDelegate,
                           public platform::ui::UIActionSheetDelegate,
                           public std::enable_shared_from_this<MISForumCommentBar> {
public:
    // The sheets' tags.
    static constexpr int64_t kOwnCommentSheetTag = 1001;
    static constexpr int64_t kDeleteTopicSheetTag = 1002;
    static constexpr int64_t kManageCommentSheetTag = 1010;
    static constexpr int64_t kCallSheetTag = 1011;
    // The longest comment, in UTF-16 units after the emoji are replaced.
    static constexpr size_t kMaxCommentLength = 250;
    // The action of the copy menu's one item.
    static constexpr const char* kCopyAction = "goCopy";

    struct Options {
        // Sent when the comment button brings the bar up; none when empty.
        std::string commentEvent;
        // An answer names a known contact by its display name (else the name the
        // comment carries, as it always does without this).
        bool contactNames = true;
        // Hiding the keyboard leaves the table's offset as it is (else the offset goes
        // back within the content).
        bool keepsOffsetOnHide = false;
        // The delete-topic sheet: its title ("" for none) and its destructive button.
        std::string deleteTopicTitle;
        std::string deleteTopicButton = "确认删除";
    };

    // `role` 2 may delete another's comment.
    static std::shared_ptr<MISForumCommentBar> initWithModel(const std::shared_ptr<MISTopicModel>& model, int32_t role,
                                                             Options options);
    const Options& options() const { return options_; }

    // Made on first use: type 2, its text view's delegate this bar.
    std::shared_ptr<MISInputBarView> inputBarView();
    // The row of the topic being commented on.
    int64_t currentTopicIndex = 0;

    // Adds the bar to the page's view, below its bottom and transparent; the table is
    // the one whose rows the keyboard handling scrolls. The page (held weakly) shows the
    // copy menu as first responder.
    void attachToView(const std::shared_ptr<platform::ui::UIView>& view,
                      const std::shared_ptr<platform::ui::UITableView>& table,
                      const std::shared_ptr<platform::ui::UIViewController>& page);

    // ---- What the rows' taps start ----
    // The bar comes up empty with "评论" to comment on the topic.
    void commentOnTopic(const std::shared_ptr<MISForumTopic>& topic);
    // One's own comment: sheet 1001; a manager on another's: sheet 1010; anybody else
    // answers it.
    void tapComment(const std::shared_ptr<MISComment>& comment, const std::shared_ptr<MISForumTopic>& topic);
    // The bar comes up empty with "回复" and the author's name (see Options).
    void replyToComment(const std::shared_ptr<MISComment>& comment);
    // Sheet 1002 for the topic.
    void askDeleteTopic(const std::shared_ptr<MISForumTopic>& topic);
    // Sheet 1011 "呼叫<number>".
    void askCall(const std::string& number);
    // The pages a row's links open, pushed on the page's stack with the tab bar hidden:
    // the user's homepage, the browser with its action button, the whole text.
    void openUserPage(int64_t userId);
    void openWebPage(const std::string& url);
    void openWholeText(const std::string& text);
    // The menu with "复制" pointed at the pressed view, the page its responder.
    void showCopyMenu(const std::shared_ptr<platform::ui::UIView>& pressed,
                      const std::shared_ptr<platform::ui::UIView>& inView, const std::string& text);
    // The text kept by showCopyMenu goes on the general pasteboard.
    void goCopy();
    // The text view gives up the focus (the keyboard's hiding takes the bar down).
    void hidenWirtePad();

    // ---- The keyboard ----
    // Only while the bar's text view edits: the bar goes above the keyboard and the
    // table scrolls the commented row's bottom just above the bar.
    void showKeyboardNotify(const platform::Notification& note);
    // The bar goes back below the page; the table's offset stays within its content.
    void hideKeyboardNotify(const platform::Notification& note);

    // ---- The text view ----
    void willChangeHeight(platform::ui::GrowingTextView& view, double height) override;
    // The send key: sends by the rules above. The line break never goes into the text;
    // a sent or empty comment ends editing, a refused one leaves it going.
    std::optional<bool> shouldReturn(platform::ui::GrowingTextView& view) override;

    // ---- The sheets ----
    void didDismissWithButtonIndex(platform::ui::UIActionSheet& sheet, int64_t buttonIndex) override;

    // The name a reply shows for the comment's author: the contact's display name when
    // the author is a known contact, else the name the comment carries.
    static std::string replyNameOf(const MISComment& comment);

private:
    void showSheet(const std::shared_ptr<platform::ui::UIActionSheet>& sheet, int64_t tag);
    // The topic's row: its place in the model's list, 0 for the single-topic model's topic.
    int64_t indexOfTopic(const std::shared_ptr<MISForumTopic>& topic) const;
    void startEditing(const std::string& placeholder);
    void pushOnPage(const std::shared_ptr<platform::ui::UIViewController>& page);

    std::weak_ptr<MISTopicModel> model_;
    int32_t role_ = 0;
    Options options_;
    std::shared_ptr<MISInputBarView> inputBarView_;
    std::weak_ptr<platform::ui::UIView> view_;
    std::weak_ptr<platform::ui::UITableView> table_;
    std::weak_ptr<platform::ui::UIViewController> page_;
};
