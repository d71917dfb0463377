/*
 * Builds the parts of a forum row and stacks them by height for one topic. The make methods fix
 * each part's horizontal place and leave most vertical places at 0; layoutTopicBody then runs a y
 * position down through text, fold switch, pictures, buttons and comments, and leaves the row's
 * total height in height_. All the parts must therefore be made before the first layout. Taps and
 * long presses, from the row's own controls or from its label and comment view, are passed on to
 * the row delegate, and are dropped when there is none.
 */
#include "Forum/MISForumRowCell.h"

#include "Data/Forum/MISComment.h"
#include "Data/Forum/MISForumTopic.h"
#include "Forum/MISForumRowParts.h"
#include "Messaging/Chat/MISMessageLable.h"
#include "Notices/MISGirdImageView.h"
#include "Shell/XButton.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/WeakAction.h"

#include <algorithm>
#include <cmath>

using namespace platform::ui;

namespace {
// The limits must stay in rising order, with the folded count below the whole count, or folding
// would show as much as the open text. A text of 8 lines shows whole, 9 to 12 get the switch, 13
// or more show two lines.
constexpr int64_t kForumRowWholeLines = 8;   // up to this many show whole
constexpr int64_t kForumRowSwitchLines = 12; // up to this many fold behind the switch
constexpr int64_t kForumRowFoldedLines = 6;  // shown while folded
constexpr int64_t kForumRowMaskedLines = 2;  // shown of a longer text
constexpr double kForumRowTextSize = 15;
const UIColor kForumRowBlue = UIColor::rgb(36, 116, 163);

// The pressed picture is found by adding "HL" to the name, so every image passed here needs a
// partner of that name in the bundle.
std::shared_ptr<XButton> forumRowImageButton(const CGRect& frame, const std::string& image) {
    auto button = XButton::initWithFrame(frame);
    button->setImage(UIImage::imageNamed(image), UIControlStateNormal);
    button->setImage(UIImage::imageNamed(image + "HL"), UIControlStateHighlighted);
    return button;
}
} // namespace

void MISForumRowCell::initialize() {
    UITableViewCell::initialize();
    setSelectionStyle(UITableViewCellSelectionStyle::None);
    setBackgroundColor(UIColor::clearColor());
}

void MISForumRowCell::makeBubble(const CGRect& frame) {
    contentBubbleView_ = UIImageView::initWithImage(forumRowStretchedImage("Forum.bundle/TopicCellBubbleBg"));
    contentBubbleView_->setFrame(frame);
    contentView()->addSubview(contentBubbleView_);
}

void MISForumRowCell::makeContentLabel(const CGRect& frame, const UIColor& textColor) {
    contentLabel_ = MISContentLabel::initWithFrame(frame);
    contentLabel_->setFont(UIFont::systemFontOfSize(kForumRowTextSize));
    contentLabel_->setTextColor(textColor);
    contentLabel_->setDelegate(sharedAs<MISContentLabelDelegate>(this));
    contentView()->addSubview(contentLabel_);
}

// Only x is set; the size the view was created with is kept, and y waits for the layout.
void MISForumRowCell::makeGirdImageView(double x) {
    girdImageView_ = MISGirdImageView::create();
    girdImageView_->setFrame(CGRect{{x, 0}, girdImageView_->frame().size});
    contentView()->addSubview(girdImageView_);
}

// The cell owns the buttons, so their actions hold it weakly; a strong reference would form a
// cycle and keep the cell alive.
void MISForumRowCell::makeButtons(double deleteX, double commentX) {
    deleteButton_ = forumRowImageButton(CGRect{{deleteX, 0}, {25, 25}}, "Forum.bundle/TopicCellDeleteButton");
    deleteButton_->setAccessibilityLabel("删除");
    deleteButton_->addTargetWithSender(weakAction(this, &MISForumRowCell::clickDeleteTopic), UIControlEventTouchUpInside);
    contentView()->addSubview(deleteButton_);
    commentButton_ = forumRowImageButton(CGRect{{commentX, 0}, {25, 25}}, "Forum.bundle/TopicCellCommentButton");
    commentButton_->setAccessibilityLabel("评论");
    commentButton_->addTargetWithSender(weakAction(this, &MISForumRowCell::clickAddComment), UIControlEventTouchUpInside);
    contentView()->addSubview(commentButton_);
}

void MISForumRowCell::makeCommentView(double x, bool forUserPage) {
    commentView_ = MISCommentView::initWithFrame(CGRect{{x, 0}, {0, 0}});
    commentView_->setIsUsedForUserPage(forUserPage);
    commentView_->setDelegate(sharedAs<MISCommentViewDeleate>(this));
    contentView()->addSubview(commentView_);
}

