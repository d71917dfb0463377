#pragma once
// The comments of one forum topic under its row's buttons: a divider, one rich-text line
// per comment ("name:text", or "name回复name:text" for a reply) on a bubble, and for a
// folded topic the first four lines with a "查看全部"/"收起" switch. Names, web addresses
// and a mobile number at the start of a comment are links; every tap goes to the row.
// A block without comments is 1 point high and shows nothing.
#include "Forum/MISCommentLabel.h"

#include "Platform/ui/UIView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class UIButton;
class UIImageView;
} // namespace platform::ui

class MISComment;
class MISForumTopic;

// The block's width in a feed row: the screen width − 20.
double kTopicCellCommentLineWidth();
// The block's width in a homepage row: the screen width − 65.
double kTopicCellCommentLineWidthForUserPage();

// Every call is optional.
class MISCommentViewDeleate {
public:
    virtual ~MISCommentViewDeleate() = default;
    virtual void clickedWithUserId(int64_t userId) { (void)userId; }
    virtual void clickedWithHttp(const std::string& url) { (void)url; }
    virtual void clickedWithTel(const std::string& tel) { (void)tel; }
    virtual void clickedWithComment(const std::shared_ptr<MISComment>& comment) { (void)comment; }
    virtual void clickedFoldTopic(const std::shared_ptr<MISForumTopic>& topic) { (void)topic; }
    // The pressed line, the block, the comment's text.
    virtual void didLongPressView(const std::shared_ptr<platform::ui::UIView>& view,
                                  const std::shared_ptr<platform::ui::UIView>& inView, const std::string& text) {
        (void)view, (void)inView, (void)text;
    }
};

class MISCommentView : public platform::ui::UIView, public MISCommentLabelDelegate {
public:
    // At the frame's origin, kTopicCellCommentLineWidth() wide and 1 high.
    static std::shared_ptr<MISCommentView> create();
    static std::shared_ptr<MISCommentView> initWithFrame(const platform::ui::CGRect& frame);
    void initialize() override;

    std::shared_ptr<MISForumTopic> topic() const { return topic_.lock(); }
    // Builds the lines of the topic's comments, in place of any built for another
    // topic; the topic already shown changes nothing. Width and folding are read now.
    void setTopic(const std::shared_ptr<MISForumTopic>& topic);

    std::shared_ptr<MISCommentViewDeleate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<MISCommentViewDeleate>& d) { delegate_ = d; }

    bool isDefaultUnFold() const { return isDefaultUnFold_; }
    // Every comment and no switch (the single-topic page).
    void setIsDefaultUnFold(bool unfold) { isDefaultUnFold_ = unfold; }
    bool isUsedForUserPage() const { return isUsedForUserPage_; }
    // The homepage's narrower width, kTopicCellCommentLineWidthForUserPage().
    void setIsUsedForUserPage(bool used);

    const std::shared_ptr<platform::ui::UIImageView>& bgImageView() const { return bgImageView_; }
    const std::shared_ptr<platform::ui::UIButton>& foldButton() const { return foldButton_; }
    const std::shared_ptr<platform::ui::UIImageView>& foldArrowImageView() const { return foldArrowImageView_; }
    // The lines shown, in order.
    const std::vector<std::shared_ptr<MISCommentLabel>>& commentLabels() const { return lines_; }

    // Switches the topic's comments between folded and unfolded and tells the delegate.
    void toggleFold();

    void didClickedLabel(MISCommentLabel& label) override;
    void didLongPressLabel(MISCommentLabel& label) override;
    void didSelectLinkWithURL(MISCommentLabel& label, const std::string& url) override;

    // The name shown for a user: a contact of the signed-in user under the name the user
    // knows them by (the alias, else the contact's name); the user's own name and
    // strangers' as given.
    static std::string shownName(int64_t userId, const std::string& name);
    // The markup of a comment's line: its author (and the replier) as USER links, then
    // ":" and the text with its links. Names and text are escaped, so nothing typed
    // adds or closes a link.
    static std::string markupForComment(const MISComment& comment);

private:
    double width() const;
    // Removes the lines and the bubble, divider and switch of the topic shown before.
    void clear();

    std::weak_ptr<MISForumTopic> topic_;
    std::weak_ptr<MISCommentViewDeleate> delegate_;
    bool isDefaultUnFold_ = false;
    bool isUsedForUserPage_ = false;
    std::shared_ptr<platform::ui::UIImageView> bgImageView_;
    std::shared_ptr<platform::ui::UIImageView> divider_;
    std::shared_ptr<platform::ui::UIButton> foldButton_;
    std::shared_ptr<platform::ui::UIImageView> foldArrowImageView_;
    std::vector<std::shared_ptr<MISCommentLabel>> lines_;
};
