#pragma once
// The pill over the forum's topic list while there are unread comment notices: a dark
// rounded bar with the latest commenter's avatar, "%@条新消息" and an arrow, sized to its
// text and centred on the screen; hidden while the count is 0. A tap anywhere on it
// calls the owner's action.
#include "Platform/ui/UIView.h"

#include <cstdint>
#include <functional>
#include <string>

namespace platform::ui {
class UIControl;
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISNoticeView : public platform::ui::UIView {
public:
    // Hidden until a count is given; made 35 points high by the forum.
    static std::shared_ptr<MISNoticeView> initWithFrame(const platform::ui::CGRect& frame);
    void initialize() override;

    int64_t unReadCount() const { return unReadCount_; }
    // 0 hides the pill; another count shows it, sized to its text and centred.
    void setUnReadCount(int64_t count);
    // Loads the avatar, the default small avatar meanwhile.
    void setAvatarURL(const std::string& url);
    // Sent when a touch ends inside the pill.
    void addTarget(std::function<void()> action);

    const std::shared_ptr<platform::ui::UIImageView>& avatar() const { return avatar_; }
    const std::shared_ptr<platform::ui::UILabel>& label() const { return label_; }
    const std::shared_ptr<platform::ui::UIImageView>& rightArrow() const { return rightArrow_; }
    const std::shared_ptr<platform::ui::UIControl>& touch() const { return touch_; }

private:
    int64_t unReadCount_ = 0;
    std::shared_ptr<platform::ui::UIImageView> avatar_;
    std::shared_ptr<platform::ui::UILabel> label_;
    std::shared_ptr<platform::ui::UIImageView> rightArrow_;
    std::shared_ptr<platform::ui::UIControl> touch_;
};
