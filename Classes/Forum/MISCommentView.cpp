/*
 * Lays out a topic's comments from top to bottom in setTopic, with y as the running position, and
 * passes taps on the lines on to the block's delegate. The flags for the homepage and for unfolded
 * display are read during that build, so they have to be set before it. toggleFold changes only
 * the topic's fold state and tells the delegate; the block does not rebuild itself, and setTopic
 * with the topic already shown returns early. The topic and the delegate are held weakly, the
 * built views strongly.
 */
#include "Forum/MISCommentView.h"

#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactUser.h"
#include "Data/Forum/MISComment.h"
#include "Data/Forum/MISForumTopic.h"
#include "Forum/MISForumRowParts.h"
#include "Messaging/Chat/MISMessageLable.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"

#include <cstdlib>

using namespace platform::ui;

namespace {

// Comments shown while a topic's comments are folded.
constexpr size_t kCommentViewFoldedCount = 4;
const UIColor kCommentViewBlue = UIColor::rgb(36, 116, 163);
const UIColor kCommentViewText = UIColor::rgb(53, 53, 53);

double commentViewScreenWidth() { return UIScreen::mainScreen()->bounds().width(); }

// User 42 becomes a link with the target USER:42, which didSelectLinkWithURL later splits back
// into kind and number.
std::string commentViewUserLink(int64_t userId, const std::string& name) {
    return "<a href=USER:" + std::to_string(userId) + ">" + Utils::escapeStringWithString(name) + "</a>";
}

} // namespace

double kTopicCellCommentLineWidth() { return commentViewScreenWidth() - 20; }
double kTopicCellCommentLineWidthForUserPage() { return commentViewScreenWidth() - 65; }

std::shared_ptr<MISCommentView> MISCommentView::create() { return initWithFrame(CGRect{}); }

std::shared_ptr<MISCommentView> MISCommentView::initWithFrame(const CGRect& frame) {
    auto block = platform::ui::create<MISCommentView>();
    block->setFrame(CGRect{frame.origin, {kTopicCellCommentLineWidth(), 1}});
    return block;
}

void MISCommentView::initialize() {
    UIView::initialize();
    setBackgroundColor(UIColor::clearColor());
}

double MISCommentView::width() const {
    return isUsedForUserPage_ ? kTopicCellCommentLineWidthForUserPage() : kTopicCellCommentLineWidth();
}

void MISCommentView::setIsUsedForUserPage(bool used) {
    if (used == isUsedForUserPage_) return;
    isUsedForUserPage_ = used;
    if (!used) return;
    CGRect f = frame();
    f.size.width = width();
    setFrame(f);
}

// The signed-in user's own id is answered before the contact lookup. A contact whose display name
// is missing or empty falls back to the name passed in.
std::string MISCommentView::shownName(int64_t userId, const std::string& name) {
    if (userId == MISSetting::sharedSetting()->userId) return name;
    auto contact = MISContactDataHandler::handler()->getContact(userId);
    if (!contact) return name;
    const auto known = contact->displayName();
    return known && !known->empty() ? *known : name;
}

// replier and replyName stand for the person being answered, not for the one who writes. A comment
// "ok" by Li to Wang reads "Li回复Wang:ok"; an empty replyName makes it "Li:ok", whatever the
// replier id is.
std::string MISCommentView::markupForComment(const MISComment& comment) {
    const std::string body = MISMessageLable::markupForText(comment.content);
    std::string text = commentViewUserLink(comment.author, shownName(comment.author, comment.authorName));
    if (!comment.replyName.empty())
        text += "回复" + commentViewUserLink(comment.replier, shownName(comment.replier, comment.replyName));
    return text + ":" + body;
}

// The superview holds its subviews too, so dropping the pointers alone would leave the old views
// on screen. The four single views may be null, as a topic without comments builds none of them
// and one without a switch lacks the last two.
void MISCommentView::clear() {
    for (const auto& line : lines_) line->removeFromSuperview();
    lines_.clear();
    for (const auto& v : {std::shared_ptr<UIView>(bgImageView_), std::shared_ptr<UIView>(divider_),
                          std::shared_ptr<UIView>(foldButton_), std::shared_ptr<UIView>(foldArrowImageView_)})
        if (v) v->removeFromSuperview();
    bgImageView_.reset();
    divider_.reset();
    foldButton_.reset();
    foldArrowImageView_.reset();
}

