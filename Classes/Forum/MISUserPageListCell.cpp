/*
 * Builds one homepage row in two stages. initialize makes the views once, placed in columns
 * measured from the screen width; initWithTopic then stores the topic, the delegate and the
 * position, and layoutCell fills the views from the topic. The buttons carry the topic as their
 * obj, so a tap is answered from the button that was touched. A fold tap changes the topic and
 * tells the delegate; the row does not lay itself out again.
 */
#include "Forum/MISUserPageListCell.h"

#include "Core/MISSetting.h"
#include "Data/Forum/MISForumTopic.h"
#include "Forum/MISForumRowParts.h"
#include "Notices/MISDateView.h"
#include "Shell/XButton.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

namespace {
// Where the text (or, without text, what follows it) starts.
constexpr double kUserPageListCellTextTop = 20;
} // namespace

double kUserPageListCellContentWidth() { return UIScreen::mainScreen()->bounds().width() - 85; }

std::shared_ptr<MISUserPageListCell> MISUserPageListCell::initWithTopic(
    const std::shared_ptr<MISForumTopic>& topic, int64_t index, const std::shared_ptr<MISUserPageListCellDelegate>& delegate) {
    auto cell = initWithStyle(UITableViewCellStyle::Default, std::string());
    cell->topic_ = topic;
    cell->delegate_ = delegate;
    cell->index_ = index;
    // Comes last: layoutCell leaves at once when topic_ is not set, and the row would stay blank.
    cell->layoutCell();
    return cell;
}

std::shared_ptr<MISUserPageListCell> MISUserPageListCell::initWithStyle(UITableViewCellStyle style,
                                                                        const std::string& reuseIdentifier) {
    return platform::ui::create<MISUserPageListCell>(style, reuseIdentifier);
}

void MISUserPageListCell::initialize() {
    MISForumRowCell::initialize();
    const double W = UIScreen::mainScreen()->bounds().width();

    dateView_ = MISDateView::create();
    dateView_->setFrame(CGRect{{10, 10}, {40, 40}});
    contentView()->addSubview(dateView_);

    // On a screen 320 wide the bubble runs from 55 to 310 and the text from 65 to 300, which is
    // the width of 235 that kUserPageListCellContentWidth gives.
    makeBubble(CGRect{{55, 10}, {W - 65, 0}});
    // The platform's dark text colour.
    makeContentLabel(CGRect{{65, kUserPageListCellTextTop}, {kUserPageListCellContentWidth(), 0}}, UIColor::blackColor());
    makeGirdImageView(66.25);
    makeButtons(65, W - 45);
    deleteButton_->titleLabel()->setFont(UIFont::boldSystemFontOfSize(12));
    deleteButton_->setTitleColor(UIColor::rgb(36, 116, 163), UIControlStateNormal);
    deleteButton_->setHidden(true);
    makeCommentView(55, true);
    makeFoldSwitch(CGRect{{W - 125, 0}, {80, 20}}, true, W - 45);
    contentFoldButton_->addTargetWithSender(weakAction(this, &MISUserPageListCell::toggleFold), UIControlEventTouchUpInside);
}

void MISUserPageListCell::setCommentViewDelegate(const std::shared_ptr<MISCommentViewDeleate>& delegate) {
    commentView_->setDelegate(delegate);
}

void MISUserPageListCell::layoutCell() {
    auto topic = this->topic();
    if (!topic) return;
    dateView_->setDate(topic->time);
    // Set in both directions, though initialize hid the button: only the author's own topics show
    // it.
    deleteButton_->setHidden(topic->author != MISSetting::sharedSetting()->userId);
    for (const auto& button : {deleteButton_, commentButton_, contentFoldButton_}) button->obj = topic;
    layoutTopicBody(*topic, kUserPageListCellTextTop, kUserPageListCellContentWidth());
}

void MISUserPageListCell::toggleFold(UIControl& sender) {
    // The cast is unchecked, so this action may only be put on an XButton.
    auto topic = forumRowTopicOf(static_cast<XButton&>(sender).obj);
    if (!topic) return;
    toggleTopicContentFold(*topic);
    // Told after the topic has changed, so that rows rebuilt by the delegate read the new fold
    // state.
    if (auto d = delegate()) d->didClickedFoldTopic(topic);
}