// The button starts hidden, while the arrow is simply without an image until a foldable text gives
// it one.
void MISForumRowCell::makeFoldSwitch(const CGRect& buttonFrame, bool bold, double arrowX) {
    contentFoldButton_ = XButton::initWithFrame(buttonFrame);
    contentFoldButton_->setBackgroundColor(UIColor::clearColor());
    contentFoldButton_->setHidden(true);
    contentFoldButton_->titleLabel()->setFont(bold ? UIFont::boldSystemFontOfSize(13) : UIFont::systemFontOfSize(13));
    contentFoldButton_->setTitleColor(kForumRowBlue, UIControlStateNormal);
    contentFoldButton_->setContentHorizontalAlignment(UIControlContentHorizontalAlignment::Right);
    contentView()->addSubview(contentFoldButton_);
    foldArrowImageView_ = UIImageView::create();
    foldArrowImageView_->setFrame(CGRect{{arrowX, 0}, {25, 25}});
    foldArrowImageView_->setContentMode(UIViewContentMode::Center);
    contentView()->addSubview(foldArrowImageView_);
}

// Gives the number of UTF-16 units that is enough to fill one line more than the switch allows, so
// a cut text still counts as too long. At width 225 a line takes at most 225 / 7.5 = 30 narrow
// characters, which makes 13 * 30 = 390 units. A zero or negative width counts as one character a
// line.
size_t MISForumRowCell::shownTextUnits(double measureWidth) {
    // No cluster but a mark or a joiner is narrower than half the font size.
    const auto perLine = static_cast<size_t>(std::ceil(std::max(measureWidth, 0.0) / (kForumRowTextSize / 2)));
    return static_cast<size_t>(kForumRowSwitchLines + 1) * std::max<size_t>(perLine, 1);
}

// The topic's fields come from the argument, but the comment view gets its topic from topic_, so
// topic_ must already refer to the same topic. An empty text takes no room at all, not even the
// gap of 10 below it.
void MISForumRowCell::layoutTopicBody(const MISForumTopic& topic, double textTop, double measureWidth) {
    double y = textTop;
    if (!topic.content().empty()) {
        // The label lays out and measures the start of a long text, as much as the row
        // may show; the label keeps the text whole for copying and the full text.
        contentLabel_->setText(topic.content(), shownTextUnits(measureWidth));
        CGSize size;
        int64_t lines = 0;
        contentLabel_->getSize(&size, &lines, CGSize{measureWidth, 0});
        double h = size.height;
        bool foldable = false;
        // A text cut to its start is longer than the row shows: it goes behind the full
        // text, whatever lines its start makes (a start of marks and joiners, that take no
        // room, or of spaces, that hang at a line's end, may make few). It is
        // as high as the lines of it shown.
        const int64_t laidOutLines = std::max<int64_t>(lines, 1);
        // Raising the count to at least 13 forces a cut text into the last branch below. The lines
        // really laid out stay in laidOutLines, because the measured height belongs to those and
        // not to the raised count.
        if (contentLabel_->showsTextStart()) lines = std::max<int64_t>(lines, kForumRowSwitchLines + 1);
        if (lines <= kForumRowWholeLines) {
            contentLabel_->setNumberOfLines(0);
        } else if (lines <= kForumRowSwitchLines) {
            foldable = true;
            if (topic.contentFoldType == MISForumTopic::kUnfolded) {
                contentLabel_->setNumberOfLines(0);
            } else {
                contentLabel_->setNumberOfLines(int(kForumRowFoldedLines));
                h = h * double(kForumRowFoldedLines) / double(lines);
            }
        } else {
            contentLabel_->setNumberOfLines(int(kForumRowMaskedLines));
            h = h * double(std::min(kForumRowMaskedLines, laidOutLines)) / double(laidOutLines);
            // The whole label opens the full text. Its light grey background, behind the two
            // lines, tells that they are the start of a longer text.
            contentLabel_->setEnableMaskButton(true);
            contentLabel_->setBackgroundColor(UIColor::lightGrayColor());
        }
        const CGRect f = contentLabel_->frame();
        // Only the top and the height change; the label keeps the width it was made with, even
        // where measureWidth differs.
        contentLabel_->setFrame(CGRect{{f.origin.x, textTop}, {f.width(), h}});
        y = textTop + h;
        if (foldable) {
            const bool unfolded = topic.contentFoldType == MISForumTopic::kUnfolded;
            contentFoldButton_->setHidden(false);
            contentFoldButton_->setTitle(unfolded ? "收起" : "显示全文", UIControlStateNormal);
            foldArrowImageView_->setImage(
                UIImage::imageNamed(unfolded ? "Forum.bundle/TopicCellFoldButton" : "Forum.bundle/TopicCellUnFoldButton"));
            contentFoldButton_->setFrame(CGRect{{contentFoldButton_->frame().origin.x, y}, contentFoldButton_->frame().size});
            foldArrowImageView_->setFrame(CGRect{{foldArrowImageView_->frame().origin.x, y}, foldArrowImageView_->frame().size});
            // Only the button's height moves y on; the arrow stands beside it at the same top.
            y += contentFoldButton_->frame().height();
        }
        y += 10;
    }

    // A flower topic shows the flower (not tapable), another its thumbnails.
    bool pictures = false;
    // The flower is tested first, so a flower topic's own thumbnails are not shown.
    if (topic.type == MISForumTopic::kFlower) {
        girdImageView_->setImages({UIImage::imageNamed("Message.Bundle/MessageFlower")});
        pictures = true;
    } else if (topic.thumbUrl && !topic.thumbUrl->empty()) {
        girdImageView_->setThumbImageURLs(*topic.thumbUrl, topic.imgUrl.value_or(std::vector<std::string>{}));
        pictures = true;
    }
    if (pictures) {
        // The frame is read after the images are set, so a size changed by them is kept and
        // counted in y.
        girdImageView_->setFrame(CGRect{{girdImageView_->frame().origin.x, y}, girdImageView_->frame().size});
        y += girdImageView_->frame().height() + 10;
    }

    // Both buttons share one top. They are 25 high and the comments start 30 below that top, which
    // leaves a gap of 5.
    for (const auto& button : {deleteButton_, commentButton_})
        button->setFrame(CGRect{{button->frame().origin.x, y}, button->frame().size});

    commentView_->setFrame(CGRect{{commentView_->frame().origin.x, y + 30}, commentView_->frame().size});
    // The comment view is made with no height, so its height can be read only after it has its
    // topic.
    commentView_->setTopic(topic_.lock());
    const double c = commentView_->frame().height();

    const CGRect bubble = contentBubbleView_->frame();
    // The bubble keeps its top and is stretched to the bottom of the comments; the row ends 10
    // lower. With y 200, comments 50 high and the bubble's top at 10, the bubble is 270 high and
    // height_ is 290.
    contentBubbleView_->setFrame(CGRect{bubble.origin, {bubble.width(), (y + 30) + c - bubble.origin.y}});
    height_ = y + 30 + c + 10;
}

