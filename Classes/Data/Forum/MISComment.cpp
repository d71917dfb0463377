#include "Data/Forum/MISComment.h"

std::shared_ptr<MISComment> MISComment::copy() const {
    auto c = create();
    c->topicId = topicId;
    c->aId = aId;
    c->author = author;
    c->replier = replier;
    c->replyID = replyID;
    c->authorName = authorName;
    c->replyName = replyName;
    c->content = content;
    c->time = time;
    return c;
}
