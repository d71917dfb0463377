#pragma once
// A forum's feed as a person reaches it: the signed-in teacher 王芳 (42) connected to the
// fake message server, a navigation stack on the screen's window, forum 5001 "三年级二班"
// in the store with topics of her and of the parents, and the contacts the rows name
// (the parent 20001 known as "张小雨妈妈", the teacher 20002 "李明" without an alias).
// Picture loads are held. The feed is pushed on the stack; its first refresh is answered
// with "nothing changed", so the stored topics show, unless a test keeps it waiting.
#include "Data/Forum/ForumModelFixture.h"

#include "Data/Contacts/MISContactUser.h"
#include "Data/Forum/MISNotice.h"
#include "Forum/MISForumCommentBar.h"
#include "Forum/MISTopicListDataSource.h"
#include "Forum/MISTopicListViewController.h"
#include "Messaging/Chat/MISInputBarView.h"
#include "Notices/MISNoticeView.h"
#include "Shell/MISViewController.h"

#include "Platform/ui/GrowingTextView.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UITableView.h"

#include <string>
#include <vector>

namespace forumfeedtest {

using namespace forummodeltest;
using namespace sessiontest;

inline constexpr int64_t kClassForum = 5001;
inline constexpr int64_t kFeedParent = 20001; // "张小雨妈妈"
inline constexpr int64_t kFeedTeacher = 20002; // "李明", no alias
inline constexpr int64_t kFeedStranger = 30003;

// A text of n short lines.
inline std::string feedLines(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += (i > 1 ? "\n" : "") + std::string("第") + std::to_string(i) + "行";
    return text;
}

class ForumFeedFixture : public ForumModelFixture {
protected:
    void SetUp() override {
        ForumModelFixture::SetUp();
        setting->userName = "王芳";
        platform::ui::ImageLoader::setHoldsLoads(true);
        auto parent = MISContactUser::create();
        parent->contactID = kFeedParent;
        parent->contactType = 2;
        parent->contactName = "张小雨家长";
        parent->alias = "张小雨妈妈";
        contacts->contactCache[kFeedParent] = parent;
        auto teacher = MISContactUser::create();
        teacher->contactID = kFeedTeacher;
        teacher->contactType = 1;
        teacher->contactName = "李明";
        contacts->contactCache[kFeedTeacher] = teacher;
        home = MISViewController::create();
        home->setTitle("班级圈");
        nav = platform::ui::UINavigationController::initWithRootViewController(home);
        show(nav);
        online();
    }

    std::shared_ptr<MISForum> classForum(int32_t role = 1, int32_t commentLimit = 0) {
        auto forum = MISForum::create();
        forum->forumId = kClassForum;
        forum->forumName = "三年级二班";
        forum->role = role;
        forum->commentLimit = commentLimit;
        forum->backgroundImage = "http://127.0.0.1/media/class-cover.jpg";
        store->insertIntoForumWithForums({forum});
        return forum;
    }

    // A topic of the forum stored with its comments.
    std::shared_ptr<MISForumTopic> feedTopic(int64_t id, int64_t author, const std::string& authorName,
                                             const std::string& text,
                                             std::vector<std::shared_ptr<MISComment>> comments = {}) {
        auto t = MISForumTopic::create();
        t->aId = id;
        t->forumId = kClassForum;
        t->author = author;
        t->authorName = authorName;
        t->type = MISForumTopic::kOrdinary;
        t->setContent(text);
        t->time = platform::Date{testsupport::kStartTime - 600 + static_cast<double>(id)};
        for (auto& c : comments) c->topicId = id;
        t->setComments(std::make_shared<std::vector<std::shared_ptr<MISComment>>>(std::move(comments)));
        store->insertIntoTopicWithTopic(t);
        return t;
    }

    static std::shared_ptr<MISComment> comment(int64_t id, int64_t author, const std::string& name,
                                               const std::string& text) {
        auto c = MISComment::create();
        c->aId = id;
        c->author = author;
        c->authorName = name;
        c->content = text;
        c->time = platform::Date{testsupport::kStartTime - 60};
        return c;
    }

    // Pushes the feed; with `answered` its refresh is answered with "nothing changed", so
    // the newest stored page shows.
    std::shared_ptr<MISTopicListViewController> openFeed(const std::shared_ptr<MISForum>& forum, bool answered = true) {
        if (answered) server->answer(0x4103, 0x4104, 0, browseBody(1, {change(999999, 2)}));
        auto feed = MISTopicListViewController::initWithForum(forum);
        nav->pushViewController(feed, true);
        driver.settle();
        if (answered) {
            EXPECT_TRUE(runUntil([&] { return !feed->topicModel()->isOperating(); }));
            driver.settle();
        }
        return feed;
    }

    std::shared_ptr<platform::ui::GrowingTextView> commentText(MISTopicListViewController& feed) {
        return feed.inputBarView()->textView();
    }

    // A tap on the comment line `line` of the row (away from the names).
    void tapComment(MISTopicListViewController& feed, size_t row, size_t line) {
        auto cell = feed.dataSource()->cellArray().at(row);
        auto label = cell->commentView()->commentLabels().at(line);
        driver.tapAt(label, platform::ui::CGPoint{label->frame().width() - 5, 5});
        driver.advance(0.5);
    }

    // Types the text into the comment bar and presses its send key.
    void sendComment(MISTopicListViewController& feed, const std::string& text) {
        auto field = commentText(feed)->internalTextView();
        driver.paste(field, text);
        driver.pressReturn();
    }

    // The bodies of the requests of `code` that reached the server, in hex.
    std::vector<std::string> bodiesOf(int16_t code) {
        sentCount(code);
        return sentHex(code);
    }

    std::shared_ptr<MISViewController> home;
    std::shared_ptr<platform::ui::UINavigationController> nav;
};

} // namespace forumfeedtest
