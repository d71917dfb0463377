// The chat screen's rebuild on MISChatMessageRefreshNotify: every bubble made and
// measured anew, the table reloaded and scrolled to the bottom, for a conversation of
// 100 messages and one of 1,000 (texts with web addresses and phone numbers, and
// flowers, from both sides), in one run. The rebuild grows with the rows and no
// faster: the 1,000-message conversation reports its time as a multiple of the
// 100-message one's ("x_100"); the goal is at most 12.
//
// The instructions per row are the same for both; what grows is memory traffic. The
// rows of 100 messages (some 7 KB each: a dozen views, their observers and gestures)
// stay in the processor's cache from one rebuild to the next, those of 1,000 do not, so
// freeing the old rows and building in their memory goes out to main memory. That costs
// least when it runs through memory in order: the app turns the allocator's fast bins
// off (platform::useListFriendlyAllocation, as its program entry does), so that the new
// rows are laid down in order through the old ones' memory rather than pieced together
// from small blocks scattered over it. And the fewer lines a row's objects take, the
// closer the multiple comes to 10: views keep what few of them are given (a transform,
// a tint, a button's per-state looks, a label's shadow, animation frames) aside.
#include "Messaging/Chat/MISChatViewController.h"

#include "Core/MISSetting.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactParent.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Paths.h"
#include "Platform/ui/UITableView.h"
#include "Store/MISSQLiteHandler.h"

#include "BenchAppRoot.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

constexpr int64_t kTeacher = 42;
constexpr int64_t kParent = 5;


// The signed-in teacher with one parent contact; the store opened once.
void prepareApp() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    benchapp::useFreshAppRoot("mis-bench-chat-rows");
    MISSetting::sharedSetting()->userId = kTeacher;
    MISSQLiteHandler::handler()->setUserDBWithUserId(kTeacher);
    auto parent = MISContactParent::create();
    parent->contactID = kParent;
    parent->contactType = 2;
    parent->alias = "张小雨妈妈";
    MISContactDataHandler::handler()->contactCache[kParent] = parent;
}

// A conversation of `count` messages, newest first as a conversation holds them: one
// in eight a flower, the others texts with a web address or a leading phone number,
// every tenth ten minutes after the one before (so it carries a time tag).
std::shared_ptr<MISTopic> conversationOf(int64_t count) {
    auto topic = MISTopic::initWithReceiverId(kParent, MISTopicReceiverType::Contact);
    topic->mTopicTilte = "张小雨妈妈";
    double time = 1600000000;
    std::vector<std::shared_ptr<MISMessage>> oldestFirst;
    for (int64_t i = 0; i < count; ++i) {
        auto m = MISMessage::create();
        m->mSenderId = i % 2 ? kTeacher : kParent;
        if (i % 8 == 7) {
            m->mType = MISMessageContentType::Flower;
            m->mContent = "发小红花";
        } else {
            m->mType = MISMessageContentType::Text;
            m->mContent = i % 3 == 0 ? "13800138000 明天上午九点家长会，请准时参加，谢谢配合。"
                                     : "作业已经布置在 http://school.example/homework?id=" + std::to_string(i) +
                                           " 请家长督促孩子按时完成并签字。";
        }
        time += i % 10 == 0 ? 600 : 20;
        m->mRecvTime = platform::Date{time};
        oldestFirst.push_back(m);
    }
    topic->mMsgs.assign(oldestFirst.rbegin(), oldestFirst.rend());
    return topic;
}

std::map<int64_t, double> rowsSecondsPerRebuild;

void BM_ChatRebuild(benchmark::State& state) {
    prepareApp();
    const int64_t count = state.range(0);
    auto chat = MISMessageDataHandler::handler();
    chat->topic = conversationOf(count);
    auto screen = MISChatViewController::create();
    screen->view(); // loads: the first rebuild
    if (screen->messageItems().size() != static_cast<size_t>(count)) {
        state.SkipWithError("the screen did not show every message");
        return;
    }
    auto& center = platform::NotificationCenter::defaultCenter();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        center.postNotificationName(MISChatMessageRefreshNotify);
        benchmark::DoNotOptimize(screen->table()->contentOffset());
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(state.iterations());
    rowsSecondsPerRebuild[count] = seconds;
    if (count != 100 && rowsSecondsPerRebuild.count(100) && rowsSecondsPerRebuild[100] > 0)
        state.counters["x_100"] = seconds / rowsSecondsPerRebuild[100];
    state.SetItemsProcessed(state.iterations() * count);
    chat->topic = nullptr;
}
// The small one first, so the large one can compare; again after it, so that a slow
// start of the machine shows in the repeat.
BENCHMARK(BM_ChatRebuild)->ArgName("messages")->Arg(100)->Arg(1000)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
