/*
 * Stateless helpers for the forum's rows: loading a stretchable picture, reading a topic back from
 * a button's std::any, and flipping a text's fold state in place.
 */
#include "Forum/MISForumRowParts.h"

#include "Data/Forum/MISForumTopic.h"

#include "Platform/ui/UIImage.h"

#include <cmath>

using namespace platform::ui;

std::shared_ptr<UIImage> forumRowStretchedImage(const std::string& name) {
    auto image = UIImage::imageNamed(name);
    const CGSize size = image->size();
    // A half is rounded away from zero: a picture 25 wide gets a cap of 13.
    return image->stretchableImageWithLeftCapWidth(static_cast<int>(std::lround(size.width / 2)),
                                                   static_cast<int>(std::lround(size.height / 2)));
}

std::shared_ptr<MISForumTopic> forumRowTopicOf(const std::any& obj) {
    // The pointer form of any_cast yields null for an empty or differently typed value instead of
    // throwing.
    const auto* topic = std::any_cast<std::shared_ptr<MISForumTopic>>(&obj);
    return topic ? *topic : nullptr;
}

bool toggleTopicContentFold(MISForumTopic& topic) {
    if (topic.contentFoldType == MISForumTopic::kFolded) topic.contentFoldType = MISForumTopic::kUnfolded;
    else if (topic.contentFoldType == MISForumTopic::kUnfolded) topic.contentFoldType = MISForumTopic::kFolded;
    else return false;
    return true;
}
