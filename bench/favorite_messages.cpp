// The kept-message list of one folder in edit mode: "全选" and the confirmed deletion of
// every kept message (each removed from the folder, the store and memory, and its removal
// sent), over a folder of 100 kept messages and over one of 1,000, in one run. The work
// grows with the messages and no faster: the 1,000-message folder reports its time as a
// multiple of the 100-message one's ("x_100"); the goal is at most 12. Only the selection
// and the deletion are timed; the folder is stored and loaded again before each round.
#include "Messaging/Favorites/MISFavoriteMessageViewController.h"

#include "Core/MISSetting.h"
#include "Data/Favorites/MISFavorite.h"
#include "Data/Favorites/MISFavoriteManager.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UITableView.h"
#include "Store/MISDatabase.h"
#include "Store/MISSQLiteHandler.h"

#include "BenchAppRoot.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

namespace {

constexpr int64_t kKeptTeacher = 42;
constexpr int64_t kKeptBenchFolder = 7002;

void prepareKeptApp() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    benchapp::useFreshAppRoot("mis-bench-favorite-messages");
    MISSetting::sharedSetting()->userId = kKeptTeacher;
    MISSQLiteHandler::handler()->setUserDBWithUserId(kKeptTeacher);
}

// The folder with `count` kept texts of a parent, stored in one transaction.
void storeKeptFolder(int64_t count) {
    auto store = MISSQLiteHandler::handler();
    auto db = store->db();
    db->executeUpdate("delete from favorite_table", {});
    db->executeUpdate("delete from favorite_detail_table", {});
    db->executeUpdate("delete from favorite_msg_table", {});
    store->runInOneTransaction([&] {
        store->insertFavoriteInfoWithFavoriteId(kKeptBenchFolder, "家长沟通", false, 0);
        for (int64_t i = 0; i < count; ++i) {
            const int64_t id = 90000 + i;
            store->insertFavoriteMessageWithMsgId(id, 1, 20001, "", "张小雨妈妈", 1, "谢谢王老师，我们会继续督促她。",
                                                  platform::Date{1700000000.0 + double(i)}, 0);
            store->insertFavoriteDetailWithFavoriteId(kKeptBenchFolder, id, 0);
        }
    });
}

std::map<int64_t, double> keptSecondsPerRound;

void BM_DeleteKept(benchmark::State& state) {
    prepareKeptApp();
    const int64_t count = state.range(0);
    auto shown = benchapp::showPlainScreen();
    double total = 0;
    for (auto _ : state) {
        storeKeptFolder(count);
        auto manager = MISFavoriteManager::manager();
        manager->loadFavorite();
        manager->setCurFavorite(manager->getFavoriteById(kKeptBenchFolder));
        auto page = MISFavoriteMessageViewController::create();
        auto stack = platform::ui::UINavigationController::initWithRootViewController(page);
        shown.window->setRootViewController(stack);
        page->goEdit();
        if (page->table()->numberOfRowsInSection(0) != count) {
            state.SkipWithError("the list did not show every kept message");
            return;
        }

        const auto start = std::chrono::steady_clock::now();
        page->goSelecteAll();
        page->toggleDelete();
        const double seconds = benchapp::secondsSince(start);
        state.SetIterationTime(seconds);
        total += seconds;

        if (!manager->curFavorite()->favoriteMessages.empty() || page->table()->isEditing()) {
            state.SkipWithError("the folder was not emptied");
            return;
        }
    }
    const double perRound = total / double(state.iterations());
    keptSecondsPerRound[count] = perRound;
    if (count != 100 && keptSecondsPerRound.count(100) && keptSecondsPerRound[100] > 0)
        state.counters["x_100"] = perRound / keptSecondsPerRound[100];
    state.SetItemsProcessed(state.iterations() * count);
}
// The small one first, so the large one can compare; again after it, so that a slow
// start of the machine shows in the repeat.
BENCHMARK(BM_DeleteKept)->Arg(100)->Arg(1000)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
