#pragma once
// The message tab on the main page, over the real session, store and fake message
// server: conversations stored and loaded as after a sign-in, received notices held by
// the notice handler, and what the list shows.
#include "Messaging/ChatScreenTestSupport.h"

#include "Contacts/MISContactHeaderView.h"
#include "Core/Utils.h"
#include "Data/Chat/SessionInfo.h"
#include "Data/Notices/MISMasterNoticeHandler.h"
#include "Data/Notices/MISNoticeMessage.h"
#include "Messaging/MISMessageViewController.h"
#include "Messaging/Sessions/MISMessagePopViewController.h"
#include "Messaging/Sessions/MISTopicCell.h"

#include "Platform/sdk/Analytics.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UITabBarController.h"

#include <string>
#include <vector>

namespace messagelisttest {

using chatscreentest::kOwnParent;
using chatscreentest::kPresetParent;

// The manual clock starts on a morning (06:13 local time): an hour ago is today, a day
// ago is not.
inline constexpr double kHourAgo = testsupport::kStartTime - 3600;
inline constexpr double kDayAgo = testsupport::kStartTime - 86400;

class MessageListFixture : public chatscreentest::ChatScreenFixture {
public:
    void SetUp() override {
        ChatScreenFixture::SetUp();
        setting->avatarURL = std::string("http://a/big.jpg#http://a/small.jpg");
        noticeHandler = MISMasterNoticeHandler::handler();
        page = std::dynamic_pointer_cast<MISMessageViewController>(stack->viewControllers().front());
        ASSERT_NE(page, nullptr);
        driver.settle();
    }

    // A stored conversation created at `time`, with text messages (newest last) at the
    // same time; loaded with the others by reload().
    int64_t addTopic(const std::string& title, int64_t receiverId, int type, double time, bool pinned = false,
                     int unread = 0) {
        store->db()->executeUpdate("insert into topic_table (topic_name, topic_receiver_id, topic_receiver_type, "
                                   "topic_create_time, topic_is_top, topic_unread_count) values (?,?,?,?,?,?)",
                                   {title, receiverId, type, time, pinned ? 1 : 0, unread});
        return store->db()->lastInsertRowId();
    }
    void addMessage(int64_t topicId, int contentType, const std::string& content, double time, int64_t serverId = 0) {
        store->db()->executeUpdate("insert into message_table (message_originate_id, message_sender_id, "
                                   "message_topic_id, message_content, message_content_type, message_receive_time, "
                                   "message_audio_len, message_reply_state, message_reply_content, message_uid) "
                                   "values (?,?,?,?,?,?,0,2,'','u')",
                                   {serverId, kPresetParent, topicId, content, contentType, time});
    }
    // The conversations from the store, as after a sign-in, and the list rebuilt.
    void reload() {
        chat->loadTopics();
        page->updateUI();
        driver.settle();
    }

    static std::shared_ptr<MISNoticeMessage> notice(int32_t type, const std::string& createtime,
                                                    const std::string& content) {
        auto n = MISNoticeMessage::create();
        n->type = type;
        n->createtime = createtime;
        n->content = content;
        return n;
    }
    // The local time of a clock time, as a received item carries it.
    static std::string timeText(double seconds) {
        return Utils::stringFromDate(platform::Date{seconds}, "yyyy-MM-dd HH:mm:ss");
    }
    // Received items of each kind, newest first; the counts follow (which the page observes).
    void holdNotices(std::vector<std::shared_ptr<MISNoticeMessage>> notices,
                     std::vector<std::shared_ptr<MISNoticeMessage>> homeworks = {},
                     std::vector<std::shared_ptr<MISNoticeMessage>> evaluations = {}) {
        noticeHandler->receivedNotices = std::move(notices);
        noticeHandler->receivedHomeworks = std::move(homeworks);
        noticeHandler->receivedEvaluations = std::move(evaluations);
        noticeHandler->receiveNoticeCount = int64_t(noticeHandler->receivedNotices.size());
        noticeHandler->receiveHomeworkCount = int64_t(noticeHandler->receivedHomeworks.size());
        noticeHandler->receiveEvaluationCount = int64_t(noticeHandler->receivedEvaluations.size());
        driver.settle();
    }

    std::vector<std::string> sectionTitles() const {
        std::vector<std::string> titles;
        for (const auto& s : page->sections()) titles.push_back(s.title);
        return titles;
    }
    // The section headers the list shows, top to bottom.
    std::vector<std::string> shownHeaders() {
        std::vector<std::string> titles;
        auto list = page->table();
        for (int64_t s = 0; s < list->numberOfSections(); ++s)
            if (auto header = std::dynamic_pointer_cast<MISContactHeaderView>(list->headerViewForSection(s)))
                titles.push_back(header->titleLabel()->text());
        return titles;
    }
    // The names the rows of a section show, top to bottom.
    std::vector<std::string> rowNames(int64_t section) {
        std::vector<std::string> names;
        auto list = page->table();
        for (int64_t r = 0; r < list->numberOfRowsInSection(section); ++r) {
            list->scrollToRowAtIndexPath({section, r}, platform::ui::UITableViewScrollPosition::None, false);
            auto cell = std::dynamic_pointer_cast<MISTopicCell>(list->cellForRowAtIndexPath({section, r}));
            names.push_back(cell ? cell->nameLabel()->text() : "?");
        }
        return names;
    }
    // The label showing the text in a row of the list (the quick-send bar above the
    // rows shows "通知", "作业" and "评语" too); the test fails without one.
    std::shared_ptr<platform::ui::UIView> rowLabel(const std::string& text) {
        driver.settle();
        for (const auto& cell : page->table()->visibleCells()) {
            auto found = driver.query(platform::ui::Driver::byText(text).within(cell));
            if (found) return found;
        }
        ADD_FAILURE() << "no row shows \"" << text << "\"\n" << driver.snapshot();
        return nullptr;
    }
    std::shared_ptr<platform::ui::UITableViewCell> cellShowing(const std::string& text) {
        for (auto v = rowLabel(text); v; v = v->superview())
            if (auto cell = std::dynamic_pointer_cast<platform::ui::UITableViewCell>(v)) return cell;
        return nullptr;
    }
    bool rowShows(const std::string& text) {
        driver.settle();
        for (const auto& cell : page->table()->visibleCells())
            if (driver.query(platform::ui::Driver::byText(text).within(cell))) return true;
        return false;
    }
    // The index path of the row showing the name.
    platform::ui::NSIndexPath rowOf(const std::string& name) {
        auto cell = cellShowing(name);
        return cell && cell->indexPathInternal() ? *cell->indexPathInternal() : platform::ui::NSIndexPath{-1, -1};
    }
    std::shared_ptr<platform::ui::UIViewController> topScreen() const {
        return stack->viewControllers().empty() ? nullptr : stack->viewControllers().back();
    }
    // The cloud session of a stored conversation, so that deleting it asks the server.
    void addSession(int64_t topicId, int64_t index) {
        auto info = SessionInfo::create();
        info->userId = sessiontest::kTeacherId;
        info->sessionIndex = index;
        info->sessionType = 0;
        info->topicId = topicId;
        store->insertMessageSyncSessionWithSessionInfo(info);
    }
    // The analytics events sent since the count was `mark`.
    static std::vector<std::string> eventsSince(size_t mark) {
        const auto all = platform::sdk::Analytics::events();
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())), all.end());
    }
    int64_t storedTopics() { return count("select count(*) from topic_table"); }

    std::shared_ptr<MISMasterNoticeHandler> noticeHandler;
    std::shared_ptr<MISMessageViewController> page;
};

} // namespace messagelisttest
