#pragma once
// A comment notice in the list of notices: the writer's avatar and name, what was
// written (all of it, the row grows with it) and how long ago, and at the right the
// topic concerned: its picture, or the start of its text. The name is the writer's
// contact name when the writer is a known contact other than the signed-in user.
// Reused under "MISTopicMsgListCell"; every update starts from empty views.
#include "Platform/ui/UITableViewCell.h"

#include <memory>
#include <string>

namespace platform::ui {
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISAutoRefreshTimeLabel;
class MISNotice;

class MISTopicMsgListCell : public platform::ui::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "MISTopicMsgListCell";

    using UITableViewCell::UITableViewCell;
    static std::shared_ptr<MISTopicMsgListCell> initWithStyle(platform::ui::UITableViewCellStyle style,
                                                              const std::string& reuseIdentifier);
    void initialize() override;

    void updateCellWithNotice(const MISNotice& notice);
    // max(h + 40, 60) + 35, with h the content's height in 14 pt within 180.
    static double heightForCellWithNotice(const MISNotice& notice);
    // The name a notice shows for its writer.
    static std::string writerNameOf(const MISNotice& notice);

    const std::shared_ptr<platform::ui::UIImageView>& avatarImageView();
    const std::shared_ptr<platform::ui::UILabel>& userNameLabel();
    const std::shared_ptr<platform::ui::UILabel>& contentLabel();
    const std::shared_ptr<platform::ui::UILabel>& topicLable();
    const std::shared_ptr<platform::ui::UIImageView>& topicImageView();
    const std::shared_ptr<MISAutoRefreshTimeLabel>& timeLable();

private:
    std::shared_ptr<platform::ui::UIImageView> avatarImageView_;
    std::shared_ptr<platform::ui::UILabel> userNameLabel_, contentLabel_, topicLable_;
    std::shared_ptr<platform::ui::UIImageView> topicImageView_;
    std::shared_ptr<MISAutoRefreshTimeLabel> timeLable_;
};