void MISCommentView::setTopic(const std::shared_ptr<MISForumTopic>& topic) {
    if (topic_.lock() == topic) return;
    clear();
    topic_ = topic;
    const double w = width();
    CGRect f = frame();
    // The height goes back to 1 before the early return, so a block reused for a topic without
    // comments collapses. The same f carries the final height at the end.
    f.size.height = 1;
    setFrame(f);
    if (!topic || !topic->comments() || topic->comments()->empty()) return;
    const auto& comments = *topic->comments();

    // Added first so that the bubble lies behind the lines. Its frame is set last, once the total
    // height is known.
    bgImageView_ = UIImageView::initWithImage(forumRowStretchedImage("Forum.bundle/TopicCellCommentBubbleBg"));
    addSubview(bgImageView_);

    size_t n = comments.size();
    // A folded topic with 9 comments shows 4 and one with 3 shows 3; isDefaultUnFold_ lifts the
    // limit.
    if (topic->commentFoldType == MISForumTopic::kFolded && !isDefaultUnFold_) n = std::min(n, kCommentViewFoldedCount);

    divider_ = UIImageView::initWithImage(UIImage::imageNamed("Forum.bundle/TopicCellDevideLine"));
    divider_->setFrame(CGRect{{0, 0}, {w, 1}});
    addSubview(divider_);
    double y = divider_->frame().maxY() + 10;

    auto self = sharedAs<MISCommentLabelDelegate>(this);
    for (size_t i = 0; i < n; ++i) {
        const auto& comment = comments[i];
        if (!comment) continue;
        auto line = MISCommentLabel::initWithFrame(CGRect{{10, y}, {w - 20, 20}});
        // Line breaking, spacing and font come before setText, because setText measures the text
        // and replaces the provisional height of 20. The first line starts at y = 1 + 10 = 11; if
        // it comes out 19.5 high, the next starts at 11 + 19.5 + 5 = 35.5.
        line->setLineBreakMode(NSLineBreakMode::ByCharWrapping);
        line->setLineSpacing(3);
        line->setFont(UIFont::systemFontOfSize(14));
        line->setText(markupForComment(*comment));
        line->setTextColor(kCommentViewText);
        line->setDelegate(self);
        line->obj = comment;
        addSubview(line);
        lines_.push_back(line);
        y += line->frame().height() + 5;
    }

    // kNotFolded means the topic has no switch at all, while kFolded and kUnfolded both have one
    // and differ in its title and arrow. With w = 300 the button covers 215 to 275 and the arrow
    // 275 to 300, so they meet without a gap.
    if (topic->commentFoldType != MISForumTopic::kNotFolded && !isDefaultUnFold_) {
        const bool folded = topic->commentFoldType == MISForumTopic::kFolded;
        foldButton_ = UIButton::buttonWithType(UIButtonType::Custom);
        foldButton_->setFrame(CGRect{{w - 85, y}, {60, 25}});
        foldButton_->titleLabel()->setFont(UIFont::systemFontOfSize(13));
        foldButton_->setTitleColor(kCommentViewBlue, UIControlStateNormal);
        foldButton_->setContentHorizontalAlignment(UIControlContentHorizontalAlignment::Right);
        foldButton_->setTitle(folded ? "查看全部" : "收起", UIControlStateNormal);
        foldButton_->addTarget(weakAction(this, &MISCommentView::toggleFold), UIControlEventTouchUpInside);
        foldArrowImageView_ = UIImageView::create();
        foldArrowImageView_->setFrame(CGRect{{w - 25, y}, {25, 25}});
        foldArrowImageView_->setContentMode(UIViewContentMode::Center);
        foldArrowImageView_->setImage(UIImage::imageNamed(folded ? "Forum.bundle/TopicCellUnFoldButton"
                                                                 : "Forum.bundle/TopicCellFoldButton"));
        addSubview(foldButton_);
        addSubview(foldArrowImageView_);
        y += foldButton_->frame().height();
    }

    // Ten points of bottom margin. Two lines of 19.5 leave y at 60, so the block is 70 high, or 95
    // with the switch's 25.
    f.size.height = y + 10;
    setFrame(f);
    bgImageView_->setFrame(CGRect{{0, 0}, {w, y + 10}});
}

void MISCommentView::toggleFold() {
    auto topic = topic_.lock();
    if (!topic) return;
    // Any state but kFolded turns into kFolded. The switch is built only for topics that are not
    // kNotFolded, so a tap on it moves between the other two states.
    topic->commentFoldType =
        topic->commentFoldType == MISForumTopic::kFolded ? MISForumTopic::kUnfolded : MISForumTopic::kFolded;
    if (auto d = delegate()) d->clickedFoldTopic(topic);
}

void MISCommentView::didClickedLabel(MISCommentLabel& label) {
    if (auto d = delegate()) d->clickedWithComment(label.obj);
}

void MISCommentView::didLongPressLabel(MISCommentLabel& label) {
    const std::string text = label.obj ? label.obj->content : std::string();
    if (auto d = delegate()) d->didLongPressView(label.shared_from_this(), shared_from_this(), text);
}

// The target is split into kind and value: "USER:42" calls clickedWithUserId(42). A target that
// cannot be split or has another kind is ignored.
void MISCommentView::didSelectLinkWithURL(MISCommentLabel&, const std::string& url) {
    const auto link = MISMessageLable::linkTarget(url);
    if (!link) return;
    auto d = delegate();
    if (!d) return;
    if (link->kind == "URL") d->clickedWithHttp(link->value);
    else if (link->kind == "USER") d->clickedWithUserId(std::strtoll(link->value.c_str(), nullptr, 10));
    else if (link->kind == "TEL") d->clickedWithTel(link->value);
}
