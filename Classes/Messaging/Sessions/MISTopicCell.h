#pragma once
// One row of a conversation-like list: an avatar with an unread badge, a name, a one-line
// preview and a relative time. Filled with a conversation, a received notice or a kept
// chat message; each filling overwrites everything it shows, so a reused row never keeps
// the text of an earlier item. The preview is the start of a text (Utils::shownText), never
// megabytes of it. A long press on a conversation row goes to the delegate; while editing
// the row hides its time.
#include "Platform/ui/UITableViewCell.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::ui {
class UIGestureRecognizer;
class UIImage;
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISAutoRefreshTimeLabel;
class MISBadgeView;
class MISFavoriteMessage;
class MISNoticeMessage;
class MISTopic;

class MISTopicCellDeleage {
public:
    virtual ~MISTopicCellDeleage() = default;
    virtual void longPressCellWith(const std::shared_ptr<MISTopic>& topic) { (void)topic; }
};

class MISTopicCell : public platform::ui::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    static std::shared_ptr<MISTopicCell> initWithStyle(platform::ui::UITableViewCellStyle style,
                                                       const std::string& reuseIdentifier);
    void initialize() override;

    static double hightForCell() { return 60; }

    std::weak_ptr<MISTopicCellDeleage> delegate;
    std::shared_ptr<MISTopic> topic() const { return topic_.lock(); }

    const std::shared_ptr<platform::ui::UIImageView>& avatarImageView();
    const std::shared_ptr<platform::ui::UILabel>& nameLabel();
    const std::shared_ptr<platform::ui::UILabel>& messageLabel();
    const std::shared_ptr<MISAutoRefreshTimeLabel>& timeLabel();
    const std::shared_ptr<MISBadgeView>& unreadLabel();

    void setEditing(bool editing, bool animated = false) override;
    void handleLongPressed(platform::ui::UIGestureRecognizer& recognizer);

    // `shortenedTitle`: the list's own copy of a custom group's title cut to fit the row
    // (shown with an ellipsis before the member count); the conversation keeps its whole
    // title, which every other page shows and stores.
    void updateCellWithTopic(const std::shared_ptr<MISTopic>& topic,
                             const std::optional<std::string>& shortenedTitle = std::nullopt);
    void updateCellWithNHEDMessage(const MISNoticeMessage& notice, bool showUnreadRedPoint);
    void updateCellWithFavoriteMessage(const MISFavoriteMessage& message);

    // The preview of a news item: the "title" of the first object of the "articles" list
    // of the JSON text; empty for text that is no such JSON.
    static std::string newsPreviewText(std::string_view content);

private:
    // Shows a picture of its own (a placeholder) in place of any face still loading.
    void showAvatarPicture(const std::shared_ptr<platform::ui::UIImage>& picture);
    void loadAvatar(const std::string& avatarAddress, const std::string& placeholder);

    std::weak_ptr<MISTopic> topic_;
    std::shared_ptr<platform::ui::UIImageView> avatarImageView_;
    std::shared_ptr<platform::ui::UILabel> nameLabel_, messageLabel_;
    std::shared_ptr<MISAutoRefreshTimeLabel> timeLabel_;
    std::shared_ptr<MISBadgeView> unreadLabel_;
};