// The topic is taken from the tapped button's obj, so the sender has to be an XButton; without a
// topic there the tap does nothing.
void MISForumRowCell::clickDeleteTopic(UIControl& sender) {
    auto topic = forumRowTopicOf(static_cast<XButton&>(sender).obj);
    if (auto d = rowDelegate(); d && topic) d->didClickedDeleteTopicWithTopic(topic);
}

void MISForumRowCell::clickAddComment(UIControl& sender) {
    // A row that takes no comments ignores the tap here, and a tap on a comment in
    // clickedWithComment, so the bar is not opened from either.
    if (!takesComments()) return;
    auto topic = forumRowTopicOf(static_cast<XButton&>(sender).obj);
    if (auto d = rowDelegate(); d && topic) d->didClickedAddCommentWithTopic(topic);
}

void MISForumRowCell::didClickedLabel(MISContentLabel& label) {
    // Passes on the whole text, even where the label laid out only its start.
    if (auto d = rowDelegate()) d->didClickedShowAllContent(label.text());
}

void MISForumRowCell::didLongPressLabel(MISContentLabel& label) {
    if (auto d = rowDelegate()) d->didLongPressView(label.shared_from_this(), contentView(), label.text());
}

void MISForumRowCell::didSelectLinkWithURL(MISContentLabel&, const std::string& url) {
    // The label's link string is split into a kind and a value; one that gives no target, or a
    // kind other than "URL" and "TEL", is ignored.
    const auto link = MISMessageLable::linkTarget(url);
    auto d = rowDelegate();
    if (!link || !d) return;
    if (link->kind == "URL") d->didclickedWithHttp(link->value);
    else if (link->kind == "TEL") d->didclickedWithTel(link->value);
}

void MISForumRowCell::clickedWithUserId(int64_t userId) {
    if (auto d = rowDelegate()) d->didClickedUserWithUserId(userId);
}

void MISForumRowCell::clickedWithHttp(const std::string& url) {
    if (auto d = rowDelegate()) d->didclickedWithHttp(url);
}

void MISForumRowCell::clickedWithTel(const std::string& tel) {
    if (auto d = rowDelegate()) d->didclickedWithTel(tel);
}

void MISForumRowCell::clickedWithComment(const std::shared_ptr<MISComment>& comment) {
    if (!takesComments()) return;
    // The comment view reports only the comment, so the row adds its own topic, which the delegate
    // needs to answer it.
    if (auto d = rowDelegate()) d->didClickedReplyCommentWithComment(comment, topic());
}

void MISForumRowCell::clickedFoldTopic(const std::shared_ptr<MISForumTopic>& topic) {
    if (auto d = rowDelegate()) d->didClickedFoldTopic(topic);
}

void MISForumRowCell::didLongPressView(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& inView,
                                       const std::string& text) {
    if (auto d = rowDelegate()) d->didLongPressView(view, inView, text);
}
