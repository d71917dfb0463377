#pragma once
// One forum topic in a speech-bubble card: the author's avatar and name, the relative
// time, the topic text folded by its length (measured at a fixed 280 points, so a text
// folds alike on every screen), the pictures or a flower topic's flower, the delete and
// comment buttons and the topic's comments. Made once per topic, laid out completely
// while it is made and never reused: the page reads `height` and rebuilds every row
// after a change. Taps go to the delegate; the row changes nothing itself but the fold
// state of the topic's text. In a read-only forum (`commentLimit` 1) neither the
// comment button nor a tap on a comment does anything.
#include "Forum/MISForumRowCell.h"

#include <cstdint>
#include <memory>

namespace platform::ui {
class UILabel;
}

class MISAutoRefreshTimeLabel;

class MISTopicListCellDelegate : public MISForumRowDelegate {};

class MISTopicListCell : public MISForumRowCell {
public:
    using MISForumRowCell::MISForumRowCell;
    // `role` 2 may delete every topic; `isUnFoldCmt` shows all comments without a switch.
    static std::shared_ptr<MISTopicListCell> initWithTopic(const std::shared_ptr<MISForumTopic>& topic, int8_t role,
                                                           int64_t index, bool isUnFoldCmt,
                                                           const std::shared_ptr<MISTopicListCellDelegate>& delegate);

    int8_t role() const { return role_; }
    // The topic's place in the page's list.
    int64_t index() const { return index_; }
    bool isUnFoldCmt() const { return isUnFoldCmt_; }
    // 1: the topic's forum takes no comments (read from the store when the row was made).
    int32_t commentLimit() const { return commentLimit_; }
    std::shared_ptr<MISTopicListCellDelegate> delegate() const { return delegate_.lock(); }

    const std::shared_ptr<platform::ui::UIImageView>& avatarImageView() const { return avatarImageView_; }
    const std::shared_ptr<XButton>& avatarImageButton() const { return avatarImageButton_; }
    const std::shared_ptr<platform::ui::UILabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<MISAutoRefreshTimeLabel>& dateLabel() const { return dateLabel_; }

    void clickAvatar(platform::ui::UIControl& sender);
    // Folded text becomes unfolded and back (another state: nothing), and the page is told.
    void toggleFold(platform::ui::UIControl& sender);

protected:
    std::shared_ptr<MISForumRowDelegate> rowDelegate() const override { return delegate_.lock(); }
    bool takesComments() const override { return commentLimit_ == 0; }

private:
    // The views, in the order they lie on the content view.
    void initCell();
    void layoutCell();

    int8_t role_ = 0;
    int64_t index_ = 0;
    bool isUnFoldCmt_ = false;
    int32_t commentLimit_ = 0;
    std::weak_ptr<MISTopicListCellDelegate> delegate_;

    std::shared_ptr<platform::ui::UIImageView> avatarImageView_;
    std::shared_ptr<XButton> avatarImageButton_;
    std::shared_ptr<platform::ui::UILabel> titleLabel_;
    std::shared_ptr<MISAutoRefreshTimeLabel> dateLabel_;
};
