#include "Data/Forum/MISForumTopic.h"

#include "Data/Forum/MISComment.h"

void MISForumTopic::setContent(std::string content) {
    content_ = std::move(content);
    contentFoldType = kFolded;
}

void MISForumTopic::setComments(Comments comments) {
    if (comments == comments_) return;
    comments_ = std::move(comments);
    const size_t count = comments_ ? comments_->size() : 0;
    commentFoldType = count > kUnfoldedCommentLimit ? kFolded : kNotFolded;
}
