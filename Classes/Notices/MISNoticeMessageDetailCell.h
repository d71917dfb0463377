#pragma once
// A text notice as a bubble row: a centred line with the send time and where the notice
// came from ("客户端" for one sent from the app, "平台" otherwise), the text in a rounded
// bubble, and under it a full-width button that forwards a notice that had receivers or
// replies to one that had none; the owner learns which through cellBlock. The row's
// height follows the text, so a list of these rows asks heightForCellWithMessage.
#include "Platform/ui/UITableViewCell.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::ui {
class UIButton;
class UILabel;
} // namespace platform::ui
class MISTipsMessage;

class MISNoticeMessageDetailCell : public platform::ui::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    static std::shared_ptr<MISNoticeMessageDetailCell> initWithStyle(platform::ui::UITableViewCellStyle style,
                                                                     const std::string& reuseIdentifier);
    // No selection highlight, clear; nothing laid out until the first fill.
    void initialize() override;

    // Lays the row out for the flag, then the title line, the text and the button.
    void updateCellWithNoticeMesssage(const std::shared_ptr<MISTipsMessage>& message, bool isHiddenReply);
    // The text's fitted height plus 61 points without the button, 101 with it.
    static double heightForCellWithMessage(const std::shared_ptr<MISTipsMessage>& message, bool isHiddenReply);

    // The views in the row for isHiddenReplyButton; the button leaves the row when hidden.
    void layoutContentView();
    // The button's action: cellBlock with isNeedReply.
    void reply();
    // Empties the title and the text; isNeedReply NO.
    void prepareForReuse() override;

    bool isNeedReply = false;
    bool isHiddenReplyButton = false;
    std::function<void(bool)> cellBlock;

    const std::shared_ptr<platform::ui::UILabel>& titleLabel();
    const std::shared_ptr<platform::ui::UIView>& bgContentView();
    const std::shared_ptr<platform::ui::UILabel>& contentLabel();
    const std::shared_ptr<platform::ui::UIButton>& sendButton();

private:
    std::shared_ptr<platform::ui::UILabel> titleLabel_;
    std::shared_ptr<platform::ui::UIView> bgContentView_;
    std::shared_ptr<platform::ui::UILabel> contentLabel_;
    std::shared_ptr<platform::ui::UIButton> sendButton_;
};
