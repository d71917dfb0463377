#pragma once
// A row of a received list: the kind's icon (the subject's for homework), the sender,
// the time without the year and the first line of the text, over a hairline.
#include "Notices/MISNoticeBaseCell.h"

#include <memory>

class MISNoticeMessage;

class MISReceivedNotificationRecordCell : public MISNoticeBaseCell {
public:
    using MISNoticeBaseCell::MISNoticeBaseCell;
    static std::shared_ptr<MISReceivedNotificationRecordCell> initWithStyle(platform::ui::UITableViewCellStyle style,
                                                                            const std::string& reuseIdentifier);

    static double heightForCell() { return 60; }
    // The bottom hairline of the received lists.
    static platform::ui::UIColor recordLineColor() { return platform::ui::UIColor::rgb(236, 237, 241); }

    // Sender, text, time ("yyyy-MM-dd HH:mm:ss" shown as "MM-dd HH:mm:ss"; "" when it
    // does not read) and the icon of the kind; an unknown kind keeps the icon shown.
    void updateCellWithReceivedNoticeMessage(const std::shared_ptr<MISNoticeMessage>& message);

    const std::shared_ptr<platform::ui::UIImageView>& iconImageView() const { return iconImageView_; }
    const std::shared_ptr<platform::ui::UILabel>& senderNameLabel() const { return senderNameLabel_; }
    const std::shared_ptr<platform::ui::UILabel>& contentLabel() const { return contentLabel_; }
    const std::shared_ptr<platform::ui::UILabel>& timeLabel() const { return timeLabel_; }
    const std::shared_ptr<platform::ui::UIView>& lineView() const { return lineView_; }

protected:
    // Builds the views once, when the row is made.
    void prepare() override;
    void addViews();
    void layoutViews();

private:
    std::shared_ptr<platform::ui::UIImageView> iconImageView_;
    std::shared_ptr<platform::ui::UILabel> senderNameLabel_;
    std::shared_ptr<platform::ui::UILabel> contentLabel_;
    std::shared_ptr<platform::ui::UILabel> timeLabel_;
    std::shared_ptr<platform::ui::UIView> lineView_;
};
