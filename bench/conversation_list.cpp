// The message tab's rebuild (updateUI: the sections built with every custom group's
// title measured, the rows sorted newest first, the table reloaded) and a scroll from
// the top to the end of the list, over 100 conversations and over 1,000 (three pinned,
// every fifth a custom group with a long title, the others parents' chats), with the
// newest received notice, homework and evaluation among them, in one run. The work
// grows with the rows and no faster: the 1,000-conversation list reports its time as a
// multiple of the 100-conversation one's ("x_100"); the goal is at most 12.
#include "Messaging/MISMessageViewController.h"

#include "Core/MISSetting.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Notices/MISMasterNoticeHandler.h"
#include "Data/Notices/MISNoticeMessage.h"
#include "Platform/Clock.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Paths.h"
#include "Platform/ui/UITableView.h"
#include "Store/MISDatabase.h"
#include "Store/MISSQLiteHandler.h"

#include "BenchAppRoot.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

constexpr int64_t kListTeacher = 42;


// The signed-in teacher with an avatar (no prompt row); the store opened once; the three
// received kinds held, their counts set without telling anyone.
void prepareListApp() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    benchapp::useFreshAppRoot("mis-bench-conversation-list");
    auto setting = MISSetting::sharedSetting();
    setting->userId = kListTeacher;
    setting->avatarURL.setSilently("http://a/big.jpg#http://a/small.jpg");
    MISSQLiteHandler::handler()->setUserDBWithUserId(kListTeacher);
    auto notices = MISMasterNoticeHandler::handler();
    auto received = [](int32_t type, const std::string& time) {
        auto n = MISNoticeMessage::create();
        n->type = type;
        n->createtime = time;
        n->content = "本周五下午全校大扫除，请各班主任组织学生参加。";
        return std::vector<std::shared_ptr<MISNoticeMessage>>{n};
    };
    notices->receivedNotices = received(1, "2020-09-13 20:10:00");
    notices->receivedHomeworks = received(2, "2020-09-12 08:00:00");
    notices->receivedEvaluations = received(4, "2020-09-01 17:30:00");
    notices->receiveNoticeCount.setSilently(1);
    notices->receiveHomeworkCount.setSilently(1);
    notices->receiveEvaluationCount.setSilently(1);
}

// `count` stored conversations, each with one text, a minute apart, the newest now (so
// that the list holds rows from today and no empty-today row).
void storeConversations(int64_t count) {
    const double now = platform::Clock::now();
    auto db = MISSQLiteHandler::handler()->db();
    db->executeUpdate("delete from topic_table", {});
    db->executeUpdate("delete from message_table", {});
    db->beginTransaction();
    for (int64_t i = 0; i < count; ++i) {
        const bool group = i % 5 == 0;
        const std::string title = group ? "三年级二班家长委员会与任课老师联络群" + std::to_string(i)
                                        : "家长" + std::to_string(i);
        const double time = now - 60.0 * double(i);
        db->executeUpdate("insert into topic_table (topic_name, topic_receiver_id, topic_receiver_type, "
                          "topic_create_time, topic_is_top, topic_unread_count) values (?,?,?,?,?,?)",
                          {title, 1000 + i, group ? 1 : 100, time, i % 97 == 1 && i < 300 ? 1 : 0, i % 7 == 0 ? 2 : 0});
        db->executeUpdate("insert into message_table (message_originate_id, message_sender_id, message_topic_id, "
                          "message_content, message_content_type, message_receive_time, message_audio_len, "
                          "message_reply_state, message_reply_content, message_uid) values (?,?,?,?,1,?,0,2,'','u')",
                          {int64_t(0), 1000 + i, db->lastInsertRowId(), std::string("老师好，孩子今天的作业已经完成了。"), time});
    }
    db->commit();
}

std::map<int64_t, double> listSecondsPerRound;

void BM_ConversationList(benchmark::State& state) {
    prepareListApp();
    const int64_t count = state.range(0);
    storeConversations(count);
    auto page = MISMessageViewController::create();
    page->view(); // loads the conversations from the store: the first rebuild
    auto table = page->table();
    page->updateUI(); // the table loads (it is in no window)
    int64_t rows = 0;
    for (int64_t s = 0; s < table->numberOfSections(); ++s) rows += table->numberOfRowsInSection(s);
    if (rows != count + 3) {
        state.SkipWithError(("the list did not show every conversation and notice row: " + std::to_string(rows) + " rows, " + std::to_string(MISMessageDataHandler::handler()->topics().size()) + " loaded").c_str());
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        table->setContentOffset(platform::ui::CGPoint{0, 0});
        page->updateUI();
        const double end = std::max(0.0, table->contentSize().height - table->bounds().height());
        for (double y = 0; y < end; y += table->bounds().height()) table->setContentOffset(platform::ui::CGPoint{0, y});
        table->setContentOffset(platform::ui::CGPoint{0, end});
        benchmark::DoNotOptimize(table->visibleCells().size());
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(state.iterations());
    listSecondsPerRound[count] = seconds;
    if (count != 100 && listSecondsPerRound.count(100) && listSecondsPerRound[100] > 0)
        state.counters["x_100"] = seconds / listSecondsPerRound[100];
    state.SetItemsProcessed(state.iterations() * count);
    MISMessageDataHandler::handler()->logout();
}
// The small one first, so the large one can compare; again after it, so that a slow
// start of the machine shows in the repeat.
BENCHMARK(BM_ConversationList)->Arg(100)->Arg(1000)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
