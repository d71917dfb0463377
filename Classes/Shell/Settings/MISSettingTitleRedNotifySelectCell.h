#pragma once
// A settings row with a title, a red dot (20 wide) and a numeric badge on the right, and
// the disclosure indicator. No screen makes one.
#include "Shell/Settings/MISSettingRow.h"

class MISBadgeView;
class MISRedPointView;

class MISSettingTitleRedNotifySelectCell : public MISSettingRow {
public:
    using MISSettingRow::MISSettingRow;
    static std::shared_ptr<MISSettingTitleRedNotifySelectCell> initWithStyle(platform::ui::UITableViewCellStyle style,
                                                                             const std::string& reuseIdentifier);
    // Builds the subviews and their constraints once.
    void initialize() override;

    const std::shared_ptr<MISBadgeView>& badgeView() const { return badgeView_; }
    void setBadgeView(const std::shared_ptr<MISBadgeView>& v) { badgeView_ = v; }
    const std::shared_ptr<MISRedPointView>& notifyRedView() const { return notifyRedView_; }
    void setNotifyRedView(const std::shared_ptr<MISRedPointView>& v) { notifyRedView_ = v; }

private:
    std::shared_ptr<MISBadgeView> badgeView_;
    std::shared_ptr<MISRedPointView> notifyRedView_;
};
