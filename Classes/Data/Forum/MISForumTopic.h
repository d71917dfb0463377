#pragma once
// A forum topic: a post with text, pictures and its comments.
#include "Platform/Clock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MISComment;

class MISForumTopic {
public:
    // A topic's comments as one shared list object: screens hand the same list
    // around, and the fold rule tells a new list from the one held by identity.
    using Comments = std::shared_ptr<std::vector<std::shared_ptr<MISComment>>>;

    // `type` codes.
    static constexpr int8_t kOrdinary = 1; // what the composer sends
    static constexpr int8_t kFlower = 2;   // drawn with a flower picture
    // Fold states of `commentFoldType` and `contentFoldType`.
    static constexpr int64_t kNotFolded = 0;
    static constexpr int64_t kFolded = 1;
    static constexpr int64_t kUnfolded = 2;
    // A list of more comments than this starts folded.
    static constexpr size_t kUnfoldedCommentLimit = 6;
    // The most comments a topic keeps: its newest, by comment id. A class circle is
    // one class, some forty to sixty families and their teachers; a topic that every
    // one of them commented on and was answered on stays near half of this. The cut is
    // made where a reply is read and kept by the store, so that no screen builds more
    // comment lines than this, whatever a reply lists.
    static constexpr size_t kMaxComments = 256;

    static std::shared_ptr<MISForumTopic> create() { return std::make_shared<MISForumTopic>(); }

    int64_t aId = 0; // the topic id
    int8_t type = 0;
    int64_t forumId = 0;
    int64_t author = 0;
    std::string authorName;
    std::string authorURL; // the author's avatar
    int8_t imgCount = 0;
    // One thumbnail and one full-size link per picture, in the same order; none
    // (not an empty list) when a reply carried no pictures.
    std::optional<std::vector<std::string>> thumbUrl;
    std::optional<std::vector<std::string>> imgUrl;
    std::optional<platform::Date> time;
    int8_t oper = 0; // change code of a browse reply: 1 new or changed, 2 deleted; 0 elsewhere
    // The reply listed more comments than a topic keeps; `comments` holds the newest.
    bool commentsCut = false;
    // The screens switch both between kFolded and kUnfolded.
    int64_t commentFoldType = kNotFolded;
    int64_t contentFoldType = kNotFolded;

    const std::string& content() const { return content_; }
    // Every new text folds the topic's text again.
    void setContent(std::string content);

    // nullptr until set: a browse record without comments has none.
    const Comments& comments() const { return comments_; }
    // Another list refolds the comments (folded when it holds more than six, else not
    // folded); the list already held changes nothing, so a screen's unfolding stays.
    void setComments(Comments comments);

private:
    std::string content_;
    Comments comments_;
};
