#pragma once
// Small pieces the forum's rows and their comment block share.
#include <any>
#include <memory>
#include <string>

namespace platform::ui {
class UIImage;
}

class MISForumTopic;

// The picture stretched about its middle: caps at half its width and half its height, rounded.
std::shared_ptr<platform::ui::UIImage> forumRowStretchedImage(const std::string& name);
// The topic a row's button carries; nullptr when it carries none.
std::shared_ptr<MISForumTopic> forumRowTopicOf(const std::any& obj);
// A topic's text folded becomes unfolded and back; false (and no change) for any other state.
bool toggleTopicContentFold(MISForumTopic& topic);
