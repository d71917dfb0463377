#pragma once
// What the forum's two topic rows, the feed's and the homepage's, share: the bubble
// behind the topic, its text folded by its length, its pictures or a flower topic's
// flower, the delete and comment buttons, the comment block, and the way every tap of
// the text and the block reaches the page.
//
// The text: up to 8 lines show whole; 9 to 12 fold to 6 lines behind a "显示全文"/"收起"
// switch (the topic keeps the choice, and the page builds the rows again); 13 and more
// show 2 lines on light grey, and a tap on them opens the whole text. A shortened text
// takes the whole text's height times the share of its lines shown, so a text is laid
// out once, when the row is made. Of a text longer than 13 lines of the narrowest
// characters (shownTextUnits) only that start is laid out and measured: it shows as a
// text of 13 lines and more does, its first two lines however few lines the start
// makes, and its tap and a long press take the text whole.
#include "Forum/MISCommentView.h"
#include "Messaging/Widgets/MISContentLabel.h"

#include "Platform/ui/UITableViewCell.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::ui {
class UIControl;
class UIImageView;
} // namespace platform::ui

class MISComment;
class MISForumTopic;
class MISGirdImageView;
class XButton;

// The calls both rows make; every call is optional.
class MISForumRowDelegate {
public:
    virtual ~MISForumRowDelegate() = default;
    // A user's name in a comment (or the feed row's avatar) was tapped.
    virtual void didClickedUserWithUserId(int64_t userId) { (void)userId; }
    virtual void didclickedWithHttp(const std::string& url) { (void)url; }
    virtual void didclickedWithTel(const std::string& tel) { (void)tel; }
    virtual void didClickedAddCommentWithTopic(const std::shared_ptr<MISForumTopic>& topic) { (void)topic; }
    virtual void didClickedReplyCommentWithComment(const std::shared_ptr<MISComment>& comment,
                                                   const std::shared_ptr<MISForumTopic>& topic) {
        (void)comment, (void)topic;
    }
    virtual void didClickedDeleteTopicWithTopic(const std::shared_ptr<MISForumTopic>& topic) { (void)topic; }
    // The text or the comments were folded or unfolded: the page builds its rows again.
    virtual void didClickedFoldTopic(const std::shared_ptr<MISForumTopic>& topic) { (void)topic; }
    // The grey text of a very long topic was tapped: its whole text.
    virtual void didClickedShowAllContent(const std::string& text) { (void)text; }
    // The text or a comment was long-pressed: the view pressed, the view it lies in, the text.
    virtual void didLongPressView(const std::shared_ptr<platform::ui::UIView>& view,
                                  const std::shared_ptr<platform::ui::UIView>& inView, const std::string& text) {
        (void)view, (void)inView, (void)text;
    }
};

class MISForumRowCell : public platform::ui::UITableViewCell,
                        public MISContentLabelDelegate,
                        public MISCommentViewDeleate {
public:
    using UITableViewCell::UITableViewCell;
    void initialize() override;

    std::shared_ptr<MISForumTopic> topic() const { return topic_.lock(); }
    // The most of a topic's text the row lays out, measured at `measureWidth`: 13 lines'
    // worth of clusters of half the font size, the narrowest that take room.
    static size_t shownTextUnits(double measureWidth);
    // The row height found by the layout.
    double height() const { return height_; }

    const std::shared_ptr<platform::ui::UIImageView>& contentBubbleView() const { return contentBubbleView_; }
    const std::shared_ptr<MISContentLabel>& contentLabel() const { return contentLabel_; }
    const std::shared_ptr<MISGirdImageView>& girdImageView() const { return girdImageView_; }
    const std::shared_ptr<XButton>& deleteButton() const { return deleteButton_; }
    const std::shared_ptr<XButton>& commentButton() const { return commentButton_; }
    const std::shared_ptr<MISCommentView>& commentView() const { return commentView_; }
    const std::shared_ptr<XButton>& contentFoldButton() const { return contentFoldButton_; }
    const std::shared_ptr<platform::ui::UIImageView>& foldArrowImageView() const { return foldArrowImageView_; }

    void clickDeleteTopic(platform::ui::UIControl& sender);
    void clickAddComment(platform::ui::UIControl& sender);

    // The text label's calls.
    void didClickedLabel(MISContentLabel& label) override;
    void didLongPressLabel(MISContentLabel& label) override;
    void didSelectLinkWithURL(MISContentLabel& label, const std::string& url) override;
    // The comment block's calls.
    void clickedWithUserId(int64_t userId) override;
    void clickedWithHttp(const std::string& url) override;
    void clickedWithTel(const std::string& tel) override;
    void clickedWithComment(const std::shared_ptr<MISComment>& comment) override;
    void clickedFoldTopic(const std::shared_ptr<MISForumTopic>& topic) override;
    void didLongPressView(const std::shared_ptr<platform::ui::UIView>& view,
                          const std::shared_ptr<platform::ui::UIView>& inView, const std::string& text) override;

protected:
    virtual std::shared_ptr<MISForumRowDelegate> rowDelegate() const = 0;
    // Whether the comment button and a tapped comment reach the page.
    virtual bool takesComments() const { return true; }

    // The views the rows share, at their x and width; each row adds them in its order.
    void makeBubble(const platform::ui::CGRect& frame);
    void makeContentLabel(const platform::ui::CGRect& frame, const platform::ui::UIColor& textColor);
    void makeGirdImageView(double x);
    void makeButtons(double deleteX, double commentX);
    void makeCommentView(double x, bool forUserPage);
    void makeFoldSwitch(const platform::ui::CGRect& buttonFrame, bool bold, double arrowX);

    // Lays out from the text down: the text at `textTop` measured at `measureWidth` with
    // its switch, the pictures, the buttons, the comment block 30 below them; then the
    // bubble reaches down to the block's bottom and the row ends 10 below.
    void layoutTopicBody(const MISForumTopic& topic, double textTop, double measureWidth);

    std::weak_ptr<MISForumTopic> topic_;
    double height_ = 0;
    std::shared_ptr<platform::ui::UIImageView> contentBubbleView_;
    std::shared_ptr<MISContentLabel> contentLabel_;
    std::shared_ptr<MISGirdImageView> girdImageView_;
    std::shared_ptr<XButton> deleteButton_, commentButton_;
    std::shared_ptr<MISCommentView> commentView_;
    std::shared_ptr<XButton> contentFoldButton_;
    std::shared_ptr<platform::ui::UIImageView> foldArrowImageView_;
};
