#pragma once
// Forum notices the store, reply and data-handler tests share: a topic notice, the
// reply ids of a list, and the check of the comment notice they all write (follower 7
// "小明妈妈" commenting on topic 500 of forum 3 with a picture, in answer to 张老师's
// comment 70000; reply 900 "收到").
#include "Data/Forum/MISNotice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace testsupport {

inline std::shared_ptr<MISNotice> topicNotice(int64_t forumId, int64_t topicId) {
    auto n = MISNotice::create();
    n->forumID = forumId;
    n->topicID = topicId;
    return n;
}

inline std::vector<int64_t> replyIdsOf(const std::vector<std::shared_ptr<MISNotice>>& notices) {
    std::vector<int64_t> ids;
    for (const auto& n : notices) ids.push_back(n->replyID);
    return ids;
}

// Every field of that notice but its date.
inline void expectTheCommentNotice(const MISNotice& n) {
    EXPECT_EQ(n.followerID, 7);
    EXPECT_EQ(n.followerName, "小明妈妈");
    EXPECT_EQ(n.followerAvatarURL, "http://a/7.jpg");
    EXPECT_EQ(n.forumID, 3);
    EXPECT_EQ(n.topicID, 500);
    EXPECT_EQ(n.topicWithGfx, 1);
    EXPECT_EQ(n.topicContent, "http://a/t.jpg");
    EXPECT_EQ(n.commentID, 70000);
    EXPECT_EQ(n.commentAuthorID, 9);
    EXPECT_EQ(n.commentAuthorName, "张老师");
    EXPECT_EQ(n.replyID, 900);
    EXPECT_EQ(n.content, "收到");
}

} // namespace testsupport
