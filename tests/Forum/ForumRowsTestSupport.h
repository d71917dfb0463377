#pragma once
// The forum rows hosted as the pages host them: built once per topic and shown in a
// plain table without separators on a light grey page (the screen's full width, 375 ×
// 667 unless a test narrows it) whose row heights are the rows' own. The signed-in user 10000 has two contacts in the cache, a
// parent with an alias and a teacher without one (and an entry of its own with a remark); picture loads are held. One recorder
// takes every call of both rows' delegates as text.
#include "support/UIFixture.h"

#include "Core/MISSetting.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactUser.h"
#include "Data/Forum/MISComment.h"
#include "Data/Forum/MISForumTopic.h"
#include "Forum/MISTopicListCell.h"
#include "Forum/MISUserPageListCell.h"
#include "Store/MISSQLiteHandler.h"

#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UITableViewCell.h"
#include "Platform/ui/UIViewController.h"
#include "Platform/ui/UIWindow.h"

#include <string>
#include <vector>

namespace forumrowstest {

inline constexpr int64_t kMe = 10000;
inline constexpr int64_t kAliasParent = 20001; // known as "张小雨妈妈"
inline constexpr int64_t kPlainTeacher = 20002; // known, without an alias: "李明"
inline constexpr int64_t kStranger = 30003;

// A text of n lines, each short enough for any row's width.
inline std::string linesOfText(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += (i > 1 ? "\n" : "") + std::string("第") + std::to_string(i) + "行";
    return text;
}

inline std::shared_ptr<MISComment> commentBy(int64_t author, const std::string& name, const std::string& content,
                                              int64_t replier = 0, const std::string& replyName = "") {
    static int64_t nextId = 1;
    auto c = MISComment::create();
    c->aId = nextId++;
    c->author = author;
    c->authorName = name;
    c->content = content;
    c->replier = replier;
    c->replyName = replyName;
    return c;
}

// `count` plain comments of the stranger, "评论1" on.
inline MISForumTopic::Comments commentsOf(size_t count) {
    auto list = std::make_shared<std::vector<std::shared_ptr<MISComment>>>();
    for (size_t i = 1; i <= count; ++i) list->push_back(commentBy(kStranger, "王五", "评论" + std::to_string(i)));
    return list;
}

inline MISForumTopic::Comments listOf(std::vector<std::shared_ptr<MISComment>> comments) {
    return std::make_shared<std::vector<std::shared_ptr<MISComment>>>(std::move(comments));
}

inline std::vector<std::string> pictureURLs(const std::string& kind, size_t n) {
    std::vector<std::string> out;
    for (size_t i = 0; i < n; ++i) out.push_back("http://pics.example/" + kind + std::to_string(i) + ".png");
    return out;
}

struct RowRecorder : MISTopicListCellDelegate, MISUserPageListCellDelegate {
    std::vector<std::string> calls;
    std::shared_ptr<platform::ui::UIView> pressed, pressedIn;

    static std::string topicName(const std::shared_ptr<MISForumTopic>& t) {
        return t ? "topic " + std::to_string(t->aId) : std::string("no topic");
    }
    void didClickedUserWithUserId(int64_t userId) override { calls.push_back("user " + std::to_string(userId)); }
    void didClickedAddCommentWithTopic(const std::shared_ptr<MISForumTopic>& t) override {
        calls.push_back("add comment " + topicName(t));
    }
    void didClickedDeleteTopicWithTopic(const std::shared_ptr<MISForumTopic>& t) override {
        calls.push_back("delete " + topicName(t));
    }
    void didClickedReplyCommentWithComment(const std::shared_ptr<MISComment>& c,
                                           const std::shared_ptr<MISForumTopic>& t) override {
        calls.push_back("reply " + (c ? c->content : std::string("none")) + " of " + topicName(t));
    }
    void didClickedFoldTopic(const std::shared_ptr<MISForumTopic>& t) override { calls.push_back("fold " + topicName(t)); }
    void didclickedWithHttp(const std::string& url) override { calls.push_back("http " + url); }
    void didclickedWithTel(const std::string& tel) override { calls.push_back("tel " + tel); }
    void didClickedShowAllContent(const std::string& text) override { calls.push_back("show all " + text); }
    void didLongPressView(const std::shared_ptr<platform::ui::UIView>& view,
                          const std::shared_ptr<platform::ui::UIView>& inView, const std::string& text) override {
        pressed = view;
        pressedIn = inView;
        calls.push_back("long press " + text);
    }
};

// A plain table of prebuilt rows, each as high as it says.
struct PrebuiltRows : platform::ui::UITableViewDataSource, platform::ui::UITableViewDelegate {
    std::vector<std::shared_ptr<platform::ui::UITableViewCell>> rows;
    std::vector<double> heights;
    int64_t numberOfRowsInSection(platform::ui::UITableView&, int64_t) override { return int64_t(rows.size()); }
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView&,
                                                                         const platform::ui::NSIndexPath& ip) override {
        return rows.at(size_t(ip.row));
    }
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView&, const platform::ui::NSIndexPath& ip) override {
        return heights.at(size_t(ip.row));
    }
};

