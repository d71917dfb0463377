#pragma once
// A call-record row, 60 points high: the name and the call's duration on the left, the
// time of the call on the right. No list shows it yet.
#include "Platform/ui/UITableViewCell.h"

#include <memory>
#include <string>

namespace platform::ui {
class UILabel;
}

class CallRecordsTableViewCell : public platform::ui::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    static std::shared_ptr<CallRecordsTableViewCell> initWithStyle(platform::ui::UITableViewCellStyle style,
                                                                   const std::string& reuseIdentifier);
    void initialize() override;

    static double heightForCell() { return 60; }

    const std::shared_ptr<platform::ui::UILabel>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<platform::ui::UILabel>& callDurationLabel() const { return callDurationLabel_; }
    const std::shared_ptr<platform::ui::UILabel>& callTimeLabel() const { return callTimeLabel_; }

private:
    std::shared_ptr<platform::ui::UILabel> nameLabel_, callDurationLabel_, callTimeLabel_;
};
