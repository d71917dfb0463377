// The group-send status page taking an answer: the receivers folded into the pending
// and delivered sections (both closed, the table reloaded), then the delivered section
// opened, which builds its grid cell with an avatar, a reply icon, a name and a button
// per receiver. For a class of 100 receivers and a school-wide send of 1,000, in one run:
// the work grows with the receivers and no faster, so the 1,000-receiver answer reports
// its time as a multiple of the 100-receiver one's ("x_100"); the goal is at most 12.
// The receivers are contacts without an avatar address, so the pictures are the
// placeholder and no download is started.
#include "Messaging/Chat/MISGroupMessageStatusViewController.h"

#include "Core/MISSetting.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageStatus.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactParent.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ui/UIControl.h"
#include "Platform/ui/UIControlState.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UIWindow.h"
#include "Protocol/Chat/MISMassMessageStatusProtocol.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/XButton.h"
#include "Store/MISSQLiteHandler.h"

#include "BenchAppRoot.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

namespace {

constexpr int64_t kStatusBenchTeacher = 42;
constexpr int64_t kStatusBenchServerId = 900;
constexpr int64_t kStatusBenchFirstParent = 100000;
const char* const kStatusBenchReplies[] = {"老师您辛苦了。", "谢谢老师关心。", "已收到，谢谢老师。", "", "好的"};

// The signed-in teacher with 1,000 parent contacts; the store opened once.
void prepareStatusApp() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    benchapp::useFreshAppRoot("mis-bench-group-send-status");
    MISSetting::sharedSetting()->userId = kStatusBenchTeacher;
    MISSQLiteHandler::handler()->setUserDBWithUserId(kStatusBenchTeacher);
    auto contacts = MISContactDataHandler::handler();
    for (int64_t i = 0; i < 1000; ++i) {
        auto parent = MISContactParent::create();
        parent->contactID = kStatusBenchFirstParent + i;
        parent->contactType = 2;
        parent->alias = "家长" + std::to_string(i);
        contacts->contactCache[parent->contactID] = parent;
    }
}

// An answer for `count` receivers: two in three received, the replies in turn.
std::shared_ptr<MISMassMessageStatusProtocol> answerFor(int64_t count) {
    auto answer = MISMassMessageStatusProtocol::create();
    answer->messageID = kStatusBenchServerId;
    for (int64_t i = 0; i < count; ++i) {
        auto entry = MISMessageStatus::create();
        entry->messageID = kStatusBenchServerId;
        entry->receiver = kStatusBenchFirstParent + i;
        entry->isReceived = i % 3 != 0;
        entry->content = kStatusBenchReplies[i % 5];
        answer->status.push_back(entry);
    }
    return answer;
}

std::map<int64_t, double> statusSecondsPerAnswer;

void BM_GroupStatus(benchmark::State& state) {
    prepareStatusApp();
    const int64_t count = state.range(0);
    auto message = MISMessage::create();
    message->setMOriginateMessageID(kStatusBenchServerId);
    message->mSenderId = kStatusBenchTeacher;
    message->mType = MISMessageContentType::Text;
    auto page = MISGroupMessageStatusViewController::initWithMessage(message);
    auto shown = benchapp::showPlainScreen();
    shown.window->setRootViewController(page);
    const auto answer = answerFor(count);
    auto& center = platform::NotificationCenter::defaultCenter();

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        center.postNotificationName(MISNotifyMessageMassStatusSucess, answer);
        auto header = page->table()->headerViewForSection(1);
        std::shared_ptr<platform::ui::UIControl> opener;
        for (const auto& v : header ? header->subviews() : std::vector<std::shared_ptr<platform::ui::UIView>>{})
            if (auto button = std::dynamic_pointer_cast<XButton>(v)) opener = button;
        if (!opener) {
            state.SkipWithError("the delivered section has no header to open it");
            return;
        }
        opener->sendActionsForControlEvents(platform::ui::UIControlEventTouchUpInside);
        benchmark::DoNotOptimize(page->table()->cellForRowAtIndexPath({1, 0}));
    }
    const double seconds = benchapp::secondsSince(start) / double(state.iterations());
    if (page->table()->numberOfRowsInSection(1) != 1) {
        state.SkipWithError("the delivered section did not open");
        return;
    }
    statusSecondsPerAnswer[count] = seconds;
    if (count != 100 && statusSecondsPerAnswer.count(100) && statusSecondsPerAnswer[100] > 0)
        state.counters["x_100"] = seconds / statusSecondsPerAnswer[100];
    state.SetItemsProcessed(state.iterations() * count);
}
// The small one first, so the large one can compare; again after it, so that a slow
// start of the machine shows in the repeat.
BENCHMARK(BM_GroupStatus)->Arg(100)->Arg(1000)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