class ForumRowsFixture : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        MISSetting::sharedSetting()->userId = kMe;
        MISSQLiteHandler::handler()->setUserDBWithUserId(kMe);
        auto contacts = MISContactDataHandler::handler();
        auto parent = MISContactUser::create();
        parent->contactID = kAliasParent;
        parent->contactType = 2;
        parent->contactName = "张小雨家长";
        parent->alias = "张小雨妈妈";
        contacts->contactCache[kAliasParent] = parent;
        auto teacher = MISContactUser::create();
        teacher->contactID = kPlainTeacher;
        teacher->contactType = 1;
        teacher->contactName = "李明";
        contacts->contactCache[kPlainTeacher] = teacher;
        // The user's own entry in the cache, with a remark that must never show.
        auto self = MISContactUser::create();
        self->contactID = kMe;
        self->contactName = "陈老师";
        self->alias = "我自己";
        contacts->contactCache[kMe] = self;
        platform::ui::ImageLoader::setHoldsLoads(true);
    }

    std::shared_ptr<MISForumTopic> topicOf(const std::string& content, int64_t author = kStranger,
                                           MISForumTopic::Comments comments = nullptr) {
        auto t = MISForumTopic::create();
        t->aId = nextTopicId_++;
        t->type = MISForumTopic::kOrdinary;
        t->author = author;
        t->authorName = "王五";
        t->authorURL = "http://pics.example/avatar.png";
        t->setContent(content);
        t->time = platform::Date{testsupport::kStartTime - 120};
        if (comments) t->setComments(std::move(comments));
        topics_.push_back(t); // the rows hold their topics weakly, as the pages' lists do
        return t;
    }

    // The rows shown in a plain table on screen; returns the table.
    std::shared_ptr<platform::ui::UITableView> host(const std::vector<std::shared_ptr<platform::ui::UITableViewCell>>& rows,
                                                    const std::vector<double>& heights) {
        source->rows = rows;
        source->heights = heights;
        if (!table) {
            auto vc = platform::ui::UIViewController::create();
            table = platform::ui::UITableView::create();
            vc->view()->setBackgroundColor(platform::ui::UIColor::rgb(236, 236, 236));
            table->setFrame(window->bounds());
            table->setBackgroundColor(platform::ui::UIColor::clearColor());
            table->setSeparatorStyle(platform::ui::UITableViewCellSeparatorStyle::None);
            table->setDataSource(source);
            table->setDelegate(source);
            vc->view()->addSubview(table);
            show(vc);
        }
        table->reloadData();
        driver.settle();
        return table;
    }
    std::shared_ptr<MISTopicListCell> feedRow(const std::shared_ptr<MISForumTopic>& t, int8_t role = 0,
                                              bool unfoldComments = false) {
        auto row = MISTopicListCell::initWithTopic(t, role, 0, unfoldComments, recorder);
        host({row}, {row->height()});
        return row;
    }
    std::shared_ptr<MISUserPageListCell> homepageRow(const std::shared_ptr<MISForumTopic>& t) {
        auto row = MISUserPageListCell::initWithTopic(t, 0, recorder);
        host({row}, {row->height()});
        return row;
    }

    std::shared_ptr<RowRecorder> recorder = std::make_shared<RowRecorder>();
    std::shared_ptr<PrebuiltRows> source = std::make_shared<PrebuiltRows>();
    std::shared_ptr<platform::ui::UITableView> table;

private:
    int64_t nextTopicId_ = 500;
    std::vector<std::shared_ptr<MISForumTopic>> topics_;
};

} // namespace forumrowstest
