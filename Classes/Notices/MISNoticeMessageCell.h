#pragma once
// A row of the sent text-notice list: who received the notice (the first receiver's
// contact alias, with the count when there are more; the author without receivers),
// its relative send time, kept current, and the first line of its text.
#include "Platform/ui/UITableViewCell.h"

#include <memory>
#include <string>

namespace platform::ui {
class UILabel;
}
class MISAutoRefreshTimeLabel;
class MISTipsMessage;

class MISNoticeMessageCell : public platform::ui::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    static std::shared_ptr<MISNoticeMessageCell> initWithStyle(platform::ui::UITableViewCellStyle style,
                                                               const std::string& reuseIdentifier);
    void initialize() override;

    static std::string reuseIdentifier() { return "kNoticeMessageCellIdentifier"; }
    static double hightForCell() { return 60.0; }

    void updateCellWithObj(const std::shared_ptr<MISTipsMessage>& message);
    // Empties the title and the text.
    void prepareForReuse() override;

    // The title line of a notice: the alias alone for one receiver, "%@等(%@人)" for more
    // (an unknown number gives an empty alias), the author's name for none.
    static std::string titleOfMessage(const MISTipsMessage& message);

    const std::shared_ptr<platform::ui::UILabel>& titleLabel();
    const std::shared_ptr<platform::ui::UILabel>& contentLabel();
    const std::shared_ptr<MISAutoRefreshTimeLabel>& timeLabel();

private:
    std::shared_ptr<platform::ui::UILabel> titleLabel_;
    std::shared_ptr<platform::ui::UILabel> contentLabel_;
    std::shared_ptr<MISAutoRefreshTimeLabel> timeLabel_;
};
