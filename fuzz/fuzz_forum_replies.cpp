// Arbitrary bytes read as the reply body of a forum command or as a forum notice
// push or pull page, the way the session reads them: every decoder either reads
// inside the packet or stops quietly at its end, every list it fills holds only whole
// records, a topic has one thumbnail per picture and at most the comments a topic
// keeps (scripts/fuzz gives it inputs up to 16 MB, from seeds of hundreds of thousands
// of comments).
#include "Data/Forum/MISForumTopic.h"
#include "Data/Forum/MISNotice.h"
#include "Protocol/Forum/MISForumBrowseProtocol.h"
#include "Protocol/Forum/MISForumGetTopicProtocol.h"
#include "Protocol/Forum/MISForumHomepageProtocol.h"
#include "Protocol/Forum/MISForumListProtocol.h"
#include "Protocol/Forum/MISForumPublishCommentProtocol.h"
#include "Protocol/Forum/MISNoticeForumCommentProtocol.h"
#include "Protocol/Forum/MISNoticeForumTopicProtocol.h"
#include "Protocol/Forum/MISPullForumNoticeProtocol.h"
#include "Protocol/MISMessagePacket.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void checkTopics(const std::optional<std::vector<std::shared_ptr<MISForumTopic>>>& topics) {
    if (!topics) return;
    check(topics->size() <= 127); // empty only when the first record was cut short
    for (const auto& t : *topics) {
        check(t != nullptr);
        check(t->thumbUrl.has_value() == t->imgUrl.has_value());
        if (t->imgUrl) check(t->imgUrl->size() == t->thumbUrl->size() && int(t->imgUrl->size()) == t->imgCount);
        // A topic keeps its newest comments only, and says when the reply listed more.
        if (t->comments()) {
            check(t->comments()->size() <= MISForumTopic::kMaxComments);
            for (const auto& c : *t->comments()) check(c != nullptr);
        }
        check(!t->commentsCut || (t->comments() && t->comments()->size() == MISForumTopic::kMaxComments));
    }
}

void checkNotices(const std::optional<std::vector<std::shared_ptr<MISNotice>>>& notices) {
    if (!notices) return;
    check(notices->size() <= 127);
    for (const auto& n : *notices) check(n != nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    MISMessagePacket packet(std::vector<uint8_t>(data + 1, data + size));
    switch (data[0] % 8) {
    case 0: {
        auto body = MISForumListProtocol::create();
        body->unpackFrom(packet);
        for (const auto& f : body->forums) check(f != nullptr);
        break;
    }
    case 1: {
        auto body = MISForumBrowseProtocol::create();
        body->unpackFrom(packet);
        checkTopics(body->topics);
        break;
    }
    case 2: {
        auto body = MISForumHomepageProtocol::create();
        body->unpackFrom(packet);
        checkTopics(body->topics);
        break;
    }
    case 3: {
        auto body = MISForumGetTopicProtocol::create();
        body->unpackFrom(packet);
        checkTopics(body->topics);
        break;
    }
    case 4: {
        auto body = MISForumPublishCommentProtocol::create();
        body->unpackFrom(packet);
        break;
    }
    case 5: {
        auto body = MISNoticeForumCommentProtocol::create();
        const bool whole = body->unpackFrom(packet);
        check(!whole || body->notice != nullptr);
        break;
    }
    case 6: {
        auto body = MISNoticeForumTopicProtocol::create();
        body->unpackFrom(packet);
        break;
    }
    default: {
        auto body = MISPullForumNoticeProtocol::create();
        body->unpackFrom(packet);
        checkNotices(body->topicNotices);
        checkNotices(body->commentNotices);
        break;
    }
    }
    check(packet.currentPostion() >= 0 && size_t(packet.currentPostion()) <= packet.length());
    return 0;
}
